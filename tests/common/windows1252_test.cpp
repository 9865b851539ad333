// The one Windows-1252 table: every byte stands for one code point and
// comes back from it, the five bytes the code page leaves undefined as the
// C1 controls of their value; the system's own conversion agrees.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>

#include "common/windows1252.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

constexpr uint8_t kUndefinedBytes[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool IsUndefined(int byte) {
  for (const uint8_t undefined : kUndefinedBytes) {
    if (byte == undefined) return true;
  }
  return false;
}

// 0x80 to 0x9F as the code page's published table gives them, without the
// five it leaves undefined (0 there).
constexpr char32_t kPublishedHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t Published(int byte) {
  if (byte < 0x80 || byte >= 0xA0 || IsUndefined(byte)) return static_cast<char32_t>(byte);
  return kPublishedHigh[byte - 0x80];
}

// The code point the system's conversion gives the byte; none where it
// takes the byte for no character.
std::optional<char32_t> SystemCodePoint(uint8_t byte) {
#if defined(_WIN32)
  const char in = static_cast<char>(byte);
  wchar_t out = 0;
  if (MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) != 1) return std::nullopt;
  return static_cast<char32_t>(out);
#else
  const iconv_t convert = iconv_open("UTF-32LE", "CP1252");
  if (convert == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in = static_cast<char>(byte);
  unsigned char out[4] = {};
  char* from = &in;
  char* to = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  const bool converted = iconv(convert, &from, &inLeft, &to, &outLeft) != static_cast<size_t>(-1);
  iconv_close(convert);
  if (!converted) return std::nullopt;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
#endif
}

TEST(Windows1252, EveryByteStandsForOneCodePointAndComesBackFromIt) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char32_t code = CodePointOfWindows1252(static_cast<uint8_t>(byte));
    EXPECT_EQ(code, Published(byte));
    EXPECT_TRUE(seen.insert(code).second);
    EXPECT_EQ(Windows1252ByteOf(code), std::optional<uint8_t>(static_cast<uint8_t>(byte)));
  }
}

TEST(Windows1252, CodePointsOutsideTheCodePageHaveNoByte) {
  // U+0080 and U+009E are C1 controls whose bytes stand for € and ž.
  for (const char32_t code :
       {U'\x80', U'\x9E', U'\x100', U'\x141', U'\x20AD', U'\xFFFD', U'\x1F600', U'\x10FFFF'}) {
    EXPECT_EQ(Windows1252ByteOf(code), std::nullopt) << static_cast<uint32_t>(code);
  }
}

// Windows takes the five undefined bytes for their C1 controls too; other
// systems' tables may leave them out, but never give them another meaning.
TEST(Windows1252, AgreesWithTheSystemsConversion) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::optional<char32_t> system = SystemCodePoint(static_cast<uint8_t>(byte));
    if (!system) {
      EXPECT_TRUE(IsUndefined(byte));
      continue;
    }
    EXPECT_EQ(*system, CodePointOfWindows1252(static_cast<uint8_t>(byte)));
  }
}

}  // namespace
