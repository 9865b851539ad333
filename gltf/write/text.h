// Texts as glTF takes them: names in UTF-8, file names as URIs.
#pragma once

#include <string>
#include <string_view>

#include "common/windows1252_text.h"

// UTF-8 of this system's own (a path's u8string) as the bytes of a string.
std::string Utf8(std::u8string_view text);

// A file name with its letters in one case, for comparing names as the
// files' own system did: ASCII letters, and in UTF-8 the Latin-1 ones
// (À to Þ as à to þ).
std::string FoldedCase(std::string name);

// The last part of a path written with '/' or '\' separators.
std::string FileNameOfPath(std::string_view path);

// A relative URI naming the file: UTF-8, with every byte outside the
// unreserved characters percent-encoded.
std::string UriOfFileName(std::string_view fileName);

// A relative URI naming the file at a path of this system (UTF-8, '/'
// between folders): each part percent-encoded as above.
std::string UriOfPath(std::string_view utf8Path);
