// ScanLine and LineFormatter against the C library itself, over every format
// string the file uses: tricky inputs from tables plus seeded pseudo-random
// ones. Stored files depend on every byte, so any difference fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "format/text.h"
#include "tests/support/record_line_reference.h"

namespace {

// Storage for every field a format may assign, filled with one byte before
// each scan so that untouched fields compare equal too.
struct ScanFields {
  // %4c stores exactly four characters and no terminating zero, so this is not a C string.
  char chars[4];
  // The %s conversions have no width, so a line that reaches one must not hold a word of 512 or
  // more characters. The line of 2000 digits used below stops at the literal in front of %s.
  char word[2][512];
  int ints[3];
  long longs[3];
  long long longLongs[5];
  short shorts[3];
  float floats[5];
};

template <typename... Pointers>
int Scan(bool library, const char* line, const char* format, Pointers... p) {
  // Both paths take the same pointers, so one lambda per format serves ScanLine and sscanf alike.
  if (!library) return ScanLine(line, format, p...);
  const int assigned = std::sscanf(line, format, p...);
  // sscanf returns EOF, a negative number, when the input ends before the first conversion, while
  // ScanLine returns 0 there. Mapping it to 0 lets the counts be compared: an empty line gives -1
  // from the library and 0 from here.
  return assigned < 0 ? 0 : assigned;
}

using ScanCall = int (*)(bool library, const char* line, const char* format,
                         ScanFields* f);

// The format is both what is scanned with and the pattern from which RandomLine builds its input.
// The lambdas capture nothing, which is what lets them convert to the plain function pointer.
struct ScanCase {
  const char* format;
  ScanCall scan;
};

// A lambda must pass one pointer for each conversion, in order and of the matching type: long long
// for %lld, short for %hd, float for %g and %f. sscanf takes variable arguments and cannot correct
// a wrong type.
const ScanCase kScanCases[] = {
    {"%4c V%lld.%lld Id %lld Parent %lld Size %lld",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, f->chars, &f->longLongs[0], &f->longLongs[1], &f->longLongs[2],
                   &f->longLongs[3], &f->longLongs[4]);
     }},
    {"auto%lld", [](bool l, const char* s, const char* fm,
                    ScanFields* f) { return Scan(l, s, fm, &f->longLongs[0]); }},
    {"mat# %lld", [](bool l, const char* s, const char* fm,
                     ScanFields* f) { return Scan(l, s, fm, &f->longLongs[0]); }},
    {"shader: %s  facet: %s",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, f->word[0], f->word[1]);
     }},
    {"rgb %g,%g,%g",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->floats[0], &f->floats[1], &f->floats[2]);
     }},
    {"alpha %g  ka %g  ks %g  exp %g  ior %g",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->floats[0], &f->floats[1], &f->floats[2],
                   &f->floats[3], &f->floats[4]);
     }},
    {"offset %g,%g  repeats %g,%g  flags %hd",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->floats[0], &f->floats[1], &f->floats[2],
                   &f->floats[3], &f->shorts[0]);
     }},
    {"offset %g,%g  repeats %g,%g  amp %g  flags %hd",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->floats[0], &f->floats[1], &f->floats[2],
                   &f->floats[3], &f->floats[4], &f->shorts[0]);
     }},
    {"\n%f %f %f",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       // White space in a format matches any run of white space, even none, so the leading line
       // feed does not require one in the input.
       return Scan(l, s, fm, &f->floats[0], &f->floats[1], &f->floats[2]);
     }},
    {"\n%f %f",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->floats[0], &f->floats[1]);
     }},
    {"%f %f %f %f",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->floats[0], &f->floats[1], &f->floats[2],
                   &f->floats[3]);
     }},
    {"center %g %g %g",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->floats[0], &f->floats[1], &f->floats[2]);
     }},
    {"x axis %g %g %g",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->floats[0], &f->floats[1], &f->floats[2]);
     }},
    {"Face verts %lld flags %lld mat %lld",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->longLongs[0], &f->longLongs[1], &f->longLongs[2]);
     }},
    {"\nHole verts %lld",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->longLongs[0]);
     }},
    {"Hidden %lld", [](bool l, const char* s, const char* fm,
                       ScanFields* f) { return Scan(l, s, fm, &f->longLongs[0]); }},
    {"<%lld,%lld>",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->longLongs[0], &f->longLongs[1]);
     }},
    {"\nName %s,%d",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       // %s runs to the next white space and takes the comma with it. From "Name cube,3" the word
       // is "cube,3", the count is 1, and ints[0] keeps its fill byte.
       return Scan(l, s, fm, f->word[0], &f->ints[0]);
     }},
    {"World Vertices %lld",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->longLongs[0]);
     }},
    {"Texture Vertices %lld",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return Scan(l, s, fm, &f->longLongs[0]);
     }},
    {"Faces %lld", [](bool l, const char* s, const char* fm,
                      ScanFields* f) { return Scan(l, s, fm, &f->longLongs[0]); }},
};

