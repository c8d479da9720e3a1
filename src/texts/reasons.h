// The texts of the reasons (common/reason.h), in the language of the texts.
#pragma once

#include <cstddef>
#include <string>

#include "common/reason.h"

// The reason's stable name ("chd_hunk_crc"); "none" for none.
const char* reason_name(reason_id id);

// The reason's text: its number and name put in as given (never translated),
// then ": " and the text of its cause when it has one. With for_console the
// tool's words come as con_own_text gives them, ready to be written as they
// stand.
std::string reason_text(const reason& r, bool for_console = false);

// The reason's English text, %u and %s standing for its number and name.
const char* reason_english(reason_id id);

// How many ids there are besides none; they run from 1 to reason_count().
size_t reason_count();
