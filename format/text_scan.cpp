// ScanLine: the scanf directives of the file's format strings, read without
// the C library when a line matches its format in full with plain numbers.
// Anything else (a partial match, inf, nan, hex, an exponent without digits,
// a value out of range, bytes outside ASCII) goes to vsscanf on the whole
// line, so the results are the C library's in every case.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/float_chars.h"
#include "common/little_endian.h"
#include "format/text.h"

namespace {

constexpr int kMaxFields = 16;
// Longer numbers are rare and go to the C library.
constexpr ptrdiff_t kMaxNumberLength = 64;

enum class FieldKind { kInt, kLong, kLongLong, kShort, kFloat, kString, kChars };

struct Field {
  FieldKind kind;
  long integer;
  float real;
  const char* text;
  size_t length;
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// False when a byte the C library might take for a blank (in some locale)
// stops the skip.
bool SkipSpaces(const char** text) {
  const char* p = *text;
  while (IsSpace(*p)) ++p;
  *text = p;
  return static_cast<unsigned char>(*p) < 0x80;
}

// Optional sign and up to nine digits: fits every integer type but short,
// which the caller checks.
bool ScanPlainInteger(const char** text, long* value) {
  const char* p = *text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* digits = p;
  long magnitude = 0;
  while (IsDigit(*p)) {
    if (p - digits == 9) return false;
    magnitude = magnitude * 10 + (*p++ - '0');
  }
  if (p == digits) return false;
  *value = negative ? -magnitude : magnitude;
  *text = p;
  return true;
}

// Optional sign, digits with an optional point (a digit on one side at
// least), an optional exponent with digits, and no letter, digit, point or
// sign right after: such a number reads the same in every correctly
// rounding C library.
bool FindPlainReal(const char* p, const char** end) {
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  const char* mantissa = p;
  while (IsDigit(*p)) ++p;
  bool anyDigit = p != mantissa;
  if (*p == '.') {
    ++p;
    const char* fraction = p;
    while (IsDigit(*p)) ++p;
    anyDigit = anyDigit || p != fraction;
  }
  if (!anyDigit) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    const char* exponent = p;
    while (IsDigit(*p)) ++p;
    if (p == exponent) return false;
  }
  const char next = *p;
  if (IsDigit(next) || (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') ||
      next == '.' || next == '+' || next == '-' || next == '_') {
    return false;
  }
  if (p - start > kMaxNumberLength) return false;
  *end = p;
  return true;
}

// The float nearest digits times ten to the power, for at most 15
// significant digits and a power of ten of at most 22, without the C
// library: the digits and the power are exact doubles, so their product or
// quotient is the double nearest the number, and that double rounds to the
// float nearest it unless it lies exactly halfway between two floats (then
// the number itself may not). False when the number is not of that kind.
bool NearestFloat(uint64_t digits, int power, bool negative, float* value) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (digits == 0) {
    *value = negative ? -0.0f : 0.0f;
    return true;
  }
  if (power < -22 || power > 22) return false;
  const double nearest = power < 0 ? static_cast<double>(digits) / kPowers[-power]
                                   : static_cast<double>(digits) * kPowers[power];
  if (nearest < std::numeric_limits<float>::min() || nearest > std::numeric_limits<float>::max()) {
    return false;
  }
  uint64_t bits = 0;
  std::memcpy(&bits, &nearest, sizeof bits);
  // The 29 bits of a double below a float's precision: halfway is 1 and zeros.
  constexpr uint64_t kBelowFloat = (uint64_t{1} << 29) - 1;
  if ((bits & kBelowFloat) == uint64_t{1} << 28) return false;
  const auto rounded = static_cast<float>(nearest);
  *value = negative ? -rounded : rounded;
  return true;
}

// The significant digits of a plain real's mantissa, from p on, into
// *digits and *power (each digit after the point lowers it); stops at the
// first byte that is neither a digit nor a point. False past 15
// significant digits.
bool AddMantissa(const char** text, const char* last, uint64_t* digits, int* power) {
  const char* p = *text;
  int significant = 0;
  bool point = false;
  for (; p < last && (IsDigit(*p) || *p == '.'); ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (*digits == 0 && *p == '0') {
      if (point) --*power;
      continue;
    }
    if (++significant > 15) return false;
    *digits = *digits * 10 + static_cast<uint64_t>(*p - '0');
    if (point) --*power;
  }
  *text = p;
  return true;
}

// A plain real to float by NearestFloat; false when it is not of its kind.
bool ConvertShortReal(const char* p, const char* last, float* value) {
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  uint64_t digits = 0;
  int power = 0;
  if (!AddMantissa(&p, last, &digits, &power)) return false;
  if (p < last) {  // the exponent
    ++p;
    const bool down = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    int exponent = 0;
    for (; p < last; ++p) {
      if (exponent > 1000) return false;
      exponent = exponent * 10 + (*p - '0');
    }
    power += down ? -exponent : exponent;
  }
  return NearestFloat(digits, power, negative, value);
}

bool ConvertPlainReal(const char* first, const char* last, float* value) {
  if (ConvertShortReal(first, last, value)) return true;
  if (*first == '+') ++first;
  float result = 0;
  const auto [ptr, error] = FloatFromChars(first, last, result);
  if (error != std::errc() || ptr != last) return false;
  // Values near the end of the range are left to the C library.
  if (std::fpclassify(result) == FP_SUBNORMAL) return false;
  *value = result;
  return true;
}

bool ScanField(const char** text, char conversion, char size, int width, Field* field) {
  const char* p = *text;
  if (conversion == 'c') {
    for (int i = 0; i < width; ++i) {
      if (p[i] == '\0') return false;
    }
    field->kind = FieldKind::kChars;
    field->text = p;
    field->length = static_cast<size_t>(width);
    *text = p + width;
    return true;
  }
  if (!SkipSpaces(&p)) return false;
  switch (conversion) {
    case 'd': {
      long value = 0;
      if (!ScanPlainInteger(&p, &value)) return false;
      if (size == 'h') {
        if (value < std::numeric_limits<short>::min() ||
            value > std::numeric_limits<short>::max()) {
          return false;
        }
        field->kind = FieldKind::kShort;
      } else if (size == 'L') {
        field->kind = FieldKind::kLongLong;
      } else {
        field->kind = size == 'l' ? FieldKind::kLong : FieldKind::kInt;
      }
      field->integer = value;
      break;
    }
    case 'f':
    case 'g': {
      const char* end = nullptr;
      if (size != 0 || !FindPlainReal(p, &end)) return false;
      field->kind = FieldKind::kFloat;
      if (!ConvertPlainReal(p, end, &field->real)) return false;
      p = end;
      break;
    }
    case 's': {
      if (size != 0) return false;
      const char* start = p;
      while (*p != '\0' && !IsSpace(*p)) {
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
        ++p;
      }
      if (p == start) return false;
      field->kind = FieldKind::kString;
      field->text = start;
      field->length = static_cast<size_t>(p - start);
      break;
    }
    default:
      return false;
  }
  *text = p;
  return true;
}

// Reads the whole format against the line; false unless every directive
// matched.
bool ScanAll(const char* line, const char* format, Field* fields, int* count) {
  const char* p = line;
  int n = 0;
  for (const char* f = format; *f != '\0';) {
    if (IsSpace(*f)) {
      while (IsSpace(*f)) ++f;
      if (!SkipSpaces(&p)) return false;
      continue;
    }
    if (*f != '%') {
      if (*p != *f) return false;
      ++p;
      ++f;
      continue;
    }
    ++f;
    int width = 0;
    while (IsDigit(*f)) width = width * 10 + (*f++ - '0');
    // 'L' stands for ll.
    char size = 0;
    if (*f == 'h' || *f == 'l') size = *f++;
    if (size == 'l' && *f == 'l') {
      size = 'L';
      ++f;
    }
    const char conversion = *f;
    if (conversion == '\0') return false;
    ++f;
    if (conversion == 'c' ? size != 0 : width != 0) return false;
    if (conversion == 'c' && width == 0) width = 1;
    if (n == kMaxFields) return false;
    if (!ScanField(&p, conversion, size, width, &fields[n])) return false;
    ++n;
  }
  *count = n;
  return true;
}

void Store(const Field& field, va_list* args) {
  switch (field.kind) {
    case FieldKind::kInt:
      *va_arg(*args, int*) = static_cast<int>(field.integer);
      break;
    case FieldKind::kLong:
      *va_arg(*args, long*) = field.integer;
      break;
    case FieldKind::kLongLong:
      *va_arg(*args, long long*) = field.integer;
      break;
    case FieldKind::kShort:
      *va_arg(*args, short*) = static_cast<short>(field.integer);
      break;
    case FieldKind::kFloat:
      *va_arg(*args, float*) = field.real;
      break;
    case FieldKind::kString: {
      char* target = va_arg(*args, char*);
      std::memcpy(target, field.text, field.length);
      target[field.length] = '\0';
      break;
    }
    case FieldKind::kChars:
      std::memcpy(va_arg(*args, char*), field.text, field.length);
      break;
  }
}

}  // namespace