// The record scanners of the mesh blocks, against the C library with the
// formats they stand for.
const ScanCase kRecordScanCases[] = {
    {"\n%f %f %f",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       // The record scanners take no format string. They write to the same fields as the library
       // call, so the later comparison of the whole struct covers them unchanged.
       return l ? Scan(l, s, fm, &f->floats[0], &f->floats[1], &f->floats[2])
                : RecordScanner().ScanFloats(s, f->floats, 3);
     }},
    {"\n%f %f",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return l ? Scan(l, s, fm, &f->floats[0], &f->floats[1])
                : RecordScanner().ScanFloats(s, f->floats, 2);
     }},
    {"Face verts %lld flags %lld mat %lld",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       long long* v = f->longLongs;
       return l ? Scan(l, s, fm, &v[0], &v[1], &v[2])
                : RecordScanner().ScanFaceHead(s, &v[0], &v[1], &v[2]);
     }},
    {"\nHole verts %lld",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return l ? Scan(l, s, fm, &f->longLongs[0])
                : RecordScanner().ScanHoleHead(s, &f->longLongs[0]);
     }},
    {"<%lld,%lld>",
     [](bool l, const char* s, const char* fm, ScanFields* f) {
       return l ? Scan(l, s, fm, &f->longLongs[0], &f->longLongs[1])
                : RecordScanner().ScanPair(s, std::strlen(s), &f->longLongs[0], &f->longLongs[1]);
     }},
};

// Covers bare signs and points, unfinished exponents, inf and nan spellings, hex floats, float
// overflow and underflow, and numbers with a tail. Several lie on or beside a rounding boundary:
// 16777217 is halfway between the floats 16777216 and 16777218 and goes to the even one, 16777216.
// The token 1.000...625 followed by 00000001 is just above such a midpoint and must round up.
// Going through double loses that last digit and would round it down to 1.
const char* const kRealTokens[] = {
    "0",
    "-0",
    "+0",
    "1",
    "-1",
    "1.5",
    "-.5",
    ".5",
    "+.5",
    "5.",
    "-5.",
    ".",
    "-",
    "+",
    "-.",
    "1e",
    "1e+",
    "1e-",
    "1E",
    "1e5",
    "1E-5",
    "1.e3",
    ".5e1",
    "1e+05",
    "0e0",
    "-0.0e-0",
    "inf",
    "-inf",
    "INF",
    "nan",
    "NaN",
    "-nan",
    "nan(1)",
    "infinity",
    "0x1p3",
    "0X1P-3",
    "0x",
    "0x.8",
    "1e39",
    "-1e39",
    "1e-39",
    "1e-45",
    "1e-46",
    "1e-50",
    "1e400",
    "3.4028235e38",
    "3.4028236e38",
    "3.40282357e38",
    "1.17549435e-38",
    "1.1754942e-38",
    "00001.2500",
    "1.00000005960464477539062500000001",
    "1.000000059604644775390625",
    "0.000000059604644775390625",
    "16777217",
    "33554435",
    "16777219.000",
    "1.6777217e7",
    "-33554434e0",
    "0.0078125",
    "0.500000",
    "-0.000000",
    "123.456789",
    "999999999999999",
    "9999999999999999",
    "0.000001",
    "1e-22",
    "1e22",
    "1e23",
    "4.2e-38",
    "1.17549435e-38",
    "340282346638528859811704183484516925440",
    "1,5",
    "12abc",
    "1.5.5",
    "1e5e",
    "1_0",
    "0.1f",
    "1d",
    "1.5e",
    "1e5.5",
    "++1",
    "+-1",
    "--1",
    "123456789012345678901234567890",
    "0.0000000000000000000000000000000000000000000000000000000000000000000001",
    "1234567890123456789012345678901234567890123456789012345678901234567890",
    "",
    " ",
    "\t-2.25",
    "7\t",
    "1.0\r",
    "\xa0"
    "1",
    "1\xa0"};

// The values sit on both sides of the 16, 32 and 64-bit limits, with leading zeros, bare signs and
// tails. Decimal conversions read "0x10" as 0 and stop at the x, so the next literal fails. The
// last literal is split because \xa0 would otherwise take the 5 into its escape.
const char* const kIntegerTokens[] = {"0",
                                      "-0",
                                      "+0",
                                      "7",
                                      "-7",
                                      "007",
                                      "00000000000007",
                                      "32767",
                                      "32768",
                                      "-32768",
                                      "-32769",
                                      "65535",
                                      "65536",
                                      "99999",
                                      "123456789",
                                      "999999999",
                                      "1000000000",
                                      "2147483647",
                                      "2147483648",
                                      "-2147483648",
                                      "-2147483649",
                                      "4294967296",
                                      "9223372036854775807",
                                      "9223372036854775808",
                                      "-9223372036854775809",
                                      "99999999999999999999",
                                      "+",
                                      "-",
                                      "+-1",
                                      "--1",
                                      "0x10",
                                      "1.5",
                                      "1e3",
                                      "12abc",
                                      "",
                                      " ",
                                      "\t5",
                                      "5\t",
                                      "\xa0"
                                      "5"};

