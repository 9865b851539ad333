// The pass that drops the repeated cameras of a scene file. Kept cameras
// sit in a tree of grid cells, one transform component a level, so a camera
// is compared only with the kept ones whose every component lies near its
// own, and a scene of many views stays linear however its views differ.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/list.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/services.h"
#include "import/reader.h"

namespace {

// Single precision's 1e-6, as the host is given it.
constexpr double kSameCameraTolerance = 1e-6f;

// A component within the tolerance of x lies in the cells from that of
// x - 2 tolerances to that of x + 2 tolerances: the margin covers the
// rounding of the sums, and where a double's step is wider than it, the
// only close value is x itself. Eight tolerances wide, most such ranges
// hold one cell.
constexpr double kCellSize = 8 * kSameCameraTolerance;
constexpr double kCellMargin = 2 * kSameCameraTolerance;
constexpr double kCellLimit = 4611686018427387904.0;  // 2^62: the next cell stays in range

// The translation first: views differ there most often.
constexpr int kComponents = 16;
constexpr int kComponentOrder[kComponents] = {12, 13, 14, 0, 1, 2, 4, 5, 6, 8, 9, 10, 3, 7, 11, 15};
// A cell holds this many cameras before it is split by the next component.
constexpr size_t kCellCapacity = 8;

using Cells = std::array<int64_t, kComponents>;

// Equal transforms within the tolerance and the same view angle.
int SameCamera(HostServices& services, HostObject& candidate, HostObject& kept) {
  if (!services.MatricesEqual(candidate.Transform(), kept.Transform(), kSameCameraTolerance)) {
    return 0;
  }
  return kept.GetViewAngle() == candidate.GetViewAngle() ? 1 : 0;
}

// The view angle's bits, 0 and -0 as one; false for a NaN, which equals
// nothing.
bool AngleBitsOf(const HostObject& camera, uint32_t* bits) {
  const float angle = camera.GetViewAngle() + 0.0f;
  if (std::isnan(angle)) return false;
  std::memcpy(bits, &angle, sizeof angle);
  return true;
}

// The cells of the transform's components moved by shift, level by level;
// false when one is not finite: the difference of an infinity or a NaN to
// anything is never within the tolerance, so such a camera equals nothing.
bool CellsOf(HostObject& camera, double shift, Cells* cells) {
  const Matrix4d& transform = camera.Transform();
  for (int level = 0; level < kComponents; ++level) {
    const double value = transform.m[kComponentOrder[level]];
    if (!std::isfinite(value)) return false;
    const double cell = std::floor((value + shift) / kCellSize);
    (*cells)[level] = static_cast<int64_t>(std::fmax(-kCellLimit, std::fmin(cell, kCellLimit)));
  }
  return true;
}

// A camera with the transform and angle of one held already compares as that
// one does, so it need not be held twice. Only Came cameras can repeat one:
// any other equal to one held is not kept.
std::string ExactKey(HostObject& camera) {
  const float angle = camera.GetViewAngle();
  std::string key(reinterpret_cast<const char*>(camera.Transform().m), sizeof(Matrix4d));
  key.append(reinterpret_cast<const char*>(&angle), sizeof angle);
  return key;
}

class KeptCameras {
 public:
  explicit KeptCameras(HostServices& services) : services_(services) {}

  // fromCame: a camera kept whatever it equals, which may repeat one held.
  void Add(HostObject& camera, bool fromCame) {
    uint32_t angleBits = 0;
    Cells cells{};
    if (!AngleBitsOf(camera, &angleBits) || !CellsOf(camera, 0, &cells)) return;
    if (fromCame && !cameChunkCameras_.insert(ExactKey(camera)).second) return;
    auto root = roots_.find(angleBits);
    if (root == roots_.end()) root = roots_.emplace(angleBits, NewNode()).first;
    uint32_t node = root->second;
    int level = 0;
    while (nodes_[node].split) node = ChildFor(node, cells[level++]);
    nodes_[node].cameras.push_back(&camera);
    if (nodes_[node].cameras.size() > kCellCapacity && level < kComponents) Split(node, level);
  }

