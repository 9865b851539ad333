#include "common/utf8_path.h"

#include <string>

std::filesystem::path PathOfUtf8(std::string_view utf8) {
  const std::u8string text(utf8.begin(), utf8.end());
#if defined(_WIN32)
  // A Windows older than the program's UTF-8 code page hands it names in
  // its own code page; they are taken as the C library reads them.
  try {
    return std::filesystem::path(text);
  } catch (const std::filesystem::filesystem_error&) {
    return std::filesystem::path(std::string(utf8));
  }
#else
  return std::filesystem::path(text);
#endif
}
