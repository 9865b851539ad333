// Lights as KHR_lights_punctual lights and cameras as perspective cameras,
// with the rotation that turns glTF's way of pointing them (along -Z, +Y
// up) to the host object's.
#pragma once

#include <string>

#include <tiny_gltf.h>

#include "host/types.h"

class LitModels;
class RefObject;

// Its intensity in photometric units, from how far the models it lights
// are (the light is one given to models).
tinygltf::Light LightOf(RefObject& light, const LitModels& models);
// name: UTF-8. reach: the distance from the camera to the farthest point
// of the scene, which sets its near and far planes.
tinygltf::Camera CameraOf(const RefObject& camera, const std::string& name, double reach);

// The rotation a light or camera needs on the node that carries it.
Matrix4d LensOf(RefObject& object);
