// UTF-8 names of glTF as the files' 8-bit text (Windows-1252): the other
// direction of gltf/text.h.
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
