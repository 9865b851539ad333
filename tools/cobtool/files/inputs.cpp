#include "tools/cobtool/files/inputs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/utf8_path.h"

namespace {

namespace fs = std::filesystem;

bool HasExtension(const fs::path& path, std::span<const std::string_view> extensions) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// The folder's model files, sorted by path so that every run takes them in
// one order; links to folders are not followed, so a loop cannot trap the walk.
bool WalkFolder(const std::string& folder, std::span<const std::string_view> extensions,
                Inputs* inputs, std::string* errors) {
  const fs::path root = PathOfUtf8(folder);
  std::vector<fs::path> found;
  std::error_code error;
  fs::recursive_directory_iterator walk(root, error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    std::error_code unknown;
    if (!walk->is_regular_file(unknown)) continue;
    if (HasExtension(walk->path(), extensions)) {
      found.push_back(walk->path());
    } else {
      ++inputs->skipped;
    }
  }
  if (error) {
    *errors += "cobtool: " + folder + ": the folder cannot be walked: " + error.message() + "\n";
    return false;
  }
  std::sort(found.begin(), found.end());
  for (const fs::path& path : found) {
    const fs::path relative = path.parent_path().lexically_relative(root);
    inputs->files.push_back({path.string(),
                             relative == "." ? std::string() : relative.generic_string(),
                             InputKind::kWalked});
  }
  return true;
}

}  // namespace

bool CollectInputs(const std::vector<std::string>& names, bool recursive,
                   std::span<const std::string_view> extensions, Inputs* inputs,
                   std::string* errors) {
  bool allTaken = true;
  for (const std::string& name : names) {
    std::error_code unknown;
    if (name != "-" && fs::is_directory(PathOfUtf8(name), unknown)) {
      if (!recursive) {
        *errors += "cobtool: " + name + ": is a folder (-r takes the " +
                   ExtensionsText(extensions) + " files in it and its subfolders)\n";
        allTaken = false;
      } else if (!WalkFolder(name, extensions, inputs, errors)) {
        allTaken = false;
      }
      continue;
    }
    inputs->files.push_back({name, ""});
  }
  return allTaken;
}

std::string ExtensionsText(std::span<const std::string_view> extensions) {
  std::string text;
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0) text += i + 1 == extensions.size() ? " or " : ", ";
    text += extensions[i];
  }
  return text;
}
