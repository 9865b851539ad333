/*
 * Turns the names on a command line into a flat list of files to read, and holds the helpers that
 * match and print file extensions. CollectInputs takes plain names as they stand and sends folders
 * to WalkFolder, which picks files by extension. Each refused name adds its reason to the errors
 * and one to the returned count, while the remaining names are still taken.
 */
#include "tools/cobtool/files/inputs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/utf8_path.h"
#include "tools/cobtool/output/message_line.h"

namespace {

namespace fs = std::filesystem;

bool HasOneOf(const fs::path& path, std::span<const std::string_view> extensions) {
  std::string extension = path.extension().string();
  // Only the path's side is lowered, so ".COB" matches ".cob" but the given extensions must be
  // lower case and start with the dot. The unsigned char cast matters because tolower is undefined
  // for negative values.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// The folder where the outputs go, by the system's file identity; never
// when it does not exist yet.
bool IsSkipped(const fs::path& folder, const std::string& skipFolder) {
  std::error_code absent;
  return !skipFolder.empty() && fs::equivalent(folder, PathOfUtf8(skipFolder), absent);
}

// The folder's model files (with subfolders, theirs too), sorted by path so
// that every run takes them in one order; links to folders are not
// followed, so a loop cannot trap the walk.
bool WalkFolder(const std::string& folder, bool subfolders,
                std::span<const std::string_view> extensions, const std::string& skipFolder,
                Inputs* inputs, std::string* errors) {
  const fs::path root = PathOfUtf8(folder);
  std::vector<fs::path> found;
  std::error_code error;
  fs::recursive_directory_iterator walk(root, error);
  // The error_code forms report a failure instead of throwing, and error is tested before the
  // iterator is used again.
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    std::error_code unknown;
    if (walk->is_directory(unknown)) {
      // Has to be called before the loop's increment, which is where the walk would enter the
      // folder. A link to a folder also counts as a directory here, so it is passed over rather
      // than counted as skipped.
      if (!subfolders || IsSkipped(walk->path(), skipFolder)) walk.disable_recursion_pending();
      continue;
    }
    if (!walk->is_regular_file(unknown)) continue;
    if (HasOneOf(walk->path(), extensions)) {
      found.push_back(walk->path());
    } else {
      ++inputs->skipped;
    }
  }
  // Reached by a failed start and by a failure part-way. In both cases no file of this folder is
  // added, not even those already found.
  if (error) {
    *errors += MessageAbout(folder, "the folder cannot be walked: " + error.message());
    return false;
  }
  std::sort(found.begin(), found.end());
  for (const fs::path& path : found) {
    // With root "models", models/a/b.cob gives "a". A file directly in the root gives ".", which
    // is stored as an empty string.
    const fs::path relative = path.parent_path().lexically_relative(root);
    inputs->files.push_back({path.string(),
                             relative == "." ? std::string() : relative.generic_string(),
                             InputKind::kWalked});
  }
  return true;
}

}  // namespace

size_t CollectInputs(const std::vector<std::string>& names, FolderTaking taking,
                     std::span<const std::string_view> extensions, Inputs* inputs,
                     std::string* errors, const std::string& skipFolder) {
  size_t refused = 0;
  for (const std::string& name : names) {
    std::error_code unknown;
    // Whatever is not a folder goes through without an extension test, even a path that does not
    // exist; its failure shows when it is opened.
    if (name == "-" || !fs::is_directory(PathOfUtf8(name), unknown)) {
      inputs->files.push_back({name, ""});
      continue;
    }
    if (taking == FolderTaking::kRefused) {
      *errors += MessageAbout(name, "is a folder (-r takes the " + ExtensionsText(extensions) +
                                          " files in it and its subfolders)");
      ++refused;
    } else if (IsSkipped(PathOfUtf8(name), skipFolder)) {
      // Its files would be the outputs of this very run.
      *errors += MessageAbout(name, "is the output folder; nothing in it is converted");
      ++refused;
    } else if (!WalkFolder(name, taking == FolderTaking::kWithSubfolders, extensions, skipFolder,
                           inputs, errors)) {
      ++refused;
    }
  }
  return refused;
}

bool HasExtension(const std::string& path, std::string_view extension) {
  return HasOneOf(PathOfUtf8(path), std::span<const std::string_view>(&extension, 1));
}

std::string ExtensionsText(std::span<const std::string_view> extensions) {
  std::string text;
  for (size_t i = 0; i < extensions.size(); ++i) {
    // Three entries read ".cob, .scn or .glb", two read ".gltf or .glb", and one stands alone.
    if (i > 0) text += i + 1 == extensions.size() ? " or " : ", ";
    text += extensions[i];
  }
  return text;
}
