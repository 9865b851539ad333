// Texts between the files' 8-bit text (Windows-1252) and UTF-8, both ways.
#pragma once

#include <string>
#include <string_view>

struct Windows1252Text {
  std::string text;
  // Some character had no place in Windows-1252 and was written as the
  // nearest one it has (a letter without its mark, else '?').
  bool approximated = false;
};

// Text that is not well-formed UTF-8 is taken byte by byte as it stands.
Windows1252Text Windows1252FromUtf8(std::string_view utf8);

// An 8-bit text of the files (Windows-1252) in UTF-8.
std::string Utf8FromWindows1252(std::string_view text);

// A text from elsewhere (a file name of this system) as UTF-8: as it is
// when it is UTF-8 already, else read as Windows-1252.
std::string Utf8Text(std::string_view text);
