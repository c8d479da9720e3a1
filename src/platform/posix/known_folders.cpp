#include "platform/known_folders.h"

// Only runs started from the desktop, which are Windows's, put pictures there.
std::string platform_pictures_folder() { return {}; }
