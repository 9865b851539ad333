// Paths named by UTF-8 text, the form every file name is kept in here.
#pragma once

#include <filesystem>
#include <string_view>

// The path a UTF-8 text names: the bytes as they are on POSIX, the wide
// name on Windows. (A path made from a plain char text reads it in the C
// library's locale, which on Windows is never UTF-8.) On Windows a text
// that is not UTF-8 is read as a plain char text.
std::filesystem::path PathOfUtf8(std::string_view utf8);
