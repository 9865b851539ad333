// An unnamed temporary file (the system's tmpfile(), which Linux makes
// with O_TMPFILE) that a writer's large bytes wait in until the file they
// go into is written, so that they need not be held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

class SpillFile {
 public:
  // Null where the system gives no temporary file.
  static std::unique_ptr<SpillFile> Open();
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Puts the bytes at offset at; false when the file did not take them all.
  bool WriteAt(int64_t at, const void* data, size_t size);
  // Reads size bytes from offset at; false when the file did not give them all.
  bool ReadAt(int64_t at, void* into, size_t size);

 private:
  explicit SpillFile(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};
