#include "tools/cobtool/files/replace_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/utf8_path.h"
#include "refhost/file_stream.h"
#include "refhost/memory_stream.h"

namespace fs = std::filesystem;

namespace {

// Links followed before the path is taken for a loop.
constexpr int kMaxLinks = 40;

// The file a path names once every symbolic link on its end is followed
// (the file may not exist yet); false when the links go round.
bool FollowLinks(const std::string& path, fs::path* target) {
  fs::path at = PathOfUtf8(path);
  for (int link = 0; link < kMaxLinks; ++link) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at, error))) {
      *target = at;
      return true;
    }
    const fs::path to = fs::read_symlink(at, error);
    if (error) return false;
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return false;
}

// A name in folder that no file has, short enough for any folder that
// takes the file's own name: the final rename stays on one file system.
// When the folder cannot be looked into, the first name is as good as any:
// making the file there fails and says so.
fs::path TemporaryPathIn(const fs::path& folder) {
  std::random_device random;
  for (;;) {
    const uint64_t tag = (static_cast<uint64_t>(random()) << 32) ^ random();
    char name[32];
    std::snprintf(name, sizeof name, ".cob%016" PRIx64 ".tmp", tag);
    const fs::path candidate = folder / name;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(candidate, error)) || error) return candidate;
  }
}

void RemoveQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// The new file takes the permissions of the one it replaces, so replacing
// a private file does not open it to others. Windows files carry only a
// read-only bit, which would keep the new file from replacing anything.
void KeepPermissions(const fs::path& from, const fs::path& to) {
#if !defined(_WIN32)
  std::error_code error;
  const fs::file_status status = fs::status(from, error);
  if (error || !fs::is_regular_file(status)) return;
  fs::permissions(to, status.permissions(), error);
#else
  (void)from;
  (void)to;
#endif
}

// Puts bytes on a stream in pieces its 32-bit counts can carry.
bool WriteBytes(HostStream& stream, const std::vector<uint8_t>& bytes) {
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    const auto count = static_cast<int32_t>(std::min(kPiece, bytes.size() - at));
    if (stream.Write(bytes.data() + at, count) != count) return false;
  }
  return true;
}

// ": Permission denied", the system's reason a stream's failure ends in
// ("PATH: cannot open: Permission denied").
std::string SystemReason(const std::string& failure) {
  const size_t at = failure.rfind(": ");
  return at == std::string::npos ? std::string() : failure.substr(at);
}

// Runs fill on a new file at temporary (opened as mode says), closed with
// its bytes on the disk.
bool WriteNewFile(const fs::path& temporary, FileStream::Mode mode, const fs::path& shownPath,
                  const StreamWriter& fill, std::string* error) {
  std::string openError;
  std::unique_ptr<FileStream> stream = FileStream::Open(temporary.string(), mode, &openError);
  if (!stream) {
    *error =
        shownPath.string() + ": no new file can be made in its folder" + SystemReason(openError);
    return false;
  }
  const bool written = fill(*stream, error);
  std::string closeError;
  const bool closed = stream->Close(&closeError);
  if (written && !closed) {
    *error = shownPath.string() + ": the new file could not be written whole" +
             SystemReason(closeError);
  }
  // A file this run made is its own to take away again.
  if (!(written && closed) && mode == FileStream::Mode::kCreateNew) RemoveQuietly(temporary);
  return written && closed;
}

// Runs beforePlacing, then renames the whole new file at temporary over
// target; on failure the new file is gone.
bool PlaceOver(const fs::path& temporary, const fs::path& target, const std::string& shownPath,
               const PlacingStep& beforePlacing, std::string* error) {
  if (beforePlacing && !beforePlacing(error)) {
    RemoveQuietly(temporary);
    return false;
  }
  std::error_code renameError;
  fs::rename(temporary, target, renameError);
  if (!renameError) return true;
  RemoveQuietly(temporary);
  *error = shownPath + ": cannot be replaced by the new file: " + renameError.message();
  return false;
}

