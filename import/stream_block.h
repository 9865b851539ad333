// The stream read ahead in large pieces into the reader's own buffer, so
// that the many small records of a mesh cost no stream call each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class HostStream;

class StreamBlock {
 public:
  // Reads from the stream's position on, never at or past end: a text line
  // that runs past it is left to the stream (kTooLong).
  StreamBlock(HostStream& stream, int64_t end);
  // Puts the stream where the reading stopped.
  ~StreamBlock();
  StreamBlock(const StreamBlock&) = delete;
  StreamBlock& operator=(const StreamBlock&) = delete;

  // The stream position of the next unread byte.
  int64_t Position() const;
  int64_t BytesLeft() const { return end_ - Position(); }

  // Binary records: makes count bytes (all before end) readable at Here();
  // false when the chunk or the stream has fewer. Then Here() holds what
  // the stream had, Held() bytes.
  bool Need(size_t count) { return (!released_ && Held() >= count) || NeedMore(count); }
  const uint8_t* Here() const { return buffer_.data() + cursor_; }
  size_t Held() const { return filled_ - cursor_; }
  void Skip(size_t count) { cursor_ += count; }

  // Text lines, ended as HostStream::ReadLine ends them ("\n" or "\r\n",
  // or the stream's end); the text excludes the line end.
  enum class Line { kRead, kNone, kTooLong };
  // kNone at the end of the stream or when the line would start at or past
  // end; kTooLong when the line does not fit in the buffer (nothing is
  // consumed: read it from the stream after Release).
  Line NextLine(const char** text, size_t* length);

  // Many lines at once: up to most whole lines from the position on, read
  // ahead in one large piece and consumed. Line i is the text from
  // *text + (*starts)[i] up to its line end, which (*starts)[i + 1] follows.
  // Returns how many; 0 when not even one whole line is held.
  size_t TakeLines(size_t most, const char** text, std::vector<uint32_t>* starts);
  // Gives back the lines taken from line on.
  void UntakeLines(const std::vector<uint32_t>& starts, size_t line);

  // The whole lines held from the position on, read ahead as TakeLines
  // reads: *text up to and including the last line feed held, its length
  // returned (0 when not one whole line is held). Nothing is consumed:
  // Skip what was read.
  size_t WholeLines(const char** text);

  // Hands the stream back positioned at Position(); reading through the
  // block starts again from wherever the stream is afterwards.
  HostStream& Release();

 private:
  // Reads more after what is held, keeping the unread bytes; false when
  // nothing more came.
  bool Refill(size_t room);
  // Need, for count bytes not all held yet.
  bool NeedMore(size_t count);

  HostStream& stream_;
  const int64_t end_;
  std::vector<uint8_t> buffer_;
  int64_t base_;  // the stream position of buffer_[0]
  size_t cursor_ = 0;
  size_t filled_ = 0;
  size_t linesEnd_ = 0;  // after the last line feed held, once WholeLines found it
  bool released_ = false;
};
