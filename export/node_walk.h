// The keyframe module's node tree, depth first: a node before its children,
// a child's whole subtree before the parent's next sibling. The walk keeps
// its own stack, so that no depth of the tree runs the thread out of stack.
#pragma once

#include <vector>

#include "host/animation.h"
#include "host/list.h"

// Calls visit(node) for each node under nodes (may be null), each list's
// count read afresh after every node, until visit returns false; returns
// whether every node was visited.
template <typename Visit>
bool VisitNodes(HostList* nodes, Visit visit) {
  struct Level {
    HostList* nodes;
    int next;
  };
  std::vector<Level> levels;
  if (nodes) levels.push_back({nodes, 0});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next >= level.nodes->Count()) {
      levels.pop_back();
      continue;
    }
    auto* node = ListItem<HostKeyframeNode>(level.nodes, level.next++);
    if (!node) continue;
    if (!visit(node)) return false;
    if (HostList* children = node->Children()) levels.push_back({children, 0});
  }
  return true;
}
