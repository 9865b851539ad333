/*
 * Works out a batch's output paths before anything is written, and lets its threads name further
 * files in input order. Paths are compared normalised and in lower case, while the returned text
 * keeps its letter case.
 */
#include "tools/cobtool/files/output_names.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "common/utf8_path.h"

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
    const fs::path name = PathOfUtf8(input.path).stem().concat(extension);
    plain.push_back(PathOfUtf8(outDir) / PathOfUtf8(input.relativeFolder) / name);
    ++uses[Folded(plain.back())];
  }
  // Paths used once are reserved first, so a made-up name gives way to them wherever they stand:
  // for a.cob, a.scn and a_cob.cob the last keeps a_cob.glb and the first gets a_cob-2.glb.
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
    const fs::path input = PathOfUtf8(inputs[i].path);
    std::string own = input.extension().string();
    const std::string stem =
        input.stem().string() + (own.empty() ? std::string() : "_" + own.substr(1));
    fs::path path = plain[i].parent_path() / PathOfUtf8(stem + extension);
    for (int number = 2; taken.contains(Folded(path)); ++number) {
      path = plain[i].parent_path() / PathOfUtf8(stem + "-" + std::to_string(number) + extension);
    }
    taken.insert(Folded(path));
    paths.push_back(path.string());
  }
  return paths;
}

void NamingTurns::Take(size_t index, const std::function<void()>& naming) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return allBefore_ >= index; });
  }
  // Runs without the lock, which Pass takes again; later turns still wait, as this one has not
  // passed yet.
  naming();
  Pass(index);
}

void NamingTurns::Pass(size_t index) {
  const std::lock_guard<std::mutex> hold(lock_);
  // Turns may pass out of order: if 1 passes before 0, allBefore_ stays 0, then goes straight to
  // 2.
  passed_[index] = true;
  while (allBefore_ < passed_.size() && passed_[allBefore_]) ++allBefore_;
  changed_.notify_all();
}