// An empty word makes %s skip ahead to the next one. In "shader:   facet: flat" the first %s takes
// "facet:", the literal that follows then fails against "flat", and the count is 1.
const char* const kWordTokens[] = {
    "smooth",   "auto45", "flat", "a,b",     "name,12", ",3",      "x\xa0y",
    "\xc3\xa9", "",       "\t",   "phong\r", "%s",      "wood.bmp"};

// %4c does not skip white space and takes what comes. With "Uni V0.01" it stores "Uni " and the
// scan goes on at the V; with "ab V0.01" it stores "ab V" and the literal V then fails on the 0.
const char* const kCharTokens[] = {"PolH", "Mat1", "END ",   "Uni",
                                   "ab",   "",     "\tX \n", "PolH\xa0"};

template <size_t N>
const char* Pick(std::mt19937& random, const char* const (&tokens)[N]) {
  // N is deduced from the array, so tokens added to a table are picked up. Adding one also shifts
  // the choices drawn from a given seed.
  return tokens[random() % N];
}

std::string RandomDigits(std::mt19937& random, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i)
    digits += static_cast<char>('0' + random() % 10);
  return digits;
}

std::string RandomReal(std::mt19937& random) {
  char text[64];
  // Six outcomes for four cases: 0 to 3 have a case of their own, while 4 and 5 share the default,
  // so about a third of the numbers are put together piece by piece.
  switch (random() % 6) {
    case 0:
      return Pick(random, kRealTokens);
    case 1: {
      // A float written the way the file writes it, or with more digits.
      float value;
      // Random bits reach any float, including denormals, infinities and NaNs. The longest "%f"
      // text is that of the largest negative float: a sign, 39 digits, a point and 6 decimals, 47
      // characters in a buffer of 64.
      const uint32_t bits = static_cast<uint32_t>(random());
      std::memcpy(&value, &bits, sizeof value);
      std::snprintf(text, sizeof text, random() % 2 ? "%f" : "%.9g",
                    static_cast<double>(value));
      return text;
    }
    case 2: {
      std::uniform_real_distribution<double> range(-1e4, 1e4);
      std::snprintf(text, sizeof text, random() % 2 ? "%f" : "%g",
                    range(random));
      return text;
    }
    case 3: {
      // Midpoints between neighbouring floats, the hardest to round.
      std::uniform_real_distribution<float> range(-1e6f, 1e6f);
      const float value = range(random);
      // The sum of two neighbouring floats is exact in double, so this is the true midpoint.
      // nextafter always steps upward, because its target of 2e6 lies above the whole range.
      const double midpoint =
          (static_cast<double>(value) +
           static_cast<double>(std::nextafter(value, 2e6f))) /
          2;
      // Seventeen digits identify the double but may lie a little off the midpoint. Between 1 and
      // the next float the midpoint is 1.000000059604644775390625 and prints as
      // 1.0000000596046448, slightly above it. It must round up, although the nearest double is
      // the midpoint itself and would go to the even neighbour, 1.
      std::snprintf(text, sizeof text, "%.17g", midpoint);
      return text;
    }
    default: {
      std::string number;
      // Each part may be left out, so the result can be "-12.5e+7" but also "", "." or "e5".
      // Exponents go up to 49, far enough to overflow a float while a double still holds the
      // value.
      if (random() % 3 == 0) number += random() % 2 ? "-" : "+";
      number += RandomDigits(random, static_cast<int>(random() % 8));
      if (random() % 2)
        number += "." + RandomDigits(random, static_cast<int>(random() % 10));
      if (random() % 3 == 0) {
        number += random() % 2 ? "e" : "E";
        if (random() % 2) number += random() % 2 ? "-" : "+";
        number += std::to_string(random() % 50);
      }
      return number;
    }
  }
}

std::string RandomInteger(std::mt19937& random) {
  if (random() % 3 == 0) return Pick(random, kIntegerTokens);
  std::string number;
  if (random() % 3 == 0) number += random() % 2 ? "-" : "+";
  // Up to 11 digits, so values pass the 32-bit limit but stay well inside long long. Leading zeros
  // occur as well.
  return number + RandomDigits(random, 1 + static_cast<int>(random() % 11));
}

std::string RandomSpaces(std::mt19937& random) {
  static const char kSpaces[] = " \t\n\r\v\f";
  std::string spaces;
  // Three times in four one character, otherwise 0 to 3. The empty result matters: a blank in a
  // format also matches nothing, so tokens that run together must be handled alike.
  const int count = random() % 4 == 0 ? static_cast<int>(random() % 4) : 1;
  for (int i = 0; i < count; ++i)
    spaces += random() % 3 ? ' ' : kSpaces[random() % 6];
  return spaces;
}

