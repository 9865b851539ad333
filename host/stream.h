// The open file the host hands to one import or export.
#pragma once

#include <cstdint>

enum StreamOrigin : int {
  kSeekFromStart = 0,
  kSeekFromCurrent = 1,
};

enum LineReadResult : int {
  kLineNone = 0,
  kLineComplete = 1,
  kLinePiece = 2,
};

class HostStream {
 public:
  // Reads up to count bytes; returns how many were read.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Writes count bytes; returns how many were written.
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  // Reads like fgets with the line end removed: at most capacity - 1
  // characters and a terminating zero; a longer line is delivered in pieces
  // on the next calls. "\n" and "\r\n" end a line and are consumed, never
  // delivered. Returns 0 when nothing could be read (end of stream),
  // kLineComplete when the line's end was reached (or the stream ended after
  // the text), kLinePiece when the line goes on in the next call.
  virtual int ReadLine(char* buffer, int32_t capacity) = 0;
  // Moves to offset counted from origin; returns the new position, or -1
  // for a position before the start (the position is then unchanged). A
  // position past the end is taken: reads there return nothing and AtEnd
  // reports it; a write there extends the stream.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() const = 0;
  // Non-zero when no byte is left to read.
  virtual int AtEnd() const = 0;
  // Little-endian integers. The reads return 0 and store 0 on a short read.
  virtual int ReadInt16(int16_t* value) = 0;
  virtual int ReadInt32(int32_t* value) = 0;
  virtual int WriteInt16(int16_t value) = 0;
  virtual int WriteInt32(int32_t value) = 0;

 protected:
  ~HostStream() = default;
};
