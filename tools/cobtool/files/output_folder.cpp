/*
 * Finds the folder an output path goes into, making it with its parents when asked, and gives a
 * file's folder as text. Messages are appended to the caller's error text, so earlier ones stay.
 */
#include "tools/cobtool/files/output_folder.h"

#include <filesystem>
#include <system_error>

#include "common/utf8_path.h"
#include "tools/cobtool/output/message_line.h"
#include "tools/cobtool/output/text_escape.h"

namespace fs = std::filesystem;

bool PrepareOutputFolder(const std::string& output, bool parents, std::string* errors) {
  if (output == "-") return true;
  const fs::path folder = PathOfUtf8(output).parent_path();
  std::error_code error;
  if (folder.empty() || fs::is_directory(folder, error)) return true;
  if (fs::exists(folder, error)) {
    *errors += MessageAbout(folder.string(), "is not a folder; " + EscapedName(output) + " cannot be written");
    return false;
  }
  if (!parents) {
    *errors +=
        MessageAbout(folder.string(), "no such folder; nothing written (--parents makes it)");
    return false;
  }
  fs::create_directories(folder, error);
  // The folder being there now decides, not the call's own result, so one made meanwhile by
  // another process counts as success.
  if (fs::is_directory(folder)) return true;
  *errors += MessageAbout(folder.string(), "the folder cannot be made: " + error.message());
  return false;
}

std::string FolderOfFile(const std::string& path) {
  const fs::path folder = PathOfUtf8(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}
