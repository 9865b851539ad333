// Floats to and from text as std::to_chars and std::from_chars give them
// (shortest text that reads back; no blanks or '+' read, fixed or
// scientific, inf and nan), for every standard library: LLVM's before
// version 14, which the browser's build has, converts no floats, so there
// the C library's printf and strtof do the work.
#pragma once

#include <charconv>

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::to_chars_result FloatToChars(char* first, char* last, float value);

// The same by the C library, whatever the standard library has.
std::from_chars_result FloatFromCharsByCLibrary(const char* first, const char* last,
                                                float& value);
std::to_chars_result FloatToCharsByCLibrary(char* first, char* last, float value);