int ScanLine(const char* line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Field fields[kMaxFields];
  int count = 0;
  int assigned = 0;
  if (ScanAll(line, format, fields, &count) && DecimalPointIsPeriod()) {
    for (int i = 0; i < count; ++i) Store(fields[i], &args);
    assigned = count;
  } else {
    assigned = std::vsscanf(line, format, args);
  }
  va_end(args);
  return assigned < 0 ? 0 : assigned;
}

namespace {

// The text of a format's literal word, matched as ScanLine matches it.
bool Literal(const char** text, const char* word) {
  const char* p = *text;
  for (; *word != '\0'; ++word, ++p) {
    if (*p != *word) return false;
  }
  *text = p;
  return true;
}

bool PlainReal(const char** text, float* value) {
  const char* end = nullptr;
  if (!SkipSpaces(text) || !FindPlainReal(*text, &end) || !ConvertPlainReal(*text, end, value)) {
    return false;
  }
  *text = end;
  return true;
}

bool PlainInteger(const char** text, long long* value) {
  long integer = 0;
  if (!SkipSpaces(text) || !ScanPlainInteger(text, &integer)) return false;
  *value = integer;
  return true;
}

// A blank of the format: any run of white space in the line.
bool Blank(const char** text) { return SkipSpaces(text); }

// How many of the eight bytes from p are digits before the first that is
// not; *value is the number those digits make, found for all of them at
// once in one word. The count is found byte by byte: the next number's place
// hangs on it, and a branch that guesses it keeps that short.
inline int LeadingDigits(const char* p, uint32_t* value) {
  int count = 0;
  while (count < 8 && IsDigit(p[count])) ++count;
  if (count == 0) {
    *value = 0;
    return 0;
  }
  constexpr uint64_t kOnes = 0x0101010101010101;
  uint64_t bytes = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bytes, p, sizeof bytes);  // one load; the byte loop below is eight
  } else {
    bytes = LoadLittleEndian<uint64_t>(reinterpret_cast<const uint8_t*>(p));
  }
  // The digits in the high bytes, zeros before them; then pairs, fours, eight.
  uint64_t digits = (bytes & (0x0F * kOnes)) << (8 * (8 - count));
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FF;
  digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFF;
  *value = static_cast<uint32_t>(digits * 10000 + (digits >> 32));
  return count;
}

