#include "refhost/file_stream.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
std::string Failure(const std::string& path, const char* what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

// Asks the system to put the file's bytes on the disk before we call them
// written, so a file renamed into place afterwards survives a crash whole.
bool FlushToDisk(std::FILE* file) {
#if defined(_WIN32)
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}
}  // namespace

std::unique_ptr<FileStream> FileStream::Open(const std::string& path, Mode mode,
                                             std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), mode == Mode::kRead ? "rb" : "wb");
  if (file == nullptr) {
    *error = Failure(path, "cannot open");
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  if (mode == Mode::kRead) {
    uint8_t block[1 << 16];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
      bytes.insert(bytes.end(), block, block + got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    file = nullptr;
    if (failed) {
      *error = Failure(path, "cannot read");
      return nullptr;
    }
  }
  return std::unique_ptr<FileStream>(new FileStream(path, mode, file, std::move(bytes)));
}

FileStream::~FileStream() {
  std::string ignored;
  Close(&ignored);
}

int32_t FileStream::Write(const void* buffer, int32_t count) {
  if (mode_ == Mode::kRead) return 0;
  return MemoryStream::Write(buffer, count);
}

bool FileStream::Close(std::string* error) {
  if (file_ == nullptr) return true;
  const std::vector<uint8_t>& data = bytes();
  bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), file_) == data.size();
  written = std::fflush(file_) == 0 && FlushToDisk(file_) && written;
  if (!written) *error = Failure(path_, "cannot write");
  if (std::fclose(file_) != 0 && written) {
    *error = Failure(path_, "cannot write");
    written = false;
  }
  file_ = nullptr;
  return written;
}
