#include "refhost/new_file.h"

#include <cerrno>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

std::FILE* CreateNewFile(const std::filesystem::path& path) {
#if defined(_WIN32)
  // CREATE_NEW fails on any entry of the name, a link's included.
  const HANDLE handle = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, "wb");
  if (file == nullptr) _close(descriptor);
  return file;
#else
  // O_EXCL makes the file itself and fails on a link of the name, wherever it leads.
  const int descriptor =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) close(descriptor);
  return file;
#endif
}

bool MoveToFreeName(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(_WIN32)
  // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
  return MoveFileExW(from.wstring().c_str(), to.wstring().c_str(), MOVEFILE_WRITE_THROUGH) != 0;
#else
  // A hard link is made only under a free name; the old name then goes.
  std::error_code error;
  if (link(from.c_str(), to.c_str()) == 0) {
    std::filesystem::remove(from, error);
    return true;
  }
  // A file system without hard links (FAT) takes a rename once the name is
  // seen free.
  if (errno == EEXIST || std::filesystem::exists(std::filesystem::symlink_status(to, error))) {
    return false;
  }
  std::filesystem::rename(from, to, error);
  return !error;
#endif
}