// A real in the form files write: an optional minus, digits, and a point
// with digits after it or not, before last. Read in one pass, to
// NearestFloat's result, which is the C library's; the end of the number,
// or null for any other form (then nothing is stored).
inline const char* UsualReal(const char* p, const char* last, float* value) {
  const char* const start = p;
  const bool negative = *p == '-';
  if (negative) ++p;
  static constexpr uint32_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  // Fewer than eight digits on either side of the point, as most are: the
  // few before it one by one, those after it at once.
  if (last - p >= 16 && IsDigit(*p)) {
    uint32_t whole = 0;
    const char* point = p;
    for (; IsDigit(*point) && point - p < 8; ++point) {
      whole = whole * 10 + static_cast<uint32_t>(*point - '0');
    }
    if (*point == '.' && point - p < 8) {
      const char* fraction = point + 1;
      uint32_t fractionValue = 0;
      const int fractionDigits = LeadingDigits(fraction, &fractionValue);
      if (fractionDigits < 8) {
        const uint64_t digits = uint64_t{whole} * kTens[fractionDigits] + fractionValue;
        return NearestFloat(digits, -fractionDigits, negative, value) ? fraction + fractionDigits
                                                                      : nullptr;
      }
    }
  }
  if (!IsDigit(*p)) return nullptr;
  uint64_t digits = 0;
  int significant = 0;
  int power = 0;
  while (*p == '0') ++p;
  for (; IsDigit(*p); ++p, ++significant) digits = digits * 10 + static_cast<uint64_t>(*p - '0');
  if (*p == '.') {
    ++p;
    if (digits == 0) {
      for (; *p == '0'; ++p) --power;
    }
    for (; IsDigit(*p); ++p, ++significant, --power) {
      digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    }
  }
  if (significant > 15 || p - start > kMaxNumberLength) return nullptr;
  return NearestFloat(digits, power, negative, value) ? p : nullptr;
}

