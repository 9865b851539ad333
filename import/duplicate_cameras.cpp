// The pass that drops the repeated cameras of a scene file. Kept cameras
// sit in grid cells by their translation, so a camera is compared only with
// the kept ones of the cells around it and a scene of many views stays
// linear.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "host/list.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/services.h"
#include "import/reader.h"

namespace {

// Single precision's 1e-6, as the host is given it.
constexpr double kSameCameraTolerance = 1e-6f;

// Four tolerances wide: two translations within the tolerance then fall in
// the same or neighbouring cells even after the division's rounding. Past
// 2^52 cells a double's step is wider than the tolerance, so equal values
// are the only close ones and share their cell.
constexpr double kCellSize = 4 * kSameCameraTolerance;
constexpr double kCellLimit = 4611686018427387904.0;  // 2^62: neighbours stay in range

struct CameraCell {
  int64_t cell[3];
  uint32_t angleBits;
  bool operator==(const CameraCell& other) const {
    return std::memcmp(cell, other.cell, sizeof cell) == 0 && angleBits == other.angleBits;
  }
};

struct CameraCellHash {
  size_t operator()(const CameraCell& key) const {
    uint64_t hash = key.angleBits;
    for (int64_t part : key.cell) hash = (hash ^ static_cast<uint64_t>(part)) * 0x100000001b3ull;
    return static_cast<size_t>(hash ^ (hash >> 32));
  }
};

// Equal transforms within the tolerance and the same view angle.
int SameCamera(HostServices& services, HostObject& candidate, HostObject& kept) {
  if (!services.MatricesEqual(candidate.Transform(), kept.Transform(), kSameCameraTolerance)) {
    return 0;
  }
  return kept.GetViewAngle() == candidate.GetViewAngle() ? 1 : 0;
}

// Equal cameras have equal angles, so the angle's bits join the cell; 0 and
// -0 are one angle. False for a camera nothing can equal: a NaN angle or
// translation never compares equal.
bool CellOf(HostObject& camera, CameraCell* key) {
  const float angle = camera.GetViewAngle() + 0.0f;
  if (std::isnan(angle)) return false;
  std::memcpy(&key->angleBits, &angle, sizeof angle);
  const Matrix4d& transform = camera.Transform();
  for (int axis = 0; axis < 3; ++axis) {
    const double cell = std::floor(transform.at(3, axis) / kCellSize);
    if (std::isnan(cell)) return false;
    key->cell[axis] = static_cast<int64_t>(std::fmax(-kCellLimit, std::fmin(cell, kCellLimit)));
  }
  return true;
}

class KeptCameras {
 public:
  explicit KeptCameras(HostServices& services) : services_(services) {}

  void Add(HostObject& camera) {
    CameraCell key;
    if (CellOf(camera, &key)) cells_[key].push_back(&camera);
  }

  bool HoldsOneEqualTo(HostObject& candidate) const {
    CameraCell centre;
    if (!CellOf(candidate, &centre)) return false;
    CameraCell key = centre;
    for (int dx = -1; dx <= 1; ++dx) {
      key.cell[0] = centre.cell[0] + dx;
      for (int dy = -1; dy <= 1; ++dy) {
        key.cell[1] = centre.cell[1] + dy;
        for (int dz = -1; dz <= 1; ++dz) {
          key.cell[2] = centre.cell[2] + dz;
          auto found = cells_.find(key);
          if (found == cells_.end()) continue;
          for (HostObject* kept : found->second) {
            if (SameCamera(services_, candidate, *kept)) return true;
          }
        }
      }
    }
    return false;
  }

 private:
  HostServices& services_;
  std::unordered_map<CameraCell, std::vector<HostObject*>, CameraCellHash> cells_;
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
    keep[i] = camera->PluginSlot() != nullptr || !kept.HoldsOneEqualTo(*camera);
    if (keep[i]) kept.Add(*camera);
  }
  // Delete takes the camera out of the list at once; from the back, the
  // cameras still to visit keep their places and the list has little to
  // close up behind each one.
  for (int i = count - 1; i >= 0; --i) {
    if (!keep[i]) ListItem<HostObject>(cameras, i)->Delete();
  }
}
