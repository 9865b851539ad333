// A scene with something of every kind the glTF writer writes: groups, a
// face with a hole, a textured and placed material, smooth and faceted
// surfaces, the three kinds of light, a camera and keys on every sub-track.
#pragma once

#include <cmath>
#include <string>

#include "tests/gltf/support/gltf_test_support.h"

// An eight-sided prism of radius 1 and height 2 standing on z = 0.
inline TestMesh Prism(HostMaterial* material) {
  // Ring corner i puts its lower vertex at index 2i and its upper one at 2i + 1. Every face below
  // is built from that numbering, so the two pushes in the first loop must stay paired and in this
  // order.
  TestMesh prism;
  constexpr int kSides = 8;
  for (int i = 0; i < kSides; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / kSides;
    prism.vertices.push_back({std::cos(a), std::sin(a), 0});
    prism.vertices.push_back({std::cos(a), std::sin(a), 2});
  }
  TestFace bottom, top;
  for (int i = 0; i < kSides; ++i) {
    // The modulo closes the ring: for i = 7, j is 0 and the side is 14, 0, 1, 15. Sides run
    // counter-clockwise seen from outside.
    const int j = (i + 1) % kSides;
    prism.faces.push_back({{2 * i, 2 * j, 2 * j + 1, 2 * i + 1}, {}, material});
    // Inserting at the front reverses the ring, so the bottom winds to face down while the top,
    // appended in order, faces up.
    bottom.vertices.insert(bottom.vertices.begin(), 2 * i);
    top.vertices.push_back(2 * i + 1);
  }
  bottom.material = top.material = material;
  prism.faces.push_back(bottom);
  prism.faces.push_back(top);
  return prism;
}

