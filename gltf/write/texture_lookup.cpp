#include "gltf/write/texture_lookup.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "common/utf8_path.h"
#include "gltf/write/text.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;    // UTF-8 (this system's bytes on POSIX)
  std::string folded;  // in one letter case (FoldedCase)
  fs::path path;
};

// What one search has seen: each real folder's listing, read once, and for
// each tail the real folders each part was already tried in. Links back to
// a folder (`a -> .` beside `A -> .`) then cannot make it try the same
// folder twice, which would double the work with each part.
class FolderVisits {
 public:
  // Forgets the tries, for the next tail.
  void NextTail() { tried_.clear(); }

  // False when the real folder was tried for the part at index already.
  bool FirstTry(const fs::path& folder, size_t index) {
    return tried_.emplace(RealPath(folder), index).second;
  }

  const std::vector<Entry>& Listing(const fs::path& folder) {
    auto [at, added] = listings_.try_emplace(RealPath(folder));
    if (!added) return at->second;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const std::string name = Utf8(it->path().filename().u8string());
      at->second.push_back({name, FoldedCase(name), it->path()});
    }
    // Listings come in no set order; a search should find the same file
    // every time.
    std::sort(at->second.begin(), at->second.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return at->second;
  }

 private:
  // The folder with every link resolved; as given when it cannot be.
  static fs::path RealPath(const fs::path& folder) {
    std::error_code error;
    fs::path real = fs::canonical(folder, error);
    return error ? folder : real;
  }

  std::map<fs::path, std::vector<Entry>> listings_;
  std::set<std::pair<fs::path, size_t>> tried_;
};

std::vector<std::string> SplitParts(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.remove_prefix(2);
  }
  std::vector<std::string> parts;
  while (!name.empty()) {
    const size_t separator = name.find_first_of("/\\");
    const std::string_view part = name.substr(0, separator);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (separator == std::string_view::npos) break;
    name.remove_prefix(separator + 1);
  }
  return parts;
}

// The entries of the folder a part names, the same case first.
std::vector<const Entry*> Matching(const std::vector<Entry>& listing, const std::string& part) {
  const std::string utf8 = Utf8FromWindows1252(part);
  const std::string folded = FoldedCase(part), foldedUtf8 = FoldedCase(utf8);
  std::vector<const Entry*> exact, others;
  for (const Entry& entry : listing) {
    if (entry.name == part || entry.name == utf8) {
      exact.push_back(&entry);
    } else if (entry.folded == folded || entry.folded == foldedUtf8) {
      others.push_back(&entry);
    }
  }
  exact.insert(exact.end(), others.begin(), others.end());
  return exact;
}

std::optional<fs::path> Match(const fs::path& folder, const std::vector<std::string>& parts,
                              size_t index, FolderVisits& visits) {
  if (!visits.FirstTry(folder, index)) return std::nullopt;
  const bool last = index + 1 == parts.size();
  for (const Entry* entry : Matching(visits.Listing(folder), parts[index])) {
    std::error_code error;
    if (last) {
      if (fs::is_regular_file(entry->path, error)) return entry->path;
    } else if (fs::is_directory(entry->path, error)) {
      if (std::optional<fs::path> found = Match(entry->path, parts, index + 1, visits)) {
        return found;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> PathTails(std::string_view name) {
  const std::vector<std::string> parts = SplitParts(name);
  std::vector<std::string> tails;
  std::string tail;
  for (size_t i = parts.size(); i-- > 0 && parts[i] != "..";) {
    tail = tail.empty() ? parts[i] : parts[i] + "/" + tail;
    tails.push_back(tail);
  }
  std::reverse(tails.begin(), tails.end());
  return tails;
}

TextureSearch FindTexture(std::string_view name, const std::vector<std::string>& folders) {
  TextureSearch search;
  search.tails = PathTails(name);
  FolderVisits visits;
  for (const std::string& folder : folders) {
    for (const std::string& tail : search.tails) {
      const std::vector<std::string> parts = SplitParts(tail);
      visits.NextTail();
      if (std::optional<fs::path> found = Match(PathOfUtf8(folder), parts, 0, visits)) {
        search.found = *found;
        return search;
      }
    }
  }
  return search;
}
