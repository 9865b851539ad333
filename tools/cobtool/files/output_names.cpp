#include "tools/cobtool/files/output_names.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

std::string Folded(const fs::path& path) {
  std::string text = path.lexically_normal().generic_string();
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<std::string> OutputPaths(const std::vector<InputFile>& inputs,
                                     const std::string& outDir, const std::string& extension) {
  std::vector<fs::path> plain;
  std::map<std::string, int> uses;
  for (const InputFile& input : inputs) {
    const fs::path name = fs::path(input.path).stem().concat(extension);
    plain.push_back(fs::path(outDir) / input.relativeFolder / name);
    ++uses[Folded(plain.back())];
  }
  std::set<std::string> taken;
  for (const fs::path& path : plain) {
    if (uses[Folded(path)] == 1) taken.insert(Folded(path));
  }
  std::vector<std::string> paths;
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (uses[Folded(plain[i])] == 1) {
      paths.push_back(plain[i].string());
      continue;
    }
    const fs::path input(inputs[i].path);
    std::string own = input.extension().string();
    const std::string stem =
        input.stem().string() + (own.empty() ? std::string() : "_" + own.substr(1));
    fs::path path = plain[i].parent_path() / (stem + extension);
    for (int number = 2; taken.contains(Folded(path)); ++number) {
      path = plain[i].parent_path() / (stem + "-" + std::to_string(number) + extension);
    }
    taken.insert(Folded(path));
    paths.push_back(path.string());
  }
  return paths;
}