// A line shaped by format: its literals (now and then changed), and tokens
// of the kind each conversion reads; sometimes cut short or with a tail.
std::string RandomLine(std::mt19937& random, const char* format) {
  std::string line;
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f == ' ' || *f == '\n') {
      line += RandomSpaces(random);
    } else if (*f != '%') {
      // About one literal in 64 is dropped and one in 128 is replaced by a printable character
      // from ' ' to '~', so that scans stop in the middle of a format.
      if (random() % 64 == 0) continue;
      line += random() % 128 == 0 ? static_cast<char>(' ' + random() % 95) : *f;
    } else {
      ++f;
      // This walk knows %4c, and d, f, g and s with h or l in front. Another conversion would put
      // no token in the line, so a new one needs a branch here.
      if (*f == '4') {
        ++f;
        line += Pick(random, kCharTokens);
        continue;
      }
      // Extra white space goes in front of the numeric and %s conversions, which skip it. %4c has
      // already been dealt with above, since there the white space would become part of the field.
      if (random() % 8 == 0) line += RandomSpaces(random);
      while (*f == 'h' || *f == 'l') ++f;
      if (*f == 'd') line += RandomInteger(random);
      if (*f == 'f' || *f == 'g') line += RandomReal(random);
      if (*f == 's') line += Pick(random, kWordTokens);
    }
  }
  // The new length is between 0 and the present size, so the line can end inside a token or become
  // empty.
  if (random() % 16 == 0) line.resize(random() % (line.size() + 1));
  if (random() % 16 == 0) line += random() % 2 ? " trailing 12" : "x";
  return line;
}

void ExpectSameScan(const ScanCase& c, const std::string& line) {
  ScanFields fast;
  ScanFields library;
  // Setting the raw bytes covers any padding too, which the byte comparison below also reads.
  std::memset(&fast, 0x5a, sizeof fast);
  std::memset(&library, 0x5a, sizeof library);
  const int fastCount = c.scan(false, line.c_str(), c.format, &fast);
  const int libraryCount = c.scan(true, line.c_str(), c.format, &library);
  ASSERT_EQ(fastCount, libraryCount) << c.format << " on \"" << line << '"';
  // Comparing bytes is stricter than comparing values: -0 differs from 0, and a NaN equals itself
  // only with the same sign and payload. ASSERT leaves just this helper, so the caller's loop goes
  // on.
  ASSERT_EQ(std::memcmp(&fast, &library, sizeof fast), 0)
      << c.format << " on \"" << line << '"';
}

TEST(TextDifferential, ScanLineMatchesLibraryOnTrickyTokens) {
  // The long digit string overflows the number types and the 600 blanks separate fields by more
  // than a usual line's length. Formats that begin with a literal must reject these lines exactly
  // as the library does.
  std::vector<std::string> lines = {"",
                                    " ",
                                    "\n",
                                    "\t\t",
                                    "garbage",
                                    std::string(2000, '7'),
                                    "1 " + std::string(600, ' ') + "2 3"};
  for (const char* real : kRealTokens) {
    lines.push_back(std::string(real) + " 2 3 4 5");
    lines.push_back(std::string("1 ") + real + " 3");
  }
  std::vector<const ScanCase*> cases;
  for (const ScanCase& c : kScanCases) cases.push_back(&c);
  for (const ScanCase& c : kRecordScanCases) cases.push_back(&c);
  for (const ScanCase* c : cases) {
    // Seeding anew for each case keeps its random lines the same when cases are added before it.
    std::mt19937 random(7);
    for (const std::string& line : lines) ExpectSameScan(*c, line);
    for (int i = 0; i < 400; ++i) ExpectSameScan(*c, RandomLine(random, c->format));
  }
}

// Short decimals, as files hold them, on both sides of float rounding
// boundaries: the record scanners' own conversion.
TEST(TextDifferential, RecordScannerMatchesLibraryOnShortDecimals) {
  std::mt19937 random(1230);
  for (int i = 0; i < 200000; ++i) {
    char line[96];
    // A 24-bit integer times a power of two from -60 to 19 is exact in float. The first field then
    // prints it with 1 to 15 digits, which puts the text at varying distances from the float.
    const float value = std::ldexp(static_cast<float>(random() % (1 << 24)),
                                   static_cast<int>(random() % 80) - 60);
    // The order in which the random() calls among these arguments run is unspecified, so compilers
    // may produce different lines from one seed. The comparison is unaffected, as both scanners
    // get the finished text.
    std::snprintf(line, sizeof line, "%.*g %f %s%u.%u",
                  static_cast<int>(1 + random() % 15), static_cast<double>(value),
                  static_cast<double>(value), random() % 2 ? "-" : "",
                  static_cast<unsigned>(random() % 100000), static_cast<unsigned>(random()));
    // The line has three decimals, so the case used must be the three-float one, which stands
    // first in the table.
    ExpectSameScan(kRecordScanCases[0], line);
  }
}

