// Windows-1252, the files' 8-bit text, and Unicode: one table both ways.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90 and
// 0x9D) stand for the C1 controls of the same value, as Windows' best-fit
// conversion has them, so that every byte comes back as it went.
#pragma once

#include <cstdint>
#include <optional>

// The code point a byte stands for.
char32_t CodePointOfWindows1252(uint8_t byte);

// The byte that stands for a code point; none when the code page has none.
std::optional<uint8_t> Windows1252ByteOf(char32_t code);
