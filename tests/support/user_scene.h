// A scene as its user sees it, for tests that compare two scenes: the
// objects without the import's scaffolding (axis objects, an export's
// placeholders), each under its path of user objects, with the keys that
// move it (its axis object's, when it has one), tracks that hold only a
// rest key left out.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "refhost/ref_keyframes.h"
#include "refhost/ref_scene.h"
#include "refhost/scaffolding.h"
#include "tests/support/import_support.h"
#include "tests/support/scene_comparison.h"

struct UserObject {
  RefObject* object = nullptr;
  // The object whose tracks move this one: itself, or its axis object.
  RefObject* keysHolder = nullptr;
};

inline std::map<std::string, UserObject> UserObjects(RefScene& scene) {
  const SceneRoles roles(scene);
  auto isScaffolding = [&](const HostObject* object) {
    const ObjectRole role = roles.Of(object);
    return role == ObjectRole::kAxis || role == ObjectRole::kPlaceholder;
  };
  std::map<std::string, UserObject> objects;
  HostList* list = scene.Objects();
  for (int i = 0; i < list->Count(); ++i) {
    auto* object = ListItem<RefObject>(list, i);
    if (isScaffolding(object)) continue;
    std::string path = NameOf(object);
    for (const HostObject* up = object->Parent(); up; up = up->Parent()) {
      if (!isScaffolding(up)) path = NameOf(up) + "/" + path;
    }
    auto* parent = static_cast<RefObject*>(object->Parent());
    const bool axisAbove = parent != nullptr && roles.Of(parent) == ObjectRole::kAxis;
    // Siblings of one name keep the order the scene lists them in.
    for (int copy = 2; objects.count(path) != 0; ++copy) {
      path = path.substr(0, path.rfind('#') == std::string::npos ? path.size() : path.rfind('#')) +
             "#" + std::to_string(copy);
    }
    objects[path] = {object, axisAbove ? parent : object};
  }
  return objects;
}

// The keys that move the object on one track; empty for a track that holds
// only its rest key, or none.
inline std::vector<const RefKey*> MovingKeys(RefScene& scene, const UserObject& user,
                                             int subTrack) {
  std::vector<const RefKey*> keys;
  const RefAnimation* animation = scene.animation();
  const RefObjectTracks* tracks = animation ? animation->FindTracks(user.keysHolder) : nullptr;
  if (tracks == nullptr || HoldsOnlyRestKey(*tracks, subTrack, RestParts(*user.keysHolder))) {
    return keys;
  }
  for (int k = 0; k < tracks->KeyCount(subTrack); ++k) keys.push_back(tracks->Key(subTrack, k));
  return keys;
}

// Lights and cameras: the object file a conversion writes has none (a
// scene file holds them, but not their keys).
inline bool IsWrittenToObjectFiles(RefScene& scene, const UserObject& user) {
  const ObjectRole role = SceneRoles(scene).Of(user.object);
  return role != ObjectRole::kLight && role != ObjectRole::kCamera;
}

