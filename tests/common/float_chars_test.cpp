// The C library's reading and writing of floats, which the browser's build
// uses, gives what the standard library's from_chars and to_chars give.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "common/float_chars.h"

namespace {

// Returns what write put in the buffer. The text has no terminating NUL, so result.ptr marks its
// end.
std::string Written(std::to_chars_result (*write)(char*, char*, float), float value) {
  char text[64];
  const std::to_chars_result result = write(text, text + sizeof text, value);
  EXPECT_EQ(result.ec, std::errc());
  return std::string(text, result.ptr);
}

// The reference text: to_chars without a format picks the shortest form that reads back to the
// same float.
std::string StandardText(float value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

TEST(FloatChars, TheCLibraryWritesTheStandardLibrarysShortestText) {
  // Includes values on both sides of the change in notation, where the shorter form wins: 100
  // stays "100", while 1e6 becomes "1e+06" rather than "1000000".
  const float cases[] = {0.0f, -0.0f, 1.0f, -3.0f, 0.1f, 1e-07f, 100.0f, 1e6f, 123456.0f,
                         1234567.0f, 16777216.0f, 123456792.0f, 1.5e9f, 3e10f, 1e20f,
                         3.4028235e38f, 1.17549435e-38f, 1.4e-45f, 0.3f, 2.5f, 1.0e-5f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  for (const float value : cases) {
    SCOPED_TRACE(StandardText(value));
    EXPECT_EQ(Written(&FloatToCharsByCLibrary, value), StandardText(value));
  }
  // Floats of every exponent and sign, spread over their bit patterns.
  for (uint64_t bits = 1; bits < 0xFF800000u; bits += 40009) {
    // The step of 40009 is far below the 8388608 patterns that share an exponent, so each exponent
    // is met about 209 times. The range takes in positive NaNs and ends just before negative
    // infinity.
    const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
    ASSERT_EQ(Written(&FloatToCharsByCLibrary, value), StandardText(value)) << bits;
  }
}

TEST(FloatChars, TheCLibraryReadsWhatFromCharsReads) {
  // Many of these are texts where strtof alone would differ: it accepts a leading "+" or space and
  // reads "0x10" as hexadecimal, while from_chars rejects the first two and reads just the "0" of
  // the third.
  const char* cases[] = {"0",     "-1.5",  "1e-07", "3.4028235e38", "1e39",  "-1e-50",
                         "+1",    " 1",    "1.",    ".5",           "1e",    "1e+",
                         "2.5x",  "inf",   "-Infinity", "nan",      "nan(1)", "nanx",
                         "abc",   "-",     "",      "0x10",         "1E5",   "12.34e-3z"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const char* last = text + std::strlen(text);
    // from_chars leaves its value untouched on failure, so both start at 7 and "abc" or "1e39"
    // must leave 7 in each.
    float expected = 7, read = 7;
    const std::from_chars_result standard = std::from_chars(text, last, expected);
    const std::from_chars_result ours = FloatFromCharsByCLibrary(text, last, read);
    EXPECT_EQ(ours.ec, standard.ec);
    // Compares how much was consumed: "2.5x" stops after 3 characters, and "1e" after 1, because
    // the exponent has no digits.
    EXPECT_EQ(ours.ptr - text, standard.ptr - text);
    // A NaN equals nothing, itself included, so it needs a test of its own. Other values are
    // compared by their bits, which also tells -0 from 0.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(read));
    } else {
      EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(expected));
    }
  }
}

}  // namespace
