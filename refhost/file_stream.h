// A HostStream on a file. The whole file is held in memory: a read file is
// read in at Open, a written file is written out at Close, so no stream
// operation costs a system call.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "refhost/memory_stream.h"

class FileStream final : public MemoryStream {
 public:
  enum class Mode { kRead, kWrite };

  // Null, with *error saying why, when the file cannot be opened or read.
  // kWrite creates or empties the file at once.
  static std::unique_ptr<FileStream> Open(const std::string& path, Mode mode, std::string* error);
  ~FileStream() override;

  // A stream opened for reading takes no writes.
  int32_t Write(const void* buffer, int32_t count) override;

  // Writes the bytes out (kWrite), waits until the system has them on the
  // disk, and closes the file; false, with *error set, when the file could
  // not be written whole. Later calls return true.
  bool Close(std::string* error);

 private:
  FileStream(std::string path, Mode mode, std::FILE* file, std::vector<uint8_t> bytes)
      : MemoryStream(std::move(bytes)), path_(std::move(path)), mode_(mode), file_(file) {}

  std::string path_;
  Mode mode_;
  std::FILE* file_;  // open until Close in kWrite mode
};
