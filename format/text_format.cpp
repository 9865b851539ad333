// LineFormatter: the printf directives of the file's format strings written
// without the C library where std::to_chars is defined to give printf's text
// (%d %ld %hd, %f and %g with their default precision of six, %s); anything
// else goes to the C library, directive by directive. Infinities and NaNs
// are written as glibc writes them, a NaN with its sign, in both builds.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "format/text.h"

namespace {

// printf's %f or %g with six digits. LLVM's standard library (the
// browser's build) has no such to_chars: the C library writes them there.
#if defined(_LIBCPP_VERSION)
std::to_chars_result SixDigits(char* out, char*, double, std::chars_format) {
  return {out, std::errc::not_supported};
}
#else
std::to_chars_result SixDigits(char* out, char* last, double value, std::chars_format format) {
  return std::to_chars(out, last, value, format, 6);
}
#endif

// What glibc writes: a NaN keeps its sign ("-nan"), which not every C
// library shows, so both builds spell it so themselves.
const char* NonFiniteText(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  return value < 0 ? "-inf" : "inf";
}

}  // namespace

const char* LineFormatter::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list retry;
  va_copy(retry, args);
  if (!FormatPlain(format, args)) FormatWithLibrary(format, retry);
  va_end(retry);
  va_end(args);
  return text_;
}

bool LineFormatter::FormatPlain(const char* format, va_list args) {
  char* out = small_;
  // One byte stays free for the terminator.
  char* const last = small_ + sizeof small_ - 1;
  bool checkedPoint = false;
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') {
      if (out == last) return false;
      *out++ = *f;
      continue;
    }
    ++f;
    char size = 0;
    if (*f == 'h' || *f == 'l') size = *f++;
    std::to_chars_result written{};
    switch (*f) {
      case 'd':
        if (size == 'l') {
          written = std::to_chars(out, last, va_arg(args, long));
        } else if (size == 'h') {
          written = std::to_chars(out, last, static_cast<short>(va_arg(args, int)));
        } else {
          written = std::to_chars(out, last, va_arg(args, int));
        }
        break;
      case 'f':
      case 'g': {
        if (size != 0) return false;
        const double value = va_arg(args, double);
        if (!std::isfinite(value)) {
          const char* text = NonFiniteText(value);
          const size_t length = std::strlen(text);
          if (length > static_cast<size_t>(last - out)) return false;
          written.ptr = std::copy(text, text + length, out);
          break;
        }
        if (!checkedPoint && !DecimalPointIsPeriod()) return false;
        checkedPoint = true;
        written = SixDigits(out, last, value,
                            *f == 'f' ? std::chars_format::fixed : std::chars_format::general);
        break;
      }
      case 's': {
        if (size != 0) return false;
        const char* text = va_arg(args, const char*);
        if (text == nullptr) return false;
        const size_t length = std::strlen(text);
        if (length > static_cast<size_t>(last - out)) return false;
        std::memcpy(out, text, length);
        written.ptr = out + length;
        break;
      }
      default:
        return false;
    }
    if (written.ec != std::errc()) return false;
    out = written.ptr;
  }
  *out = '\0';
  text_ = small_;
  length_ = static_cast<size_t>(out - small_);
  return true;
}

// Each directive on its own through the C library, so that a NaN can be
// spelled as the fast path spells it whatever the library's own spelling.
void LineFormatter::FormatWithLibrary(const char* format, va_list args) {
  large_.clear();
  for (const char* f = format; *f != '\0';) {
    if (*f != '%' || f[1] == '%') {
      large_.push_back(*f);
      f += *f == '%' ? 2 : 1;
      continue;
    }
    const char* directive = f++;
    while (*f != '\0' && std::strchr("-+ #0", *f) != nullptr) ++f;
    while (*f >= '0' && *f <= '9') ++f;
    if (*f == '.') ++f;
    while (*f >= '0' && *f <= '9') ++f;
    int longs = 0;
    for (; *f == 'l'; ++f) ++longs;
    if (*f == 'h') ++f;
    const char conversion = *f != '\0' ? *f++ : '\0';
    const std::string directiveText(directive, f);
    switch (conversion) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
        if (longs >= 2) {
          AppendFormatted(directiveText, va_arg(args, long long));
        } else if (longs == 1) {
          AppendFormatted(directiveText, va_arg(args, long));
        } else {
          AppendFormatted(directiveText, va_arg(args, int));
        }
        break;
      case 'e':
      case 'f':
      case 'g': {
        const double value = va_arg(args, double);
        if (std::isnan(value)) {
          large_ += NonFiniteText(value);
        } else {
          AppendFormatted(directiveText, value);
        }
        break;
      }
      case 's':
        AppendFormatted(directiveText, va_arg(args, const char*));
        break;
      case 'c':
        AppendFormatted(directiveText, va_arg(args, int));
        break;
      default:
        large_ += directiveText;  // no directive of the file's formats
    }
  }
  text_ = large_.data();
  length_ = large_.size();
}

