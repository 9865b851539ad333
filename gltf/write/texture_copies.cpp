/*
 * Finds a name for an image in a folder and writes the image there without replacing anything.
 * ChooseNameBeside reserves a name in a table shared by all threads, WriteBeside makes the file
 * through a temporary one, and LetGoOfName ends the reservation. The lock covers only the table
 * and the choice, not the writing, so the name has to stay held until its file is finished.
 */
#include "gltf/write/texture_copies.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "common/utf8_path.h"
#include "gltf/write/text.h"
#include "refhost/new_file.h"

namespace {

namespace fs = std::filesystem;

// More names than any folder of textures holds for one image name.
constexpr int kMostNumbers = 10000;

std::mutex choosing;
// The names chosen and not let go of, by folder and folded name: whether
// the choice found the file there already.
std::map<std::pair<std::string, std::string>, bool> held;

// Makes the path absolute and normal first, so that "textures" and "./textures" share one key.
std::string FolderKey(const fs::path& folder) {
  std::error_code error;
  const fs::path absolute = fs::absolute(folder, error);
  return FoldedCase(Utf8((error ? folder : absolute).lexically_normal().generic_u8string()));
}

bool HoldsBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::error_code error;
  // symlink_status does not follow a link, so a link is never taken for the file it points to.
  // Comparing sizes first spares reading files that cannot match.
  if (!fs::is_regular_file(fs::symlink_status(path, error)) ||
      fs::file_size(path, error) != bytes.size() || error) {
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> read(bytes.size());
  file.read(reinterpret_cast<char*>(read.data()), static_cast<std::streamsize>(read.size()));
  return static_cast<size_t>(file.gcount()) == read.size() && read == bytes;
}

// "dwarf.jpg", "dwarf-2.jpg", ...
std::string Numbered(const std::string& fileName, int number) {
  if (number == 1) return fileName;
  const size_t dot = fileName.rfind('.');
  // The number goes before the last dot, "a.b.jpg" giving "a.b-2.jpg"; a name whose only dot comes
  // first takes it at the end, ".jpg-2".
  const size_t at = dot == std::string::npos || dot == 0 ? fileName.size() : dot;
  return fileName.substr(0, at) + "-" + std::to_string(number) + fileName.substr(at);
}

bool WriteAll(std::FILE* file, const std::vector<unsigned char>& bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first in the test so that the file is closed even after a short write, and a
  // failure to flush buffered bytes counts as well.
  return std::fclose(file) == 0 && written;
}

}  // namespace

std::optional<std::string> ChooseNameBeside(const fs::path& folder, const std::string& fileName,
                                            const std::vector<unsigned char>& bytes, bool* present,
                                            std::string* why) {
  // Held from listing the folder to recording the choice, so two threads cannot both find the same
  // name free.
  const std::lock_guard<std::mutex> hold(choosing);
  const std::string folderKey = FolderKey(folder);
  std::vector<std::pair<std::string, fs::path>> listing;  // names in one case
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    listing.emplace_back(FoldedCase(Utf8(it->path().filename().u8string())), it->path());
  }
  for (int number = 1; number <= kMostNumbers; ++number) {
    const std::string name = Numbered(fileName, number);
    const std::string folded = FoldedCase(name);
    const auto choice = held.find({folderKey, folded});
    // A file another conversion is making may yet be taken away again.
    if (choice != held.end() && !choice->second) continue;
    bool taken = false;
    for (const auto& [entry, path] : listing) {
      if (entry != folded) continue;
      if (HoldsBytes(path, bytes)) {
        held[{folderKey, FoldedCase(Utf8(path.filename().u8string()))}] = true;
        *present = true;
        // The entry's own spelling is returned, which may differ in case from the name asked for.
        return Utf8(path.filename().u8string());
      }
      taken = true;
    }
    // A held name whose file was there when chosen is passed over too if no entry now holds these
    // bytes, since its holder still counts on it.
    if (taken || choice != held.end()) continue;
    held[{folderKey, folded}] = false;
    *present = false;
    return name;
  }
  *why = "has no free name left";
  return std::nullopt;
}

void LetGoOfName(const fs::path& folder, const std::string& name) {
  const std::lock_guard<std::mutex> hold(choosing);
  // The key is folded as in ChooseNameBeside, so the name's case does not matter; a name not held
  // changes nothing.
  held.erase({FolderKey(folder), FoldedCase(name)});
}

bool WriteBeside(const fs::path& folder, const std::string& name,
                 const std::vector<unsigned char>& bytes, std::string* why) {
  const fs::path target = folder / PathOfUtf8(name);
  fs::path partial;
  std::FILE* file = nullptr;
  // Tries ".dwarf.jpg.part", then ".dwarf-2.jpg.part" and so on, until one can be created.
  for (int number = 1; file == nullptr && number <= kMostNumbers; ++number) {
    partial = folder / PathOfUtf8("." + Numbered(name, number) + ".part");
    file = CreateNewFile(partial);
  }
  if (file == nullptr) {
    *why = "cannot be written: no new file can be made in its folder";
    return false;
  }
  std::error_code ignored;
  if (!WriteAll(file, bytes)) {
    fs::remove(partial, ignored);
    *why = "cannot be written";
    return false;
  }
  // Reservations bind only this process, so another program may have taken the name since it was
  // chosen; the temporary file is then removed.
  if (!MoveToFreeName(partial, target)) {
    fs::remove(partial, ignored);
    *why = "cannot be written: its name was taken meanwhile";
    return false;
  }
  return true;
}