// The record line scanners that read lines where they lie, against the
// library on lines mostly in the files' own form.
// A line in the form files write, of tokens that are often not of it.
std::string UsualRecordLine(std::mt19937& random, const RecordLineCase& c) {
  // Half of the tokens are plain "%f" numbers as files hold them, the rest come from the harder
  // sources. The return type is spelled out because the branches yield a string and a char array,
  // and the array has to be copied before it goes out of scope.
  auto real = [&]() -> std::string {
    if (random() % 2) return random() % 2 ? RandomReal(random) : Pick(random, kRealTokens);
    char text[64];
    std::uniform_real_distribution<double> range(-1e5, 1e5);
    std::snprintf(text, sizeof text, "%f", range(random));
    return text;
  };
  auto integer = [&] {
    return random() % 2 ? RandomInteger(random) : std::to_string(random() % 1000000);
  };
  std::string line;
  // The first character of the format selects the shape: a line feed for c.count floats, F for a
  // face head, anything else for c.count pairs. No line feed is written for the first shape, since
  // the format does not demand one.
  if (c.format[0] == '\n') {
    for (int i = 0; i < c.count; ++i) line += (i > 0 ? " " : "") + real();
  } else if (c.format[0] == 'F') {
    line = "Face verts " + integer() + " flags " + integer() + " mat " + integer();
  } else {
    for (int i = 0; i < c.count; ++i) {
      line += "<" + integer() + "," + integer() + ">";
      // Seven pairs in eight are followed by one blank; the others get none or two, which departs
      // from the usual spacing.
      line += random() % 8 ? " " : random() % 2 ? "" : "  ";
    }
  }
  // Now and then a byte beside the digits' own: '/' and ':' on either side
  // of them, bytes that carry when added to, a zero byte.
  static const char kBeside[] = {'/', ':', '\xfa', '\xff', '\0', '9', '.'};
  // '/' is 0x2F and ':' is 0x3A, right beside the digits 0x30 to 0x39; 0xFA carries once 6 is
  // added, since 0xFA + 6 = 0x100. The divisor 7 must stay equal to the number of bytes in the
  // array. The position may also be the end of the line.
  if (random() % 8 == 0) line.insert(random() % (line.size() + 1), 1, kBeside[random() % 7]);
  return line;
}

// Whether the scanner took the line; fails the test on any difference.
bool ExpectSameLineScan(const RecordLineCase& c, const std::string& text) {
  const RecordLineComparison comparison = CompareRecordLine(c, text);
  // EXPECT rather than ASSERT, because ASSERT can only return from a void function and this one
  // returns a bool. Callers that want to stop at the first difference therefore test HasFailure().
  EXPECT_EQ(comparison.difference, "") << c.format << " on \"" << text << '"';
  return comparison.taken;
}

TEST(TextDifferential, RecordLineScannersMatchLibrary) {
  for (const RecordLineCase& c : kRecordLineCases) {
    std::mt19937 random(31 + c.count);
    // Counts the lines the scanner accepted. Without a lower limit on it, the test could pass
    // while the scanner took hardly any; more than 2000 of the 20000 are required.
    int taken = 0;
    constexpr int kLines = 20000;
    for (int i = 0; i < kLines; ++i) {
      std::string text = random() % 4 ? UsualRecordLine(random, c) : RandomLine(random, c.format);
      // The text always ends in a line feed, with no, one or two CRs in front of it.
      text += random() % 4 ? "\n" : random() % 2 ? "\r\n" : "\r\r\n";
      // In half of the runs more text follows, so a scanner reading in place has to stop at its
      // own line feed and not run into "next line".
      if (random() % 2) text += "next line\n";
      taken += ExpectSameLineScan(c, text) ? 1 : 0;
      if (HasFailure()) return;
    }
    // The lines in the files' own form are mostly taken.
    EXPECT_GT(taken, kLines / 10) << c.format;
  }
}

// Short decimals of both signs, as files hold them, on both sides of float
// rounding boundaries, read where they lie.
TEST(TextDifferential, FloatsLineMatchesLibraryOnShortDecimals) {
  std::mt19937 random(1231);
  int taken = 0;
  constexpr int kLines = 200000;
  for (int i = 0; i < kLines; ++i) {
    char text[96];
    // The power runs from -40 to 9, so the value stays below 2^33 and has at most ten digits
    // before the point.
    const float value = std::ldexp(static_cast<float>(random() % (1 << 24)),
                                   static_cast<int>(random() % 50) - 40);
    // The zero-padded width sets how many zeros follow the point: 42 at width 6 gives ".000042".
    // The last field has 0 to 9 decimals, and with 0 it has no point at all.
    std::snprintf(text, sizeof text, "%f %s%u.%0*u %.*f\n", static_cast<double>(value),
                  random() % 2 ? "-" : "", static_cast<unsigned>(random() % 100000),
                  static_cast<int>(random() % 8), static_cast<unsigned>(random() % 1000000),
                  static_cast<int>(random() % 10), static_cast<double>(-value));
    taken += ExpectSameLineScan(kRecordLineCases[0], text) ? 1 : 0;
    if (HasFailure()) return;
  }
  // More than 100,000 of the lines must be taken, a stricter share than above, because these lines
  // are close to what files hold.
  EXPECT_GT(taken, kLines / 2);
}

