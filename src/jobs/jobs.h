// The extraction jobs: one recipe per picture group. Each returns 0 when it
// succeeded and -1 when it failed, after printing whatever it had to say.
#pragma once

#include <cstdint>

#include "common/result_codes.h"

// One full-screen picture NAME.BMP from NAME.PNB, NAME.SCB and a palette of
// 256 stored colour words.
result_t ext_pnb_img(const char* drive_root, const char* image_name, const uint8_t* colour_words);

// The pictures of BASE.PRG's palette set (RESULT, CHANGE: 4; TITLE: 2).
result_t ext_prg_set(const char* drive_root, const char* base_name, int32_t image_count);

// ENDING.BMP with its palette from the ending window of COMMON.DAT.
result_t ext_ending(const char* drive_root);

// MENUEN_1.BMP to MENUEN_8.BMP.
result_t ext_menuen(const char* drive_root);

// Reads the menu window of COMMON.DAT and runs ext_menubk2 and ext_save on it.
result_t ext_common_menu(const char* drive_root);

// MENUBK2_1.BMP and MENUBK2_2.BMP; window is the 18432-byte menu window.
result_t ext_menubk2(const char* drive_root, const uint8_t* window);

// SAVE_1.BMP to SAVE_4.BMP; window is the 18432-byte menu window.
result_t ext_save(const char* drive_root, const uint8_t* window);
