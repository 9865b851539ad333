/*
 * Prepares the keyframe module on the scene, then walks its node tree with a stack of child lists,
 * adding up for each node the keys its channel plans leave unwritten.
 */
#include "tools/cobtool/hosting/key_limits.h"

#include "format/channel_plan.h"
#include "refhost/ref_keyframes.h"
#include "refhost/ref_scene.h"

std::vector<KeysLeftOut> KeysAnObjectFileCannotHold(RefScene& scene) {
  std::vector<KeysLeftOut> leftOut;
  if (scene.animation() == nullptr) return leftOut;
  RefKeyframes keyframes;
  keyframes.SetScene(&scene);
  if (keyframes.Prepare() == 0) return leftOut;
  std::vector<HostList*> pending = {keyframes.TopLevelNodes()};
  while (!pending.empty()) {
    HostList* nodes = pending.back();
    pending.pop_back();
    for (int i = 0; nodes != nullptr && i < nodes->Count(); ++i) {
      auto* node = ListItem<HostKeyframeNode>(nodes, i);
      int64_t keys = 0;
      const auto count = [&](int subTrack) { return keyframes.KeyCount(node, subTrack); };
      for (const SubTrackPlan& plan : PlanChannels(count)) keys += plan.unwritten;
      if (keys > 0) leftOut.push_back({node->Name(), keys});
      // A node without children may push null; the loop condition above skips it.
      pending.push_back(node->Children());
    }
  }
  return leftOut;
}