#if defined(O_TMPFILE)
// Where the system has unnamed files: the new file has no name until it is
// whole, so a killed run leaves nothing behind. It is written through its
// descriptor's name in /proc, then linked in under a temporary name and
// renamed over the target. False, with *available false, when the folder
// takes no unnamed file (then a named temporary file serves).
bool ReplaceThroughUnnamedFile(const fs::path& target, const std::string& shownPath,
                               const StreamWriter& write, const PlacingStep& beforePlacing,
                               bool* available, std::string* error) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const int descriptor = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  *available = descriptor >= 0;
  if (!*available) return false;
  const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
  // The descriptor's own file: it is there already, and no link of the folder's.
  const bool written = WriteNewFile(name, FileStream::Mode::kWrite, shownPath, write, error);
  KeepPermissions(target, name);
  const fs::path temporary = TemporaryPathIn(folder);
  const bool linked = written && linkat(AT_FDCWD, name.c_str(), AT_FDCWD, temporary.c_str(),
                                        AT_SYMLINK_FOLLOW) == 0;
  const std::error_code linkError(linked ? 0 : errno, std::generic_category());
  close(descriptor);
  if (!written) return false;
  if (!linked) {
    *error = shownPath + ": cannot be replaced by the new file: " + linkError.message();
    return false;
  }
  return PlaceOver(temporary, target, shownPath, beforePlacing, error);
}
#endif

bool ReplaceThroughNamedFile(const fs::path& target, const std::string& shownPath,
                             const std::vector<uint8_t>& bytes, const PlacingStep& beforePlacing,
                             std::string* error) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const fs::path temporary = TemporaryPathIn(folder);
  const StreamWriter putBytes = [&](HostStream& stream, std::string* failure) {
    if (WriteBytes(stream, bytes)) return true;
    *failure = shownPath + ": the new file could not be written whole";
    return false;
  };
  // Made by this run alone: a name taken meanwhile, a link's too, fails.
  if (!WriteNewFile(temporary, FileStream::Mode::kCreateNew, shownPath, putBytes, error)) {
    return false;
  }
  KeepPermissions(target, temporary);
  return PlaceOver(temporary, target, shownPath, beforePlacing, error);
}

}  // namespace

bool ReplaceFile(const std::string& path, const StreamWriter& write, std::string* error,
                 const PlacingStep& beforePlacing) {
  fs::path target;
  if (!FollowLinks(path, &target)) {
    *error = path + ": its symbolic links go round or cannot be read";
    return false;
  }
  std::error_code statusError;
  const fs::file_status status = fs::status(target, statusError);
  if (fs::is_character_file(status) || fs::is_block_file(status) || fs::is_fifo(status) ||
      fs::is_socket(status)) {
    *error = path + ": is a device or pipe, not a file (- writes to standard output)";
    return false;
  }
  if (fs::is_directory(status)) {
    *error = path + ": is a folder, not a file";
    return false;
  }
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    *error = path + ": cannot be replaced by the new file";
    return false;
  }
#if defined(O_TMPFILE)
  // An unnamed file takes the work as it goes: a killed run leaves no name.
  bool unnamedFiles = false;
  if (ReplaceThroughUnnamedFile(target, path, write, beforePlacing, &unnamedFiles, error)) {
    return true;
  }
  if (unnamedFiles) return false;
#endif
  // Where the new file needs a name, the work is done in memory before any
  // file is made, so a run killed while it works leaves nothing behind.
  MemoryStream written;
  if (!write(written, error)) return false;
  return ReplaceThroughNamedFile(target, path, written.bytes(), beforePlacing, error);
}

bool WriteToText(const StreamWriter& write, std::string* bytes, std::string* error) {
  MemoryStream stream;
  if (!write(stream, error)) return false;
  bytes->append(stream.bytes().begin(), stream.bytes().end());
  return true;
}
