#include <gtest/gtest.h>

#include "refhost/ref_keyframes.h"
#include "refhost/ref_scene.h"
#include "tools/cobtool/hosting/key_rounding.h"

namespace {

constexpr float kRate = RefKeyframes::kFramesPerSecond;

// A polyhedron at rest where it stands, with the tracks the test gives it.
HostObjectTracks* TracksOfNewObject(RefScene& scene) {
  HostObject* object = scene.CreateMesh();
  object->Mesh()->SetVertexCount(1, 1);
  return scene.GetAnimation(1)->GetObjectTracks(object);
}

void AddPosition(HostObjectTracks* tracks, float time, float x) {
  const float value[3] = {x, 0, 0};
  tracks->AddPositionKey(time)->SetVector(value);
}

// A key read from a file at frame f has the time f / 30 in float; writing
// it as a frame again changes nothing, however far along the track it is.
TEST(CobtoolKeyRounding, KeysReadAtWholeFramesDoNotMove) {
  RefScene scene;
  HostObjectTracks* tracks = TracksOfNewObject(scene);
  constexpr int kKeys = 40000;
  for (int frame = 1; frame <= kKeys; ++frame) {
    AddPosition(tracks, static_cast<float>(frame) / kRate, static_cast<float>(frame));
  }
  const KeyRounding rounding = RoundKeyTimes(scene, kRate);
  EXPECT_EQ(rounding.keys, kKeys);
  EXPECT_EQ(rounding.moved, 0);
  EXPECT_EQ(rounding.largestMove, 0);
}

// At the rate the file says, as a scene file does, or at the default one.
TEST(CobtoolKeyRounding, CountsTheKeysBetweenFramesAndTheLargestMove) {
  for (const float rate : {kRate, 24.0f, 25.0f}) {
    SCOPED_TRACE(rate);
    RefScene scene;
    HostObjectTracks* tracks = TracksOfNewObject(scene);
    AddPosition(tracks, 12.25f / rate, 1);
    AddPosition(tracks, 20.0f / rate, 2);
    AddPosition(tracks, 39999.5f / rate, 3);
    AddPosition(tracks, 40000.0f / rate, 4);
    const KeyRounding rounding = RoundKeyTimes(scene, rate);
    EXPECT_EQ(rounding.keys, 4);
    EXPECT_EQ(rounding.moved, 2);
    EXPECT_NEAR(rounding.largestMove, 0.5, 1e-3);
  }
}

// The one key an import gives a track that has none holds the rest value:
// it is no key the user made, and a scene of only such keys has none.
TEST(CobtoolKeyRounding, LeavesOutTracksThatHoldOnlyTheirRestKey) {
  RefScene scene;
  HostObjectTracks* tracks = TracksOfNewObject(scene);
  AddPosition(tracks, 0.1f / kRate, 0);
  tracks->AddRotationKey(0.1f / kRate)->SetRotation({{0, 0, 0, 1}});
  const float unit[3] = {1, 1, 1};
  tracks->AddScaleKey(0.1f / kRate)->SetVector(unit);
  EXPECT_EQ(RoundKeyTimes(scene, kRate).keys, 0);

  // A rest value with another key beside it is part of the motion.
  AddPosition(tracks, 2.0f / kRate, 5);
  const KeyRounding rounding = RoundKeyTimes(scene, kRate);
  EXPECT_EQ(rounding.keys, 2);
  EXPECT_EQ(rounding.moved, 1);
}

}  // namespace