template <typename Value>
void LineFormatter::AppendFormatted(const std::string& directiveText, Value value) {
  char piece[64];
  const int needed = std::snprintf(piece, sizeof piece, directiveText.c_str(), value);
  if (needed < 0) return;
  if (static_cast<size_t>(needed) < sizeof piece) {
    large_.append(piece, static_cast<size_t>(needed));
    return;
  }
  const size_t at = large_.size();
  large_.resize(at + static_cast<size_t>(needed) + 1);
  std::snprintf(large_.data() + at, static_cast<size_t>(needed) + 1, directiveText.c_str(), value);
  large_.resize(at + static_cast<size_t>(needed));
}

namespace {

// printf's "%f" of a float below 2^43 in magnitude, without the C library:
// the float is m * 2^e exactly, so m * 10^6 * 2^e, rounded half to even as
// the C library rounds, is the number's six decimals. False for any other.
bool FormatFixedFloat(char** out, char* last, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const uint32_t biased = (bits >> 23) & 0xFF;
  const uint64_t mantissa = (bits & 0x7FFFFF) | (biased != 0 ? 0x800000 : 0);
  const int exponent = (biased != 0 ? static_cast<int>(biased) : 1) - 150;
  if (biased == 0xFF || exponent > 19) return false;
  const uint64_t scaled = mantissa * 1000000;  // below 2^44
  uint64_t units = 0;                          // the value in millionths
  if (exponent >= 0) {
    units = scaled << exponent;
  } else if (exponent > -64) {
    const int shift = -exponent;
    units = scaled >> shift;
    const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (units & 1) != 0)) ++units;
  }
  char* p = *out;
  if (bits >> 31) *p++ = '-';
  p = std::to_chars(p, last, units / 1000000).ptr;
  *p++ = '.';
  uint64_t fraction = units % 1000000;
  for (int i = 5; i >= 0; --i, fraction /= 10) p[i] = static_cast<char>('0' + fraction % 10);
  *out = p + 6;
  return true;
}

}  // namespace

RecordFormatter::RecordFormatter() : periodPoint_(DecimalPointIsPeriod()) {}

char* RecordFormatter::FormatFloats(char* out, const float* values, int count) const {
  char* const last = out + kRecordCapacity - 1;
  char* p = out;
  bool plain = periodPoint_;
  for (int i = 0; plain && i < count; ++i) {
    if (i > 0) *p++ = ' ';
    if (FormatFixedFloat(&p, last, values[i])) continue;
    const double value = values[i];
    if (!std::isfinite(value)) {
      const char* text = NonFiniteText(value);
      const size_t length = std::strlen(text);
      std::memcpy(p, text, length);
      p += length;
      continue;
    }
    const std::to_chars_result written = SixDigits(p, last, value, std::chars_format::fixed);
    plain = written.ec == std::errc();
    p = written.ptr;
  }
  if (plain) return p;
  // Every float's text fits: at most 39 digits before the point.
  const int written =
      count == 3 ? std::snprintf(out, kRecordCapacity, "%f %f %f", double{values[0]},
                                 double{values[1]}, double{values[2]})
                 : std::snprintf(out, kRecordCapacity, "%f %f", double{values[0]}, double{values[1]});
  return out + std::max(written, 0);
}

char* RecordFormatter::FormatFaceHead(char* out, int vertexCount, int flags, short material) {
  char* const last = out + kRecordCapacity;
  char* p = out;
  auto literal = [&p](const char* text) {
    const size_t length = std::strlen(text);
    std::memcpy(p, text, length);
    p += length;
  };
  literal("Face verts ");
  p = std::to_chars(p, last, vertexCount).ptr;
  literal(" flags ");
  p = std::to_chars(p, last, flags).ptr;
  literal(" mat ");
  return std::to_chars(p, last, material).ptr;
}

char* RecordFormatter::FormatPair(char* out, long vertex, long texture) {
  char* const last = out + kRecordCapacity;
  char* p = out;
  *p++ = '<';
  p = std::to_chars(p, last, vertex).ptr;
  *p++ = ',';
  p = std::to_chars(p, last, texture).ptr;
  *p++ = '>';
  return p;
}
