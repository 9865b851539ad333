#include "tools/cobtool/replace_file.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "refhost/file_stream.h"

namespace {

// A name beside path that no file has: the same folder, so the final
// rename never crosses file systems. When the folder cannot be looked
// into, the first name is as good as any: making the file there fails and
// says so.
std::string TemporaryPathBeside(const std::string& path) {
  std::random_device random;
  for (;;) {
    const uint64_t tag = (static_cast<uint64_t>(random()) << 32) ^ random();
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%016" PRIx64 ".tmp", tag);
    const std::string candidate = path + suffix;
    std::error_code error;
    if (!std::filesystem::exists(candidate, error) || error) return candidate;
  }
}

void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// The new file takes the permissions of the one it replaces, so replacing
// a private file does not open it to others. Windows files carry only a
// read-only bit, which would keep the new file from replacing anything.
void KeepPermissions(const std::string& from, const std::string& to) {
#if !defined(_WIN32)
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(from, error);
  if (error || !std::filesystem::is_regular_file(status)) return;
  std::filesystem::permissions(to, status.permissions(), error);
#else
  (void)from;
  (void)to;
#endif
}

}  // namespace

bool ReplaceFile(const std::string& path, const StreamWriter& write, std::string* error) {
  const std::string temporary = TemporaryPathBeside(path);
  std::string openError;
  std::unique_ptr<FileStream> stream =
      FileStream::Open(temporary, FileStream::Mode::kWrite, &openError);
  if (!stream) {
    // Said without the random name, so the same failure reads the same.
    *error = path + ": no new file can be made in its folder";
    return false;
  }
  const bool written = write(*stream, error);
  std::string closeError;
  const bool closed = stream->Close(&closeError);
  stream.reset();
  if (!written || !closed) {
    if (written) *error = path + ": the new file could not be written whole";
    RemoveQuietly(temporary);
    return false;
  }
  KeepPermissions(path, temporary);
  std::error_code renameError;
  std::filesystem::rename(temporary, path, renameError);
  if (renameError) {
    RemoveQuietly(temporary);
    *error = path + ": cannot be replaced by the new file";
    return false;
  }
  return true;
}