TEST(TextDifferential, ScanLineMatchesLibraryOnRandomLines) {
  std::mt19937 random(20261230);
  for (int i = 0; i < 25000; ++i) {
    const ScanCase& c = kScanCases[random() % std::size(kScanCases)];
    ExpectSameScan(c, RandomLine(random, c.format));
    // The record case is drawn separately, so each round tests one general format and one record
    // scanner on lines of their own.
    const ScanCase& record = kRecordScanCases[random() % std::size(kRecordScanCases)];
    ExpectSameScan(record, RandomLine(random, record.format));
  }
}

// Arguments for every directive a written format uses.
struct FormatArgs {
  double reals[6];
  int ints[4];
  // Six values, enough for the three pairs of "<%ld,%ld> <%ld,%ld> <%ld,%ld>".
  long longs[6];
  std::string words[2];
};

// Takes the arguments that are not double and notes nothing. A float would land here too, since
// the template fits it exactly, so floats have to be widened to double before their NaN signs can
// be noted.
template <typename Value>
void NoteNanSign(Value, std::vector<bool>*) {}
void NoteNanSign(double value, std::vector<bool>* signs) {
  if (std::isnan(value)) signs->push_back(std::signbit(value));
}

// The C library's text with each NaN spelled with its sign, as the
// formatter writes it in every build; no word of the cases holds "nan".
std::string WithSignedNans(std::string text, const std::vector<bool>& signs) {
  // The signs are in argument order, and at moves past each "nan" handled so that the next sign
  // meets the next one. With the signs {true, false}, "nan nan" becomes "-nan nan".
  size_t at = 0;
  for (const bool negative : signs) {
    at = text.find("nan", at);
    if (at == std::string::npos) break;
    // A library that already wrote the minus is left alone. After the insertion at++ points at the
    // "nan" again, so the step of 3 below skips it in either case.
    if (negative && (at == 0 || text[at - 1] != '-')) text.insert(at++, "-");
    at += 3;
  }
  return text;
}

template <typename... Values>
std::string LibraryFormat(const char* format, Values... values) {
  // The first call only measures and returns the length without the terminating zero. For "<1,2>"
  // that is 5; the second call is told 6, and its zero falls on the one the string keeps after its
  // characters.
  const int needed = std::snprintf(nullptr, 0, format, values...);
  std::string text(static_cast<size_t>(needed), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values...);
  return text;
}

template <typename... Values>
std::string Format(bool library, const char* format, Values... values) {
  if (library) {
    // The comma fold runs from left to right, so the signs are collected in the order in which the
    // NaNs appear in the text.
    std::vector<bool> nanSigns;
    (NoteNanSign(values, &nanSigns), ...);
    return WithSignedNans(LibraryFormat(format, values...), nanSigns);
  }
  LineFormatter line;
  line.Format(format, values...);
  // Equal lengths show that the text is terminated where size() says and has no zero byte inside
  // it.
  EXPECT_EQ(std::strlen(line.data()), line.size());
  return std::string(line.data(), line.size());
}

using FormatCall = std::string (*)(bool library, const char* format,
                                   const FormatArgs& a);

struct FormatCase {
  const char* format;
  FormatCall write;
};

