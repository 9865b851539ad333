#include "format/text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "host/stream.h"

int ScanLine(const char* line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int assigned = std::vsscanf(line, format, args);
  va_end(args);
  return assigned < 0 ? 0 : assigned;
}

const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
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

const char* LineFormatter::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list retry;
  va_copy(retry, args);
  const int needed = std::vsnprintf(small_, sizeof small_, format, args);
  va_end(args);
  if (needed < 0) {
    small_[0] = '\0';
    text_ = small_;
    length_ = 0;
  } else if (static_cast<size_t>(needed) < sizeof small_) {
    text_ = small_;
    length_ = static_cast<size_t>(needed);
  } else {
    large_.resize(static_cast<size_t>(needed));
    std::vsnprintf(large_.data(), large_.size() + 1, format, retry);
    text_ = large_.data();
    length_ = large_.size();
  }
  va_end(retry);
  return text_;
}

bool ReadWholeLine(HostStream& stream, std::string* line) {
  line->clear();
  char piece[kLinePieceSize];
  int result = stream.ReadLine(piece, sizeof piece);
  if (result == kLineNone) return false;
  line->append(piece);
  while (result == kLinePiece) {
    result = stream.ReadLine(piece, sizeof piece);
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
  long count = 0;
  if (ScanLine(line, format, &count) != 1) return 0;
  return static_cast<int32_t>(count);
}

void WriteLine(HostStream& stream, const char* text, size_t length) {
  if (length > 0) stream.Write(text, static_cast<int32_t>(length));
  const char terminator = '\n';
  stream.Write(&terminator, 1);
}

void WriteLine(HostStream& stream, const char* text) {
  WriteLine(stream, text, text ? std::strlen(text) : 0);
}
