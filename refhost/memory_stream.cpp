/*
 * Presents a byte vector as a stream. Reads, writes and line reads all start at the one shared
 * position_ and move it on by what they used. A seek may leave that position beyond the end: reads
 * then yield nothing, while a write grows the vector to reach it. The 16- and 32-bit calls hand
 * the stream itself to the little-endian helpers.
 */
#include "refhost/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "refhost/little_endian.h"

int32_t MemoryStream::Read(void* buffer, int32_t count) {
  // The test for a position at or past the end must come first, or the unsigned subtraction below
  // would wrap. With 10 bytes and position 8, a request for 4 copies 2 and returns 2.
  if (count <= 0 || position_ >= bytes_.size()) return 0;
  const uint64_t left = bytes_.size() - position_;
  const auto taken = static_cast<int32_t>(std::min<uint64_t>(left, static_cast<uint64_t>(count)));
  std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(taken));
  position_ += static_cast<uint64_t>(taken);
  return taken;
}

int32_t MemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const uint64_t end = position_ + static_cast<uint64_t>(count);
  if (end > bytes_.size()) bytes_.resize(end);  // a gap left by a seek reads as zeros
  std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int MemoryStream::ReadLine(char* buffer, int32_t capacity) {
  if (capacity <= 0) return kLineNone;
  const size_t size = bytes_.size();
  if (position_ >= size) {
    buffer[0] = '\0';
    return kLineNone;
  }
  const auto room = static_cast<size_t>(capacity - 1);
  size_t at = position_;
  size_t length = 0;
  int result = kLineComplete;
  for (;;) {
    if (at == size) break;
    const uint8_t c = bytes_[at];
    if (c == '\n') {
      ++at;
      break;
    }
    // Only a CR directly followed by LF ends the line; a lone CR is kept as text.
    if (c == '\r' && at + 1 < size && bytes_[at + 1] == '\n') {
      at += 2;
      break;
    }
    // Tested after the line ends, so a line that just fits is complete: with capacity 4, "abc\n"
    // gives "abc" as complete, while "abcd\n" gives "abc" as a piece and the next call goes on at
    // "d".
    if (length == room) {
      result = kLinePiece;
      break;
    }
    buffer[length++] = static_cast<char>(c);
    ++at;
  }
  buffer[length] = '\0';
  position_ = at;
  return result;
}

int64_t MemoryStream::Seek(int64_t offset, int origin) {
  int64_t base = 0;
  if (origin == kSeekFromCurrent) {
    base = static_cast<int64_t>(position_);
  } else if (origin != kSeekFromStart) {
    return -1;
  }
  // Overflow-safe: a target below zero (or past int64) is refused.
  if (offset < 0 ? base < -offset : offset > INT64_MAX - base) return -1;
  position_ = static_cast<uint64_t>(base + offset);
  return static_cast<int64_t>(position_);
}

int64_t MemoryStream::Tell() const { return static_cast<int64_t>(position_); }

int MemoryStream::AtEnd() const { return position_ >= bytes_.size() ? 1 : 0; }

int MemoryStream::ReadInt16(int16_t* value) { return ReadLittleEndian(*this, value); }
int MemoryStream::ReadInt32(int32_t* value) { return ReadLittleEndian(*this, value); }
int MemoryStream::WriteInt16(int16_t value) { return WriteLittleEndian(*this, value); }
int MemoryStream::WriteInt32(int32_t value) { return WriteLittleEndian(*this, value); }
