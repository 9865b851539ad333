// A HostStream on a file, read or written through one buffer of fixed size,
// so that a file of any size, or an endless input such as a device or a
// pipe, costs the same memory. A read or write within the buffer costs no
// system call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/stream.h"

class FileStream final : public HostStream {
 public:
  // kCreateNew writes as kWrite does, to a file it makes where no entry
  // had the name (refhost/new_file.h).
  enum class Mode { kRead, kWrite, kCreateNew };
  static constexpr size_t kBufferSize = size_t{1} << 18;

  // Null, with *error saying why, when the file cannot be opened (or an
  // input that cannot seek cannot be given a temporary copy). kWrite
  // creates or empties the file at once.
  static std::unique_ptr<FileStream> Open(const std::string& path, Mode mode, std::string* error);
  // Opens for reading only a regular file: a FIFO or device put in its
  // place is refused at once (its open does not wait for a writer).
  static std::unique_ptr<FileStream> OpenRegular(const std::string& path, std::string* error);
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // A stream opened for writing gives no bytes; one opened for reading
  // takes none. An input that cannot seek (a pipe, a device) is copied, as
  // far as it is read, into a temporary file, so that it seeks as a file
  // does in the same memory. A read error reads as the end.
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int ReadLine(char* buffer, int32_t capacity) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() const override;
  int AtEnd() const override;
  int ReadInt16(int16_t* value) override;
  int ReadInt32(int32_t* value) override;
  int WriteInt16(int16_t value) override;
  int WriteInt32(int32_t value) override;

  // Writes out what is buffered (kWrite), waits until the system has the
  // bytes on the disk, and closes the file; false, with *error set, when the
  // file could not be read or written whole. Later calls return true.
  bool Close(std::string* error);

 private:
  FileStream(std::string path, Mode mode, std::FILE* file, std::FILE* spool);

  // The bytes buffered from the position on, after making at least want of
  // them buffered where the file has them; 0 at the end.
  size_t Ahead(size_t want) const;
  const uint8_t* Here() const { return buffer_.data() + (position_ - start_); }
  bool Buffered(int64_t at) const { return at >= start_ && at < start_ + length(); }
  int64_t length() const { return static_cast<int64_t>(length_); }
  void FillAt(int64_t at) const;
  // Up to count bytes from position at into into; how many there were.
  size_t ReadAt(int64_t at, uint8_t* into, size_t count) const;
  void SpoolTo(int64_t at) const;
  size_t ReadFile(uint8_t* into, size_t count) const;
  // Nothing can be read at or past at.
  void NoteEnd(int64_t at) const;
  bool SeekFile(int64_t at) const;
  void WriteOut();
  void WriteFile(const void* bytes, size_t count, int64_t at);

  std::string path_;
  Mode mode_;
  std::FILE* file_;
  std::FILE* spool_;  // the copy of an input that cannot seek
  mutable int64_t spooled_ = 0;
  mutable bool inputEnded_ = false;
  // The buffer holds the file's bytes from start_ on: read ahead, or
  // written and not yet handed to the system.
  mutable std::vector<uint8_t> buffer_;
  mutable int64_t start_ = 0;
  mutable size_t length_ = 0;
  mutable int64_t filePosition_ = 0;  // where the system's position is
  mutable int64_t end_ = -1;          // the input's end, once a read found it
  mutable bool failed_ = false;
  int64_t position_ = 0;
  int64_t written_ = 0;  // the written file's length
};
