// A scene as its user sees it, for tests that compare two scenes: the
// objects without the import's scaffolding (axis objects, an export's
// placeholders), each under its path of user objects, with the keys that
// move it (its axis object's, when it has one), tracks that hold only a
// rest key left out.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "refhost/ref_scene.h"
#include "refhost/scaffolding.h"
#include "tests/import_support.h"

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

// The same user objects, moved by the same keys (times exactly, the rest to
// the ASCII form's precision).
inline void ExpectSameMotion(RefScene& first, RefScene& second) {
  const std::map<std::string, UserObject> a = UserObjects(first);
  const std::map<std::string, UserObject> b = UserObjects(second);
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [path, object] : a) {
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
        EXPECT_EQ(x->time(), y->time()) << key;
        EXPECT_TRUE(CloseAsPrinted(x->tension(), y->tension())) << key;
        EXPECT_TRUE(CloseAsPrinted(x->continuity(), y->continuity())) << key;
        EXPECT_TRUE(CloseAsPrinted(x->bias(), y->bias())) << key;
        for (int v = 0; v < (track == kSubTrackRotation ? 4 : 3); ++v) {
          EXPECT_TRUE(CloseAsPrinted(x->value()[v], y->value()[v]))
              << key << " value " << v << ": " << x->value()[v] << " vs " << y->value()[v];
        }
      }
    }
  }
}
