// Result codes shared by every operation of the tool.
//
// 0 is success, a positive value is a count, -1 is a failure that has been
// reported already (or that ends its job silently); the named codes below are
// the failures that operations produce. Messages live in errormes.cpp.
#pragma once

#include <cstdint>

using result_t = int32_t;

inline constexpr result_t RES_OK = 0;
inline constexpr result_t RES_REPORTED = -1;
inline constexpr result_t RES_BAD_DRIVE = -105;
inline constexpr result_t RES_NOT_FOUND = -201;
inline constexpr result_t RES_UNSUPPORTED = -202;
inline constexpr result_t RES_BAD_ARG = -501;
inline constexpr result_t RES_NO_MEMORY = -503;
inline constexpr result_t RES_BAD_REFERENCE = -504;
inline constexpr result_t RES_OUT_OF_DATA = -505;
inline constexpr result_t RES_READ_FAILED = -601;
inline constexpr result_t RES_WRITE_FAILED = -602;
