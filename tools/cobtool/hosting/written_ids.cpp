/*
 * Has the keyframe module number the scene's nodes, keeps the ids by object, and answers lookups
 * by climbing parent links.
 */
#include "tools/cobtool/hosting/written_ids.h"

#include <functional>

#include "host/list.h"
#include "refhost/ref_keyframes.h"
#include "refhost/ref_scene.h"

WrittenIds ExportedIds(RefScene& scene) {
  RefKeyframes keyframes;
  keyframes.SetScene(&scene);
  WrittenIds ids;
  // An empty map makes both lookups below return 0.
  if (keyframes.Prepare() == 0) return ids;
  const std::function<void(HostList*)> walk = [&](HostList* nodes) {
    for (int i = 0; nodes && i < nodes->Count(); ++i) {
      auto* node = ListItem<RefKeyframeNode>(nodes, i);
      // emplace keeps the first id should an object come up twice.
      ids.emplace(node->object(), node->GetId());
      walk(node->Children());
    }
  };
  walk(keyframes.TopLevelNodes());
  return ids;
}

int32_t ParentChunkId(const HostObject& object, const WrittenIds& ids) {
  for (const HostObject* up = object.Parent(); up != nullptr; up = up->Parent()) {
    if (auto found = ids.find(up); found != ids.end()) return found->second;
    // Ends the climb when the parent links lead back to object itself.
    if (up == &object) break;
  }
  return 0;
}

int32_t NearestChunkId(const HostObject& object, const WrittenIds& ids) {
  if (auto found = ids.find(&object); found != ids.end()) return found->second;
  return ParentChunkId(object, ids);
}