// A whole integer of ScanPlainInteger's kind at p, before last: its end, or
// null.
inline const char* UsualInteger(const char* p, const char* last, long long* value) {
  if (last - p >= 8) {
    uint32_t digits = 0;
    const int count = LeadingDigits(p, &digits);
    if (count > 0 && count < 8) {
      *value = digits;
      return p + count;
    }
  }
  long integer = 0;
  if (!ScanPlainInteger(&p, &integer)) return nullptr;
  *value = integer;
  return p;
}

// The literal word at p, before last, in a few loads at once where the text
// holds as many bytes (Literal's byte by byte otherwise): the end, or null.
template <size_t N>
const char* UsualWord(const char* p, const char* last, const char (&word)[N]) {
  constexpr size_t kLength = N - 1;
  if (static_cast<size_t>(last - p) >= kLength) {
    return std::memcmp(p, word, kLength) == 0 ? p + kLength : nullptr;
  }
  return Literal(&p, word) ? p : nullptr;
}

// The start of the next line when a line ends at p ("\n" or "\r\n"), or
// null. A line feed follows p, so p[1] may be read after a return.
const char* NextLine(const char* p) {
  if (*p == '\n') return p + 1;
  return *p == '\r' && p[1] == '\n' ? p + 2 : nullptr;
}

}  // namespace

RecordScanner::RecordScanner() : periodPoint_(DecimalPointIsPeriod()) {}

bool RecordScanner::ScanPlainFloats(const char* line, float* values, int count) const {
  const char* p = line;
  float read[3];
  bool plain = periodPoint_ && (count == 2 || count == 3);
  for (int i = 0; plain && i < count; ++i) plain = PlainReal(&p, &read[i]);
  if (plain) std::memcpy(values, read, sizeof(float) * static_cast<size_t>(count));
  return plain;
}

int RecordScanner::ScanFloats(const char* line, float* values, int count) const {
  if (ScanPlainFloats(line, values, count)) return count;
  if (count == 3) return ScanLine(line, "\n%f %f %f", &values[0], &values[1], &values[2]);
  return ScanLine(line, "\n%f %f", &values[0], &values[1]);
}

bool RecordScanner::ScanPlainFaceHead(const char* line, long long* vertexCount, long long* flags,
                                      long long* material) const {
  const char* p = line;
  long long read[3];
  if (!(Literal(&p, "Face") && Blank(&p) && Literal(&p, "verts") && Blank(&p) &&
        PlainInteger(&p, &read[0]) && Blank(&p) && Literal(&p, "flags") && Blank(&p) &&
        PlainInteger(&p, &read[1]) && Blank(&p) && Literal(&p, "mat") && Blank(&p) &&
        PlainInteger(&p, &read[2]))) {
    return false;
  }
  *vertexCount = read[0];
  *flags = read[1];
  *material = read[2];
  return true;
}

