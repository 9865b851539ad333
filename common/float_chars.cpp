/*
 * Converts floats to and from text through the C library, or through the standard library's
 * charconv where LLVM's library is not in use. Reading first finds by hand where the number ends,
 * because strtof takes forms that from_chars does not, and passes strtof only that stretch.
 * Writing finds the fewest digits that read back, lays them out in fixed and scientific form and
 * keeps the shorter. Both directions by the C library rely on the "C" locale's decimal point.
 */
#include "common/float_chars.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only the text is folded to lower case, so word must be given in lower case.
bool StartsWithWord(const char* p, const char* last, std::string_view word) {
  if (static_cast<size_t>(last - p) < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(p[i])) != word[i]) return false;
  }
  return true;
}

// Where the number from_chars would read at p ends; p when there is none.
const char* NumberEnd(const char* p, const char* last) {
  // The longer word is tried first; otherwise "infinity" would end after its first three letters.
  if (StartsWithWord(p, last, "infinity")) return p + 8;
  if (StartsWithWord(p, last, "inf")) return p + 3;
  if (StartsWithWord(p, last, "nan")) {
    const char* q = p + 3;
    if (q == last || *q != '(') return q;
    // A bracketed tail counts only when it is closed and holds just letters, digits and '_':
    // "nan(a1)" is taken whole, while "nan(a-1)" ends after "nan".
    for (const char* r = q + 1; r != last; ++r) {
      if (*r == ')') return r + 1;
      if (!std::isalnum(static_cast<unsigned char>(*r)) && *r != '_') break;
    }
    return q;
  }
  const char* q = p;
  size_t digits = 0;
  for (; q != last && IsDigit(*q); ++q) ++digits;
  if (q != last && *q == '.') {
    for (++q; q != last && IsDigit(*q); ++q) ++digits;
  }
  // Digits on either side of the point are enough, so "5." and ".5" are numbers and "." is not.
  if (digits == 0) return p;
  if (q != last && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    // An exponent counts only with a digit in it: "1e+" ends after the 1.
    if (e != last && IsDigit(*e)) {
      while (e != last && IsDigit(*e)) ++e;
      q = e;
    }
  }
  return q;
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (text.size() > static_cast<size_t>(last - first)) {
    return {last, std::errc::value_too_large};
  }
  return {std::copy(text.begin(), text.end(), first), std::errc()};
}

// The fewest significant digits that read back as value (finite, not
// negative, not zero), as printf's %.*e rounds them: the digits alone and
// the power of ten of the first.
void ShortestDigits(float value, std::string* digits, int* exponent) {
  char text[32];
  // Nine significant digits tell any two floats apart, so precision 8 is the last one needed.
  for (int precision = 0; precision < 9; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision, double{value});
    if (std::strtof(text, nullptr) == value) break;
  }
  const char* e = std::strchr(text, 'e');
  *exponent = std::atoi(e + 1);
  digits->clear();
  for (const char* p = text; p != e; ++p) {
    if (*p != '.') *digits += *p;
  }
}

}  // namespace

std::from_chars_result FloatFromCharsByCLibrary(const char* first, const char* last,
                                                float& value) {
  // Only '-' is skipped here; a leading '+' or blank makes NumberEnd find no number.
  const char* p = first != last && *first == '-' ? first + 1 : first;
  const char* end = NumberEnd(p, last);
  if (end == p) return {first, std::errc::invalid_argument};
  // strtof reads the same text in the "C" locale, rounded to nearest.
  const std::string text(first, end);
  errno = 0;
  const float result = std::strtof(text.c_str(), nullptr);
  // ERANGE may also come with a tiny result that is not zero, which is kept. On overflow or
  // underflow to zero, value is left as it was.
  if (errno == ERANGE && (std::isinf(result) || result == 0)) {
    return {end, std::errc::result_out_of_range};
  }
  value = result;
  return {end, std::errc()};
}

std::to_chars_result FloatToCharsByCLibrary(char* first, char* last, float value) {
  // signbit also sees the sign of a negative zero, which gives "-0".
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return Put(first, last, sign + "nan");
  if (std::isinf(value)) return Put(first, last, sign + "inf");
  if (value == 0) return Put(first, last, sign + "0");
  std::string digits;
  int exponent = 0;
  ShortestDigits(std::fabs(value), &digits, &exponent);
  const int count = static_cast<int>(digits.size());
  char power[16];
  std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  const std::string scientific =
      digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + power;
  std::string fixed;
  // For 0.05 the digits are "5" and the exponent -2, so one zero goes between: "0.05", shorter
  // than "5e-02".
  if (exponent < 0) {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (exponent + 1 >= count) {
    // A whole number: its exact digits, which read back as it.
    char whole[64];
    // The largest float has 39 digits, which fit. 1e10 gives eleven characters here, so "1e+10"
    // wins below.
    std::snprintf(whole, sizeof whole, "%.0f", double{std::fabs(value)});
    fixed = whole;
  } else {
    // For 12.5 the digits are "125" and the exponent 1, so the point goes after two digits.
    fixed = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<size_t>(exponent) + 1);
  }
  // The shorter, fixed when they are as long.
  return Put(first, last, sign + (scientific.size() < fixed.size() ? scientific : fixed));
}

#if defined(_LIBCPP_VERSION)

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return FloatFromCharsByCLibrary(first, last, value);
}

std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return FloatToCharsByCLibrary(first, last, value);
}

#else

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}

std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}

#endif
