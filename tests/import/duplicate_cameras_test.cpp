// The duplicate-camera pass of scene files against the plain pass that
// compares every camera with every kept one, on random cameras packed
// within a few tolerances of each other.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/cob_builder.h"
#include "tests/support/import_support.h"

namespace {

// Checks the dropping of repeated cameras by importing the same random chunks twice: as an object
// file, which keeps them all, and behind a scene chunk, which makes the import drop repeats.
// PlainPass works out from the first list what should stay, and the second list must match it in
// order and bit for bit. AddCameras draws its values through Near, so that cameras fall on both
// sides of the tolerance.
constexpr double kTolerance = 1e-6f;

struct CameraSeen {
  std::string name;
  Matrix4d transform;
  float angle;
  bool operator==(const CameraSeen& other) const {
    // Bytes are compared because NaN is not equal to itself under ==, and because -0 and 0 should
    // count as different here.
    return name == other.name && std::memcmp(&transform, &other.transform, sizeof transform) == 0 &&
           std::memcmp(&angle, &other.angle, sizeof angle) == 0;
  }
};

std::vector<CameraSeen> CamerasOf(ImportedScene& imported) {
  std::vector<CameraSeen> cameras;
  HostList* list = imported.scene.Cameras();
  for (int i = 0; i < list->Count(); ++i) {
    HostObject* camera = ListItem<HostObject>(list, i);
    cameras.push_back({NameOf(camera), camera->Transform(), camera->GetViewAngle()});
  }
  return cameras;
}

// Every camera against every kept one before it; the named ones come from
// Came chunks and always stay.
std::vector<CameraSeen> PlainPass(HostServices& services, const std::vector<CameraSeen>& all) {
  std::vector<CameraSeen> kept;
  for (const CameraSeen& candidate : all) {
    bool repeated = false;
    // Dropped cameras are not compared with. For x of 0, 8e-7 and 1.6e-6 the second goes, and the
    // third stays, being too far from the first.
    for (const CameraSeen& earlier : kept) {
      if (services.MatricesEqual(candidate.transform, earlier.transform, kTolerance) &&
          earlier.angle == candidate.angle) {
        repeated = true;
        break;
      }
    }
    // A named camera stays even when repeated, and later ones are then compared with it too.
    if (!candidate.name.empty() || !repeated) kept.push_back(candidate);
  }
  return kept;
}

// Values a few tenths of the tolerance apart around base, now and then -0,
// NaN or infinity.
float Near(std::mt19937& random, float base, int steps) {
  const int pick = std::uniform_int_distribution<int>(0, 40)(random);
  if (pick == 0) return std::numeric_limits<float>::quiet_NaN();
  if (pick == 1) return std::numeric_limits<float>::infinity();
  if (pick == 2 && base == 0) return -0.0f;
  const int step = std::uniform_int_distribution<int>(0, steps)(random);
  // Two steps make 8e-7, inside the tolerance, and three make 1.2e-6, outside it.
  return base + static_cast<float>(step) * 4e-7f;
}

void AddCameras(std::mt19937& random, CobBuilder& file) {
  // Few zooms make equal angles common; 0.25 and 0.2 even share one, as both lie at the table's
  // low end.
  const float zooms[] = {1, 2, 0.25f, 0.2f};
  const float bases[] = {0, 0.001f, -3.5f};
  auto chance = [&random](int in) {
    return std::uniform_int_distribution<int>(0, in - 1)(random) == 0;
  };
  auto pick = [&random](int count) {
    return std::uniform_int_distribution<int>(0, count - 1)(random);
  };
  long id = 2;
  for (int chunk = 0; chunk < 12; ++chunk) {
    const float base = bases[pick(3)];
    if (chance(4)) {
      CobObjectBlocks blocks;
      blocks.name = "C" + std::to_string(id);
      for (int row = 0; row < 3; ++row) blocks.transform[row][3] = Near(random, base, 20);
      blocks.transform[2][2] = zooms[pick(2)];
      file.camera(id++, 0, blocks);
      continue;
    }
    std::vector<CobEye> eyes(static_cast<size_t>(1 + pick(30)));
    for (CobEye& eye : eyes) {
      eye.zoom = zooms[pick(4)];
      eye.centre[0] = Near(random, base, 25);
      eye.centre[1] = Near(random, base, 6);
      eye.centre[2] = Near(random, base, 3);
      if (chance(3)) eye.axes[1][1] = Near(random, 1, 5);
      if (chance(3)) eye.axes[0][1] = Near(random, 0, 5);
      if (chance(4)) eye.axes[2][0] = Near(random, 0.5f, 3);
    }
    file.views(id++, 0, 8, eyes);
  }
}

TEST(DuplicateCameras, KeepsWhatComparingWithEveryKeptCameraKeeps) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    CobBuilder chunks;
    AddCameras(random, chunks);
    CobBuilder scene;
    scene.scene(1);
    // A second generator with the same seed repeats the same chunks; going on with the first would
    // draw others.
    std::mt19937 again(seed);
    AddCameras(again, scene);

    auto asObject = Import(chunks.end().text());
    auto asScene = Import(scene.end().text());
    const std::vector<CameraSeen> all = CamerasOf(*asObject);
    const std::vector<CameraSeen> expected = PlainPass(asObject->services, all);
    // Makes sure something was there to drop, or a pass that does nothing would succeed.
    ASSERT_LT(expected.size(), all.size()) << "seed " << seed;
    EXPECT_TRUE(CamerasOf(*asScene) == expected) << "seed " << seed;
  }
}

}  // namespace
