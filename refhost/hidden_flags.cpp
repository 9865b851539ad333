/*
 * Reads two of an object's properties; either one alone is enough to hide it.
 */
#include "refhost/hidden_flags.h"

#include "host/object.h"

namespace {
constexpr int kShownProperty = 100;
constexpr int kHiddenProperty = 223;
}  // namespace

bool IsHidden(const HostObject& object) {
  return object.GetProperty(kShownProperty, 1) == 0 || object.GetProperty(kHiddenProperty, 0) != 0;
}
