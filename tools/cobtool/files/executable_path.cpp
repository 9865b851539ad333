#include "tools/cobtool/files/executable_path.h"

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <cstdlib>
#endif

std::string ExecutablePath(const std::string& fallback) {
#if defined(_WIN32)
  // The C runtime keeps the module's full path from start-up.
  const char* path = _pgmptr;
  return path != nullptr && *path != '\0' ? path : fallback;
#else
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? fallback : path.string();
#endif
}
