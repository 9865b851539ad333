/*
 * Shared helpers for reading, comparing, narrowing and writing the text form's lines and numbers.
 * The line readers rest on one rule: a result of kLinePiece means that more of the same line
 * follows, so they keep reading until the line is finished.
 */
#include "format/text.h"

#include <cctype>
#include <clocale>
#include <cstring>

#include "host/stream.h"

bool DecimalPointIsPeriod() {
  const char* point = std::localeconv()->decimal_point;
  return point[0] == '.' && point[1] == '\0';
}

const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
  // When text is the shorter one, its terminating zero differs from the prefix character and ends
  // the loop, so nothing past it is read. The casts matter because tolower is undefined for
  // negative char values.
  for (; *prefix; ++text, ++prefix) {
    if (std::tolower(static_cast<unsigned char>(*text)) !=
        std::tolower(static_cast<unsigned char>(*prefix))) {
      return false;
    }
  }
  return true;
}

bool EqualsNoCase(const char* a, const char* b) {
  return StartsWithNoCase(a, b) && std::strlen(a) == std::strlen(b);
}

bool ReadWholeLine(HostStream& stream, std::string* line) {
  line->clear();
  char piece[kLinePieceSize];
  int result = stream.ReadLine(piece, sizeof piece);
  if (result == kLineNone) return false;
  line->append(piece);
  while (result == kLinePiece) {
    result = stream.ReadLine(piece, sizeof piece);
    // The stream ended after a partial piece; what was gathered still counts as a line.
    if (result == kLineNone) break;
    line->append(piece);
  }
  return true;
}

bool ReadLineDroppingRest(HostStream& stream, char* line, int32_t capacity) {
  const int result = stream.ReadLine(line, capacity);
  if (result == kLineNone) return false;
  if (result == kLinePiece) SkipRestOfLine(stream);
  return true;
}

void SkipRestOfLine(HostStream& stream) {
  char piece[kLinePieceSize];
  while (stream.ReadLine(piece, sizeof piece) == kLinePiece) {
  }
}

int32_t ReadCount(HostStream& stream, bool ascii, const char* format) {
  if (!ascii) {
    int32_t count = 0;
    stream.ReadInt32(&count);
    return count;
  }
  char line[256];
  if (stream.ReadLine(line, sizeof line) == kLineNone) return 0;
  long long count = 0;
  if (ScanLine(line, format, &count) != 1) return 0;
  if (count < INT32_MIN || count > INT32_MAX) return -1;
  return static_cast<int32_t>(count);
}

int32_t LowBits32(long long value) {
  // Going through unsigned types keeps the value modulo 2^32, so 4294967295 becomes -1.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

int16_t LowBits16(long long value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long long>(value)));
}

uint16_t SixteenBitCount(long long value) {
  if (value < INT16_MIN || value > UINT16_MAX) return 0;
  // A count printed as -32768 comes back as 32768, and -1 as 65535.
  return static_cast<uint16_t>(static_cast<unsigned long long>(value));
}

void WriteLine(HostStream& stream, const char* text, size_t length) {
  if (length > 0) stream.Write(text, static_cast<int32_t>(length));
  const char terminator = '\n';
  stream.Write(&terminator, 1);
}

void WriteLine(HostStream& stream, const char* text) {
  // A null text writes an empty line.
  WriteLine(stream, text, text ? std::strlen(text) : 0);
}
