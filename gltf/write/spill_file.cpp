#include "gltf/write/spill_file.h"

#include "common/file_seek.h"

std::unique_ptr<SpillFile> SpillFile::Open() {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  return std::unique_ptr<SpillFile>(new SpillFile(file));
}

SpillFile::~SpillFile() { std::fclose(file_); }

// A seek comes between every write and read, as a C stream asks.
bool SpillFile::WriteAt(int64_t at, const void* data, size_t size) {
  return SeekTo(file_, at) && std::fwrite(data, 1, size, file_) == size;
}

bool SpillFile::ReadAt(int64_t at, void* into, size_t size) {
  return SeekTo(file_, at) && std::fread(into, 1, size, file_) == size;
}
