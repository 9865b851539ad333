/*
 * Finds a named file below a folder, checks what was opened and returns its bytes.
 * ReadFileInFolder screens the name with AsInside, opens it once as an OpenedFile, then asks that
 * object whether it is a regular file, whether it lies inside the folder and how large it is.
 * These questions and the reading go to the open handle or descriptor, so a name replaced on disk
 * meanwhile does not change which file they concern. OpenedFile has a Windows form and a POSIX
 * form with the same methods, which lets ReadFileInFolder serve both.
 */
#include "gltf/read/folder_file.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

#include "common/utf8_path.h"

namespace {

namespace fs = std::filesystem;

// One read asks for at most 1 MiB, which also keeps the count within the DWORD that ReadFile
// takes.
constexpr size_t kReadPiece = size_t{1} << 20;

// The name as a path inside the folder; empty when its text leaves it (an
// absolute path, a drive, a scheme, a backslash or a ".." step).
fs::path AsInside(const std::string& name) {
  const fs::path relative = PathOfUtf8(name);
  if (name.empty() || relative.is_absolute() || relative.has_root_name() ||
      name.find(':') != std::string::npos || name.find('\\') != std::string::npos) {
    return {};
  }
  for (const fs::path& step : relative) {
    // Steps are compared whole, so "a..b" passes, while "a/../b" is refused even though it would
    // end inside the folder.
    if (step == "..") return {};
  }
  return relative;
}

// Whether place lies below folder, both real places from the system;
// same compares two texts of one length.
template <typename Text, typename Same>
bool Below(const Text& place, Text folder, typename Text::value_type separator, Same same) {
  if (folder.empty()) return false;
  // The closing separator makes the prefix end at a whole name: without it, /data/ab/x would count
  // as below /data/a. A root that already ends in one gets no second.
  if (folder.back() != separator) folder.push_back(separator);
  // The length test keeps the folder itself from counting as below itself.
  return place.size() > folder.size() && same(place.substr(0, folder.size()), folder);
}

#if defined(_WIN32)

struct HandleCloser {
  void operator()(void* handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle OpenForReading(const fs::path& path, DWORD flags) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr);
  // A failed CreateFileW returns INVALID_HANDLE_VALUE, which is not null. It is turned into null
  // so that the unique_ptr is empty and opened() can test for it.
  return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::wstring FinalPath(void* handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(),
                                                   static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    // On success the length leaves out the closing zero and is below the buffer's size. A buffer
    // that is too small gets the size it needs instead, so the loop grows it and asks again.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

std::string Utf8(const std::wstring& text) {
  // The first call only measures and the second fills. When measuring fails, the text comes back
  // empty.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                      nullptr, nullptr);
  return out;
}

// Windows' names ignore letter case.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

class OpenedFile {
 public:
  explicit OpenedFile(const fs::path& path) : handle_(OpenForReading(path, FILE_ATTRIBUTE_NORMAL)) {}
  bool opened() const { return handle_ != nullptr; }
  bool Regular() const {
    BY_HANDLE_FILE_INFORMATION info;
    // The handle's type rules out pipes and consoles, the attribute directories.
    return GetFileType(handle_.get()) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(handle_.get(), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  bool Inside(const fs::path& folder, std::string* place) const {
    // CreateFileW opens a directory only with this flag.
    const Handle opened = OpenForReading(folder, FILE_FLAG_BACKUP_SEMANTICS);
    const std::wstring folderPlace = opened ? FinalPath(opened.get()) : std::wstring();
    const std::wstring filePlace = FinalPath(handle_.get());
    *place = Utf8(filePlace);
    // FinalPath gives an empty text on failure, and Below answers false for an empty folder or
    // file place, so a place that cannot be learned counts as outside.
    return Below(filePlace, folderPlace, L'\\', SameName);
  }
  bool Size(uint64_t* size) const {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(handle_.get(), &value)) return false;
    *size = static_cast<uint64_t>(value.QuadPart);
    return true;
  }
  // Bytes read into buffer, 0 at the end, -1 on a failure.
  int64_t Read(unsigned char* buffer, size_t count) const {
    DWORD read = 0;
    if (!ReadFile(handle_.get(), buffer, static_cast<DWORD>(count), &read, nullptr)) return -1;
    return read;
  }

 private:
  Handle handle_;
};

#else

class OpenedFile {
 public:
  // Without blocking: a pipe or a device named by the file opens at once
  // and is refused below.
  explicit OpenedFile(const fs::path& path)
      : descriptor_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
  ~OpenedFile() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  // The object owns its descriptor; a copy would close the same one twice.
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  bool opened() const { return descriptor_ >= 0; }
  bool Regular() const {
    struct stat status;
    // open has already followed any link, so the status is that of the file it led to.
    return fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
  }
  bool Inside(const fs::path& folder, std::string* place) const {
    char folderPlace[PATH_MAX];
    // The folder's own links are resolved too. Compared as it was given, a folder reached through
    // a link would not match the real place of its files.
    if (realpath(folder.c_str(), folderPlace) == nullptr) return false;
    // The system's name for what the descriptor opened.
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor_);
    char filePlace[PATH_MAX];
    // readlink writes no closing zero, so the text is taken by its length.
    const ssize_t length = readlink(link.c_str(), filePlace, sizeof filePlace - 1);
    if (length <= 0) return false;
    place->assign(filePlace, static_cast<size_t>(length));
    return Below(*place, std::string(folderPlace), '/',
                 [](const std::string& a, const std::string& b) { return a == b; });
  }
  bool Size(uint64_t* size) const {
    struct stat status;
    if (fstat(descriptor_, &status) != 0) return false;
    *size = static_cast<uint64_t>(status.st_size);
    return true;
  }
  int64_t Read(unsigned char* buffer, size_t count) const {
    // read gives the same results as the Windows form: a count, 0 at the end, -1 on a failure.
    return read(descriptor_, buffer, count);
  }

 private:
  int descriptor_;
};

#endif

}  // namespace

FolderFileRead ReadFileInFolder(const std::string& folder, const std::string& name,
                                uint64_t limit, bool exactSize,
                                const std::set<std::string>* known) {
  FolderFileRead result;
  const fs::path relative = AsInside(name);
  if (relative.empty()) {
    result.absent = true;
    result.error = name + " is not a file beside the glTF file";
    return result;
  }
  // An empty folder stands for the current one, since neither realpath nor CreateFileW accepts an
  // empty path.
  const fs::path folderPath = PathOfUtf8(folder.empty() ? "." : folder);
  OpenedFile file(folderPath / relative);
  if (!file.opened()) {
    result.absent = true;
    result.error = name + " is not a file beside the glTF file";
    return result;
  }
  // From here on absent stays false: the name did open something, and only the checks turn it
  // down.
  if (!file.Regular()) {
    result.error = name + " is not a regular file";
    return result;
  }
  if (!file.Inside(folderPath, &result.place)) {
    result.error = name + " lies outside the glTF file's folder (through a link)";
    return result;
  }
  // This test needs the place that Inside has just filled in. It comes before the size is asked
  // for, so limit is not applied to a known file.
  if (known != nullptr && known->count(result.place) != 0) {
    result.read = true;
    return result;
  }
  uint64_t size = 0;
  if (!file.Size(&size)) {
    result.error = name + " cannot be read";
    return result;
  }
  // With a limit of 100, a file of 99 bytes is refused when exactSize is set and read when it is
  // not; one of 101 is refused either way.
  if (exactSize ? size != limit : size > limit) {
    result.error = name + " holds " + std::to_string(size) + " bytes, " +
                   (exactSize ? "not the " : "more than the ") + std::to_string(limit) +
                   (exactSize ? " its buffer declares" : " a file beside a glTF file may hold");
    return result;
  }
  // A file that grows while it is read is read no further than its size.
  result.bytes.resize(static_cast<size_t>(size));
  size_t done = 0;
  // A read may return less than was asked, so the loop goes on from done. A file of 2.5 MiB takes
  // at least three reads.
  while (done < result.bytes.size()) {
    const int64_t read =
        file.Read(result.bytes.data() + done, std::min(kReadPiece, result.bytes.size() - done));
    // An end of file here means that the file has shrunk since its size was taken. That is a
    // failure like any other, and the bytes read so far are dropped so that no partial content is
    // returned.
    if (read <= 0) {
      result.bytes.clear();
      result.error = name + " cannot be read";
      return result;
    }
    done += static_cast<size_t>(read);
  }
  result.read = true;
  return result;
}