// Stores textureName in the material without opening it; providing the image is left to the
// caller.
inline void BuildShowcase(RefScene& scene, const std::string& textureName) {
  RefObject* table = AddGroup(scene, "Table");
  table->SetTransform(Placement(1, 20, {0, 0, 0}));

  HostMaterial* wood = AddMaterial(scene, {0.8f, 0.6f, 0.4f}, 30);
  SetMaterialText(*wood, kMatTextureFile, textureName);
  SetMaterialFloat(*wood, kMatTextureRepeatS, 2);
  SetMaterialFloat(*wood, kMatTextureRepeatT, 2);
  SetMaterialColour(*wood, kMatSpecular, MaterialColour{0.4f, 0.4f, 0.4f});
  TestMesh top;
  top.vertices = {{-2, -2, 2}, {2, -2, 2}, {2, 2, 2}, {-2, 2, 2},
                  {-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}};
  // Both rings share one mapping, u = (x + 2) / 4 and v = (y + 2) / 4 - 1, so the texture runs on
  // unbroken around the hole: corner (-1, -1) gets (0.25, -0.75).
  top.textureVertices = {{0, -1},         {1, -1},         {1, 0},          {0, 0},
                         {0.25f, -0.75f}, {0.75f, -0.75f}, {0.75f, -0.25f}, {0.25f, -0.25f}};
  // The hole's ring, 4, 7, 6, 5, winds the opposite way to the outline's.
  top.faces = {{{0, 1, 2, 3}, {0, 1, 2, 3}, wood}, {{4, 7, 6, 5}, {4, 7, 6, 5}, nullptr, true}};
  RefObject* plate = AddPolyhedron(scene, "Top", top, table);

  HostMaterial* metal = AddMaterial(scene, {0.3f, 0.3f, 0.35f}, 50);
  HostMaterial* glass = AddMaterial(scene, {0.5f, 0.8f, 1}, 0);
  SetMaterialFloat(*glass, kMatAlpha, 0.4f);
  RefObject* leg = AddPolyhedron(scene, "Leg", Prism(metal), table);
  Matrix4d thin = refmath::Identity();
  thin.at(0, 0) = thin.at(1, 1) = 0.2f;
  // Transforms are set in world terms, the local one multiplied first, so the leg takes on the
  // table's 20 degree turn. Its height stays 2, which brings it up to the plate at z = 2.
  leg->SetTransform(refmath::Product(thin, table->Transform()));
  TestMesh vase = Prism(glass);
  RefObject* axis = AddGroup(scene, "Axis.Vase", plate);
  axis->SetTransform(Placement(1, 0, {1.5f, 1.5f, 2}));
  RefObject* vaseObject = AddPolyhedron(scene, "Vase", vase, axis);
  // The same point as its axis, so the vase turns and grows about its own foot.
  vaseObject->SetTransform(Placement(0.3f, 0, {1.5f, 1.5f, 2}));

  HostAnimation* animation = scene.GetAnimation(1);
  HostObjectTracks* tracks = animation->GetObjectTracks(axis);
  const float positions[3][3] = {{1.5f, 1.5f, 2}, {1.5f, -1.5f, 2.5f}, {-1.5f, -1.5f, 2}};
  for (int k = 0; k < 3; ++k) {
    HostKey* key = tracks->AddPositionKey(static_cast<float>(k));
    // The first key repeats the place the axis was given above, so the motion starts from the
    // resting pose.
    key->SetVector(positions[k]);
    key->Tension() = 0.2f;
  }
  const float s = std::sqrt(0.5f);
  tracks->AddRotationKey(0)->SetRotation({{0, 0, 0, 1}});
  // A quarter turn about z, as x, y, z, w: sin 45 and cos 45 degrees are both the root of one
  // half.
  tracks->AddRotationKey(2)->SetRotation({{0, 0, s, s}});
  const float sizes[2][3] = {{1, 1, 1}, {1, 1, 1.5f}};
  for (int k = 0; k < 2; ++k) tracks->AddScaleKey(2.0f * k)->SetVector(sizes[k]);

  auto* lamp = static_cast<RefObject*>(scene.CreateLight());
  lamp->SetName("Lamp");
  *lamp->LightFields() = {kLightSpot, {1, 0.9f, 0.7f}, 3, 0, 0, 0.6f, 0.4f, {0, 0, 1}};
  Matrix4d above = refmath::Identity();
  // Negating y and z together is a half turn about x; negating z alone would mirror the lamp.
  above.at(1, 1) = above.at(2, 2) = -1;  // pointing down
  above.at(3, 2) = 8;
  lamp->SetTransform(above);
  auto* sun = static_cast<RefObject*>(scene.CreateLight());
  sun->SetName("Sun");
  *sun->LightFields() = {kLightInfinite, {1, 1, 1}, 1, 0, 0, 0, 0, {0, 0, 1}};
  auto* bulb = static_cast<RefObject*>(scene.CreateLight());
  bulb->SetName("Bulb");
  *bulb->LightFields() = {kLightLocal, {1, 1, 0.8f}, 2, 0, 0, 0, 0, {0, 0, 1}};
  bulb->SetTransform(Placement(1, 0, {-3, 3, 4}));

  auto* camera = static_cast<RefObject*>(scene.CreateCamera());
  camera->SetName("Camera");
  camera->SetViewAngle(0.761f);
  camera->SetLookDirection({0, 0, 1}, 1);
  camera->SetUpDirection({0, 1, 0}, 1);
  Matrix4d view = refmath::Identity();  // at (0, -10, 3), looking along +y, z up
  view.at(1, 1) = 0;
  view.at(1, 2) = 1;
  view.at(2, 1) = 1;
  view.at(2, 2) = 0;
  // Row 2 sends the look (0, 0, 1) to +y and row 1 sends the up to +z. With those two axes
  // exchanged, x must be negated to keep the matrix a rotation rather than a mirroring.
  view.at(0, 0) = -1;
  view.at(3, 1) = -10;
  view.at(3, 2) = 3;
  camera->SetTransform(view);
}