// The user objects of first that an object file holds are those of second,
// moved by the same keys (times exactly, the rest to the ASCII form's
// precision).
inline void ExpectSameMotion(RefScene& first, RefScene& second) {
  const std::map<std::string, UserObject> a = UserObjects(first);
  const std::map<std::string, UserObject> b = UserObjects(second);
  size_t written = 0;
  for (const auto& [path, object] : a) {
    if (!IsWrittenToObjectFiles(first, object)) continue;
    ++written;
    const auto found = b.find(path);
    ASSERT_NE(found, b.end()) << path;
    for (int track : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
      const std::vector<const RefKey*> keys = MovingKeys(first, object, track);
      const std::vector<const RefKey*> again = MovingKeys(second, found->second, track);
      ASSERT_EQ(keys.size(), again.size()) << path << " track " << track;
      for (size_t k = 0; k < keys.size(); ++k) {
        const RefKey* x = keys[k];
        const RefKey* y = again[k];
        const std::string key = path + " track " + std::to_string(track) + " key " +
                                std::to_string(k);
        // A file holds whole frames at 30 per second (a conversion warns of
        // the keys that it moves).
        EXPECT_EQ(RefKeyframes::NearestFrame(x->time()) / RefKeyframes::kFramesPerSecond,
                  y->time())
            << key;
        EXPECT_TRUE(NumbersMatch(x->tension(), y->tension(), kAsPrintedNanAlike)) << key;
        EXPECT_TRUE(NumbersMatch(x->continuity(), y->continuity(), kAsPrintedNanAlike)) << key;
        EXPECT_TRUE(NumbersMatch(x->bias(), y->bias(), kAsPrintedNanAlike)) << key;
        for (int v = 0; v < (track == kSubTrackRotation ? 4 : 3); ++v) {
          EXPECT_TRUE(NumbersMatch(x->value()[v], y->value()[v], kAsPrintedNanAlike))
              << key << " value " << v << ": " << x->value()[v] << " vs " << y->value()[v];
        }
      }
    }
  }
  // A scene file holds its lights and cameras besides.
  size_t writtenAgain = 0;
  for (const auto& [path, object] : b) writtenAgain += IsWrittenToObjectFiles(second, object);
  EXPECT_EQ(writtenAgain, written);
}

inline bool IsMoved(RefScene& scene, const UserObject& user) {
  for (int track : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
    if (!MovingKeys(scene, user, track).empty()) return true;
  }
  return false;
}

// A user's material: null alike, else the same properties.
inline void ExpectSameUserMaterial(const HostMaterial* a, const HostMaterial* b,
                                   const std::string& what) {
  ASSERT_EQ(a == nullptr, b == nullptr) << what;
  if (a != nullptr) ExpectSameMaterialProperties(*a, *b, kAsPrintedNanAlike, what);
}

// The scene of second is the scene of first as an object file holds it:
// the same user objects under the same paths, of the same roles, hidden
// alike, where no key moves them at the same place, with the same meshes
// and materials, moved by the same keys.
inline void ExpectSameUserScene(RefScene& first, RefScene& second) {
  const std::map<std::string, UserObject> a = UserObjects(first);
  const std::map<std::string, UserObject> b = UserObjects(second);
  const SceneRoles rolesA(first), rolesB(second);
  for (const auto& [path, object] : a) {
    if (!IsWrittenToObjectFiles(first, object)) continue;
    const auto found = b.find(path);
    ASSERT_NE(found, b.end()) << path;
    RefObject* x = object.object;
    RefObject* y = found->second.object;
    EXPECT_EQ(rolesA.Of(x), rolesB.Of(y)) << path;
    for (int property : {100, 101, 102}) {
      EXPECT_EQ(x->GetProperty(property, -1), y->GetProperty(property, -1))
          << path << " property " << property;
    }
    bool moved = false;
    for (std::string at = path; !moved; at = at.substr(0, at.rfind('/'))) {
      moved = IsMoved(first, a.at(at));
      if (at.find('/') == std::string::npos) break;
    }
    if (!moved) {
      for (int e = 0; e < 16; ++e) {
        EXPECT_TRUE(NumbersMatch(x->Transform().m[e], y->Transform().m[e], kAsPrintedNanAlike))
            << path << " transform " << e << ": " << x->Transform().m[e] << " vs "
            << y->Transform().m[e];
      }
    }
    if (rolesA.Of(x) == ObjectRole::kPolyhedron) {
      HostMesh* meshA = x->Mesh();
      HostMesh* meshB = y->Mesh();
      ExpectSameMesh(
          *meshA, *meshB, {kAsPrintedNanAlike}, path, [&](int32_t f, const std::string& face) {
            // The binary form keeps no hole material.
            if (meshA->FaceFlags(f) & kFaceHoleFlag) return;
            ExpectSameUserMaterial(FaceMaterialOf(meshA, f), FaceMaterialOf(meshB, f), face);
          });
    }
  }
  ExpectSameMotion(first, second);
}
