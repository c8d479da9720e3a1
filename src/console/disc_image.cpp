/*
 * Opens no disc image: the returned pointer is null.
 */
#include "console/disc_image.h"

std::unique_ptr<game_file> open_image_game_file(const char*, const char*) { return nullptr; }
