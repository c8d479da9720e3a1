// Folders the host keeps for the user.
#pragma once

#include <string>

// The user's Pictures folder (UTF-8 on Windows); empty where the host names
// none or it cannot be told.
std::string platform_pictures_folder();