// Both paths get the same arguments through one lambda. Their types must fit the directives, an
// int for %d and %hd and a long for %ld, because snprintf reads them as variable arguments.
const FormatCase kFormatCases[] = {
    {"mat# %d", [](bool l, const char* fm,
                   const FormatArgs& a) { return Format(l, fm, a.ints[0]); }},
    {"shader: %s  facet: smooth",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.words[0].c_str());
     }},
    {"shader: %s  facet: auto%d",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.words[0].c_str(), a.ints[0]);
     }},
    {"rgb %g,%g,%g",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.reals[0], a.reals[1], a.reals[2]);
     }},
    {"alpha %g  ka %g  ks %g  exp %g  ior %g",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.reals[0], a.reals[1], a.reals[2], a.reals[3],
                     a.reals[4]);
     }},
    {"offset %g,%g  repeats %g,%g  flags %hd",
     [](bool l, const char* fm, const FormatArgs& a) {
       // %hd is handed an int and has to narrow it to short before printing: 70000 from the table
       // below comes out as 70000 - 65536 = 4464.
       return Format(l, fm, a.reals[0], a.reals[1], a.reals[2], a.reals[3],
                     a.ints[0]);
     }},
    {"offset %g,%g  repeats %g,%g amp %g flags %hd",
     [](bool l, const char* fm, const FormatArgs& a) {
       // Single blanks surround "amp" here, while the format that reads this line has two. White
       // space in a scan format matches any run, so the line can still be read.
       return Format(l, fm, a.reals[0], a.reals[1], a.reals[2], a.reals[3],
                     a.reals[4], a.ints[0]);
     }},
    {"Shader name: \"%s\" (%s)",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.words[0].c_str(), a.words[1].c_str());
     }},
    {"%s: float %g",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.words[0].c_str(), a.reals[0]);
     }},
    {"%s: color (%d, %d, %d)",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.words[0].c_str(), a.ints[0], a.ints[1],
                     a.ints[2]);
     }},
    {"%s: string %s",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.words[0].c_str(), a.words[1].c_str());
     }},
    {"center %g %g %g",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.reals[0], a.reals[1], a.reals[2]);
     }},
    {"%f %f %f %f",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.reals[0], a.reals[1], a.reals[2], a.reals[3]);
     }},
    {"%f %f %f",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.reals[0], a.reals[1], a.reals[2]);
     }},
    {"%f %f",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.reals[0], a.reals[1]);
     }},
    {"World Vertices %ld",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.longs[0]);
     }},
    {"Face verts %d flags %d mat %hd",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.ints[0], a.ints[1], a.ints[2]);
     }},
    {"<%ld,%ld> <%ld,%ld> <%ld,%ld>",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.longs[0], a.longs[1], a.longs[2], a.longs[3],
                     a.longs[4], a.longs[5]);
     }},
    {"%s %hd",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.words[0].c_str(), a.ints[0]);
     }},
    {"%s V%d.%02d Id %ld Parent %ld Size %08ld",
     [](bool l, const char* fm, const FormatArgs& a) {
       // The widths are minimums and include a minus sign: 9 is padded to 00000009, -1 to
       // -0000001, and a size of nine digits widens the field.
       return Format(l, fm, a.words[0].c_str(), a.ints[0], a.ints[1],
                     a.longs[0], a.longs[1], a.longs[2]);
     }},
    {"%s,%d",
     [](bool l, const char* fm, const FormatArgs& a) {
       return Format(l, fm, a.words[0].c_str(), a.ints[0]);
     }},
};

// Holds signed zeros, ties, extremes and values where %g changes its notation. 0.0078125 is an
// exact tie for "%f" and goes to the even 0.007812. 999999.5 rounds up to seven digits in "%g" and
// so becomes 1e+06, and 9.9999995e-5 rounds up to 0.0001 and leaves the exponent form. With "%f",
// 1e300 needs 301 digits before the point.
const double kTrickyReals[] = {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               0.5,
                               0.0078125,
                               -0.0078125,
                               2.5e-7,
                               5e-7,
                               4.5e-7,
                               1e-5,
                               1e-4,
                               9.9999995e-5,
                               0.0001,
                               999999.5,
                               9999995.0,
                               123456.5,
                               1e15,
                               1e16,
                               1e17,
                               1e21,
                               1e22,
                               1e300,
                               -1e300,
                               5e-324,
                               2.2250738585072014e-308,
                               3.4028234663852886e38,
                               1.1754943508222875e-38,
                               0.1,
                               0.2,
                               0.3,
                               1.0 / 3,
                               2.0 / 3,
                               123456789.0,
                               0.00000049999999999999999,
                               1.0000005,
                               1.0000015,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::quiet_NaN()};

// The steps from 9 to 10 and 99 to 100 change the digit count, and 32768 and 65536 wrap in %hd.
// The smallest int has no positive counterpart in its own type, so a formatter cannot simply
// negate it.
const int kTrickyInts[] = {0,
                           1,
                           -1,
                           9,
                           10,
                           99,
                           100,
                           32767,
                           32768,
                           -32768,
                           -32769,
                           65535,
                           65536,
                           70000,
                           -70000,
                           std::numeric_limits<int>::max(),
                           std::numeric_limits<int>::min()};

// 99999999 just fills the eight places of "%08ld" and 100000000 is the first value to exceed them.
const long kTrickyLongs[] = {0L,
                             1L,
                             -1L,
                             99999999L,
                             100000000L,
                             -100000000L,
                             std::numeric_limits<long>::max(),
                             std::numeric_limits<long>::min()};

double RandomDouble(std::mt19937& random) {
  switch (random() % 5) {
    case 0:
      return kTrickyReals[random() % std::size(kTrickyReals)];
    case 1: {
      // Any float, as the file's values are, promoted to double.
      float value;
      const uint32_t bits = static_cast<uint32_t>(random());
      std::memcpy(&value, &bits, sizeof value);
      return static_cast<double>(value);
    }
    case 2: {
      // Halves of the last written digit, where rounding decides.
      const double units = static_cast<double>(random() % 20000000) - 1e7;
      // With units at 123456 and the divisor 1e6 the value is about 0.1234565, halfway between
      // 0.123456 and 0.123457. Such a decimal is rarely exact in binary, so the right digit
      // depends on which side of the half the double really lies.
      return (units + 0.5) / (random() % 2 ? 1e6 : 1e5);
    }
    case 3: {
      std::uniform_real_distribution<double> exponent(-12, 12);
      return std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
    }
    default: {
      std::uniform_real_distribution<double> range(-1000, 1000);
      return range(random);
    }
  }
}

