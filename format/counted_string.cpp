/*
 * Reads and writes length-prefixed strings, keeping the stream in step with the stated length even
 * when the buffer is smaller.
 */
#include "format/counted_string.h"

#include <cstdint>
#include <cstring>

#include "host/stream.h"

size_t ReadCountedString(HostStream& stream, char* buffer, size_t capacity) {
  int16_t rawLength = 0;
  stream.ReadInt16(&rawLength);
  const size_t length = static_cast<uint16_t>(rawLength);
  // One byte is kept for the terminator, so capacity must be at least 1. With capacity 4 and
  // length 10, 3 characters are kept and 7 skipped.
  const size_t kept = length < capacity ? length : capacity - 1;
  const int32_t got = kept > 0 ? stream.Read(buffer, static_cast<int32_t>(kept)) : 0;
  const size_t stored = got > 0 ? static_cast<size_t>(got) : 0;
  buffer[stored] = '\0';
  if (length > kept) {
    stream.Seek(static_cast<int64_t>(length - kept), kSeekFromCurrent);
  }
  return stored;
}

void WriteCountedString(HostStream& stream, const char* text) {
  size_t length = text ? std::strlen(text) : 0;
  if (length > UINT16_MAX) length = UINT16_MAX;
  stream.WriteInt16(static_cast<int16_t>(static_cast<uint16_t>(length)));
  if (length > 0) stream.Write(text, static_cast<int32_t>(length));
}
