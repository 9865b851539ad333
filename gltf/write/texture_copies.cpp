#include "gltf/write/texture_copies.h"

#include <fstream>
#include <mutex>
#include <system_error>

#include "gltf/write/text.h"

namespace {

namespace fs = std::filesystem;

// More names than any folder of textures holds for one image name.
constexpr int kMostNumbers = 10000;

std::mutex copying;

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

bool HoldsBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::error_code error;
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) != bytes.size() || error) {
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> held(bytes.size());
  file.read(reinterpret_cast<char*>(held.data()), static_cast<std::streamsize>(held.size()));
  return static_cast<size_t>(file.gcount()) == held.size() && held == bytes;
}

// "dwarf.jpg", "dwarf-2.jpg", ...
std::string Numbered(const std::string& fileName, int number) {
  if (number == 1) return fileName;
  const size_t dot = fileName.rfind('.');
  const size_t at = dot == std::string::npos || dot == 0 ? fileName.size() : dot;
  return fileName.substr(0, at) + "-" + std::to_string(number) + fileName.substr(at);
}

// Writes a file that no one sees until it is whole.
bool WriteWhole(const fs::path& folder, const std::string& name,
                const std::vector<unsigned char>& bytes, std::string* why) {
  const fs::path target = folder / PathOf(name);
  std::error_code error;
  fs::path partial = folder / PathOf("." + name + ".part");
  for (int number = 2; fs::exists(partial, error) && number <= kMostNumbers; ++number) {
    partial = folder / PathOf("." + name + "-" + std::to_string(number) + ".part");
  }
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
      fs::remove(partial, error);
      *why = "cannot be written";
      return false;
    }
  }
  fs::rename(partial, target, error);
  if (error) {
    *why = "cannot be written: " + error.message();
    fs::remove(partial, error);
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> CopyBeside(const fs::path& folder, const std::string& fileName,
                                      const std::vector<unsigned char>& bytes, std::string* why) {
  const std::lock_guard<std::mutex> hold(copying);
  std::vector<std::pair<std::string, fs::path>> listing;  // names in one case
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    listing.emplace_back(FoldedCase(Utf8(it->path().filename().u8string())), it->path());
  }
  for (int number = 1; number <= kMostNumbers; ++number) {
    const std::string name = Numbered(fileName, number);
    const std::string folded = FoldedCase(name);
    bool taken = false;
    for (const auto& [entry, path] : listing) {
      if (entry != folded) continue;
      if (HoldsBytes(path, bytes)) return Utf8(path.filename().u8string());
      taken = true;
    }
    if (taken) continue;
    if (!WriteWhole(folder, name, bytes, why)) return std::nullopt;
    return name;
  }
  *why = "has no free name left";
  return std::nullopt;
}
