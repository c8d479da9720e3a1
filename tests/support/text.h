// Expected console texts: written as UTF-8 in the tests, compared as the
// Shift_JIS bytes that the tool writes under a Shift_JIS locale (ja_JP.SJIS).
#pragma once

#include <string>

namespace testing_support {

std::string sjis(const std::string& utf8);

// Console output of the banner and the drive prompt, up to the line end
// that follows the drive answer.
std::string drive_prompt_text();

// Console output of the menu, up to the line end that follows the number answer.
std::string menu_text();

// The reporter's line for a code of -200 or below: "Error!  " and the message.
std::string error_line(int code, const std::string& label);

}  // namespace testing_support
