// Lights as KHR_lights_punctual lights and cameras as perspective cameras,
// with the rotation that turns glTF's way of pointing them (along -Z, +Y
// up) to the host object's.
#pragma once

#include <tiny_gltf.h>

#include "host/types.h"

class RefObject;

tinygltf::Light LightOf(RefObject& light);
// reach: the distance from the camera to the farthest point of the scene,
// which sets its near and far planes.
tinygltf::Camera CameraOf(const RefObject& camera, double reach);

// The rotation a light or camera needs on the node that carries it.
Matrix4d LensOf(RefObject& object);