int RecordScanner::ScanFaceHead(const char* line, long long* vertexCount, long long* flags,
                                long long* material) const {
  if (ScanPlainFaceHead(line, vertexCount, flags, material)) return 3;
  return ScanLine(line, "Face verts %lld flags %lld mat %lld", vertexCount, flags, material);
}

bool RecordScanner::ScanPlainHoleHead(const char* line, long long* vertexCount) const {
  const char* p = line;
  long long read = 0;
  if (!(Blank(&p) && Literal(&p, "Hole") && Blank(&p) && Literal(&p, "verts") && Blank(&p) &&
        PlainInteger(&p, &read))) {
    return false;
  }
  *vertexCount = read;
  return true;
}

int RecordScanner::ScanHoleHead(const char* line, long long* vertexCount) const {
  if (ScanPlainHoleHead(line, vertexCount)) return 1;
  return ScanLine(line, "\nHole verts %lld", vertexCount);
}

bool RecordScanner::ScanPlainPair(const char* text, size_t length, long long* vertex,
                                  long long* texture) const {
  // The plain pair ends at its '>', so the text after it never matters.
  const char* p = text;
  long long read[2];
  if (!(length > 0 && Literal(&p, "<") && PlainInteger(&p, &read[0]) && Literal(&p, ",") &&
        PlainInteger(&p, &read[1]) && static_cast<size_t>(p - text) < length && *p == '>')) {
    return false;
  }
  *vertex = read[0];
  *texture = read[1];
  return true;
}

int RecordScanner::ScanPair(const char* text, size_t length, long long* vertex,
                            long long* texture) const {
  if (ScanPlainPair(text, length, vertex, texture)) return 2;
  const std::string line(text, length);
  return ScanLine(line.c_str(), "<%lld,%lld>", vertex, texture);
}

const char* RecordScanner::ScanFloatsLine(const char* text, const char* last, float* values,
                                          int count) const {
  if (!periodPoint_ || (count != 2 && count != 3)) return nullptr;
  float read[3];
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && *p++ != ' ') return nullptr;
    p = UsualReal(p, last, &read[i]);
    if (p == nullptr) return nullptr;
  }
  const char* next = NextLine(p);
  if (next != nullptr) std::memcpy(values, read, sizeof(float) * static_cast<size_t>(count));
  return next;
}

const char* RecordScanner::ScanFaceHeadLine(const char* text, const char* last,
                                            long long* vertexCount, long long* flags,
                                            long long* material) const {
  const char* p = text;
  long long read[3];
  if ((p = UsualWord(p, last, "Face verts ")) == nullptr ||
      (p = UsualInteger(p, last, &read[0])) == nullptr ||
      (p = UsualWord(p, last, " flags ")) == nullptr ||
      (p = UsualInteger(p, last, &read[1])) == nullptr ||
      (p = UsualWord(p, last, " mat ")) == nullptr ||
      (p = UsualInteger(p, last, &read[2])) == nullptr) {
    return nullptr;
  }
  const char* next = NextLine(p);
  if (next == nullptr) return nullptr;
  *vertexCount = read[0];
  *flags = read[1];
  *material = read[2];
  return next;
}

const char* RecordScanner::ScanPairsLine(const char* text, const char* last, int32_t count,
                                         int32_t* pairs) const {
  const char* p = text;
  for (int32_t k = 0; k < count; ++k) {
    while (*p == ' ') ++p;
    long long vertex = 0;
    long long texture = 0;
    if (!Literal(&p, "<") || (p = UsualInteger(p, last, &vertex)) == nullptr || !Literal(&p, ",") ||
        (p = UsualInteger(p, last, &texture)) == nullptr || !Literal(&p, ">")) {
      return nullptr;
    }
    // Nine digits at most: within 32 bits.
    pairs[2 * k] = static_cast<int32_t>(vertex);
    pairs[2 * k + 1] = static_cast<int32_t>(texture);
  }
  while (*p == ' ') ++p;
  return NextLine(p);
}