std::string RandomWord(std::mt19937& random) {
  switch (random() % 4) {
    case 0:
      return "";
    case 1:
      // Longer than the formatter's own buffer.
      return std::string(200 + random() % 200, 'w');
    default:
      // The %d is data: a formatter that scanned its arguments for directives would change it. The
      // comma and the two bytes above 0x7F must pass through untouched too.
      return "cube,1 %d \xc3\xa9";
  }
}

FormatArgs RandomArgs(std::mt19937& random) {
  FormatArgs a;
  for (double& value : a.reals) value = RandomDouble(random);
  for (int& value : a.ints) {
    value = random() % 2 ? kTrickyInts[random() % std::size(kTrickyInts)]
                         : static_cast<int>(random());
  }
  for (long& value : a.longs) {
    // Shifts the 32-bit random number down by 2147483647, so that negative values occur as well.
    value = random() % 2 ? kTrickyLongs[random() % std::size(kTrickyLongs)]
                         : static_cast<long>(random()) - 0x7fffffffL;
  }
  for (std::string& word : a.words) word = RandomWord(random);
  return a;
}

// The record formatter of the export, against the C library with the
// formats it stands for; its values are floats, as the export's are.
std::string RecordFloats(bool library, const char* format, const FormatArgs& a, int count) {
  // Narrowing happens once, before the paths part, so both sides print the same float and no
  // difference can come from the conversion.
  const float v[3] = {static_cast<float>(a.reals[0]), static_cast<float>(a.reals[1]),
                      static_cast<float>(a.reals[2])};
  // Widening back to double is exact and also makes the NaN signs visible to NoteNanSign, which
  // ignores floats.
  if (library && count == 3) return Format(true, format, double{v[0]}, double{v[1]}, double{v[2]});
  if (library) return Format(true, format, double{v[0]}, double{v[1]});
  char out[kRecordCapacity];
  // The value returned by FormatFloats is the length of the text, and the string is cut to it, so
  // no terminating zero is relied on. Three floats of at most 47 characters and two blanks come to
  // 143, which the buffer has to hold.
  return std::string(out, RecordFormatter().FormatFloats(out, v, count));
}

const FormatCase kRecordFormatCases[] = {
    {"%f %f %f",
     [](bool l, const char* fm, const FormatArgs& a) { return RecordFloats(l, fm, a, 3); }},
    {"%f %f", [](bool l, const char* fm, const FormatArgs& a) { return RecordFloats(l, fm, a, 2); }},
    {"Face verts %d flags %d mat %hd",
     [](bool l, const char* fm, const FormatArgs& a) {
       // Narrowed up front, since the record formatter takes the material as a short; the library
       // then prints the same narrowed value.
       const auto material = static_cast<short>(a.ints[2]);
       if (l) return Format(true, fm, a.ints[0], a.ints[1], material);
       char out[kRecordCapacity];
       return std::string(out, RecordFormatter::FormatFaceHead(out, a.ints[0], a.ints[1], material));
     }},
    {"<%ld,%ld>",
     [](bool l, const char* fm, const FormatArgs& a) {
       if (l) return Format(true, fm, a.longs[0], a.longs[1]);
       char out[kRecordCapacity];
       return std::string(out, RecordFormatter::FormatPair(out, a.longs[0], a.longs[1]));
     }},
};

TEST(TextDifferential, RecordFormatterMatchesLibrary) {
  std::mt19937 random(4321);
  for (int i = 0; i < 200000; ++i) {
    // Taking the cases in turn gives each of the four 50,000 rounds.
    const FormatCase& c = kRecordFormatCases[i % std::size(kRecordFormatCases)];
    FormatArgs args = RandomArgs(random);
    // Now and then floats with few binary digits: many of their millionths
    // are ties, which round to even.
    if (random() % 2) {
      for (double& value : args.reals) {
        // The integer lies between -2048 and 2047 and is divided by up to 2^29, so it is still
        // exact after narrowing to float. For example, 1 / 2^7 is 7812.5 millionths, a tie that
        // must be written as 0.007812.
        value = std::ldexp(static_cast<double>(random() % 4096) - 2048,
                           -static_cast<int>(random() % 30));
      }
    }
    ASSERT_EQ(c.write(false, c.format, args), c.write(true, c.format, args))
        << c.format << " with " << args.reals[0] << ' ' << args.ints[0];
  }
}

TEST(TextDifferential, LineFormatterMatchesLibrary) {
  std::mt19937 random(1230);
  for (int i = 0; i < 12000; ++i) {
    // The cases again take turns, so each format gets more than 500 argument sets however the
    // random numbers fall.
    const FormatCase& c = kFormatCases[i % std::size(kFormatCases)];
    const FormatArgs args = RandomArgs(random);
    ASSERT_EQ(c.write(false, c.format, args), c.write(true, c.format, args))
        << c.format << " with " << args.reals[0] << ' ' << args.ints[0];
  }
}

}  // namespace
