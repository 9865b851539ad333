// The keys of a scene file's lights and cameras: an import puts them on
// an axis object above the light or camera, which no export writes, so the
// scene file gives them back as the channels the import read them from.
#pragma once

#include <cstdint>

class BodyWriter;
class HostObject;
class RefScene;
class SceneRoles;

// The axis object above object that holds keys beyond rest keys; null
// when there is none.
HostObject* KeyedAxisAbove(RefScene& scene, const SceneRoles& roles, const HostObject& object);

// The axis object's keys as Chan chunks hanging from parentId, taken back
// from the axis object's rest place as the import folded them in, on the
// frames of framesPerSecond (the rate the file says); ids from *nextId on.
void WriteAxisKeys(BodyWriter& body, RefScene& scene, HostObject& axis, int32_t parentId,
                   float framesPerSecond, int32_t* nextId);