  bool HoldsOneEqualTo(HostObject& candidate) const {
    uint32_t angleBits = 0;
    Cells low{}, high{};
    if (!AngleBitsOf(candidate, &angleBits) || !CellsOf(candidate, -kCellMargin, &low) ||
        !CellsOf(candidate, kCellMargin, &high)) {
      return false;
    }
    auto root = roots_.find(angleBits);
    return root != roots_.end() && Search(root->second, 0, candidate, low, high);
  }

 private:
  struct Node {
    bool split = false;
    std::vector<HostObject*> cameras;  // while not split
  };
  struct ChildKey {
    uint32_t node;
    int64_t cell;
    bool operator==(const ChildKey& other) const {
      return node == other.node && cell == other.cell;
    }
  };
  struct ChildKeyHash {
    size_t operator()(const ChildKey& key) const {
      const uint64_t hash = (static_cast<uint64_t>(key.cell) * 0x9e3779b97f4a7c15ull) ^ key.node;
      return static_cast<size_t>(hash ^ (hash >> 29));
    }
  };

  uint32_t NewNode() {
    nodes_.emplace_back();
    return static_cast<uint32_t>(nodes_.size() - 1);
  }

  uint32_t ChildFor(uint32_t node, int64_t cell) {
    auto found = children_.find({node, cell});
    if (found != children_.end()) return found->second;
    const uint32_t child = NewNode();
    children_.emplace(ChildKey{node, cell}, child);
    return child;
  }

  // The cell's cameras go down one level, into the cells of the component
  // of that level.
  void Split(uint32_t node, int level) {
    std::vector<HostObject*> cameras = std::move(nodes_[node].cameras);
    nodes_[node].cameras.clear();
    nodes_[node].split = true;
    for (HostObject* camera : cameras) {
      Cells cells{};
      CellsOf(*camera, 0, &cells);
      const uint32_t child = ChildFor(node, cells[level]);
      nodes_[child].cameras.push_back(camera);
    }
  }

  bool Search(uint32_t node, int level, HostObject& candidate, const Cells& low,
              const Cells& high) const {
    const Node& at = nodes_[node];
    if (!at.split) {
      for (HostObject* kept : at.cameras) {
        if (SameCamera(services_, candidate, *kept)) return true;
      }
      return false;
    }
    for (int64_t cell = low[level]; cell <= high[level]; ++cell) {
      auto found = children_.find({node, cell});
      if (found != children_.end() && Search(found->second, level + 1, candidate, low, high)) {
        return true;
      }
    }
    return false;
  }

  HostServices& services_;
  std::vector<Node> nodes_;
  std::unordered_map<uint32_t, uint32_t> roots_;  // by view angle
  std::unordered_map<ChildKey, uint32_t, ChildKeyHash> children_;
  std::unordered_set<std::string> cameChunkCameras_;  // by ExactKey
};

}  // namespace

// Cameras read from Came chunks always stay. Any other camera stays unless
// one kept before it has the same transform and view angle.
void CobReader::RemoveDuplicateCameras() {
  HostList* cameras = scene_.Cameras();
  const int count = cameras->Count();
  if (count == 0) return;
  KeptCameras kept(services_);
  std::vector<bool> keep(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto* camera = ListItem<HostObject>(cameras, i);
    // Only Came cameras carry a record.
    const bool fromCame = camera->PluginSlot() != nullptr;
    keep[i] = fromCame || !kept.HoldsOneEqualTo(*camera);
    if (keep[i]) kept.Add(*camera, fromCame);
  }
  // Delete takes the camera out of the list at once; from the back, the
  // cameras still to visit keep their places and the list has little to
  // close up behind each one.
  for (int i = count - 1; i >= 0; --i) {
    if (!keep[i]) ListItem<HostObject>(cameras, i)->Delete();
  }
}
