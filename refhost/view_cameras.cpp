/*
 * Recognises a saved view's camera by its kind, its missing plug-in record and its name, where any
 * ViewNumberOf result from 0 up is a match.
 */
#include "refhost/view_cameras.h"

#include <cctype>

#include "refhost/ref_object.h"

namespace {
constexpr char kPrefix[] = "View ";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr size_t kMostDigits = 5;
}  // namespace

int ViewNumberOf(const std::string& name) {
  if (name.compare(0, kPrefixLength, kPrefix) != 0) return -1;
  size_t at = kPrefixLength;
  int number = 0;
  // Five digits keep number within 99999; a sixth stays in subView, so "View 123456,Camera" gives
  // -1.
  while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) &&
         at - kPrefixLength < kMostDigits) {
    number = number * 10 + (name[at++] - '0');
  }
  if (at == kPrefixLength) return -1;
  const std::string subView = name.substr(at);
  return subView == ",Perspective" || subView == ",Camera" ? number : -1;
}

bool IsViewCamera(const RefObject& object) {
  return object.Kind() == kKindCamera && !object.heldPluginRecord() &&
         (object.name().empty() || ViewNumberOf(object.name()) >= 0);
}
