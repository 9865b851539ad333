/*
 * Exercises RefScene and what hangs from it: object lists, the parent tree, document properties,
 * materials, animation tracks and the rescale matrix. The tests build small scenes through the
 * host interfaces and then read them back, sometimes through RefScene's own accessors. Tree tests
 * link objects with SetParent and watch the order ForEachObject reports through a callback, or
 * what Delete does to lists, children and tracks. Property calls carry either a plain number or a
 * pointer in one intptr_t, so the property number decides how the value is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "refhost/ref_scene.h"

namespace {

// A face's slot holds the material's address as a number, which is why a slot can also hold a
// value that is no material at all.
MaterialSlot SlotOf(HostMaterial* material) { return reinterpret_cast<MaterialSlot>(material); }

TEST(RefSceneTest, ObjectsGoToTheirListsAndAreFoundById) {
  RefScene scene;
  HostObject* mesh = scene.CreateMesh();
  HostObject* camera = scene.CreateCamera();
  HostObject* light = scene.CreateLight();
  HostObject* bone = scene.CreateBone();
  mesh->SetId(40);
  bone->SetId(41);
  EXPECT_EQ(scene.Objects()->Count(), 4);
  EXPECT_EQ(scene.Meshes()->Count(), 1);
  EXPECT_EQ(scene.Cameras()->Item(0), camera);
  EXPECT_EQ(scene.Objects()->FindById(41), bone);
  // Id lookup is confined to the list it is asked of: the bone with id 41 is in Objects but not in
  // Meshes.
  EXPECT_EQ(scene.Meshes()->FindById(41), nullptr);
  EXPECT_EQ(light->Kind(), kKindLight);
  ASSERT_NE(light->LightFields(), nullptr);
  EXPECT_EQ(mesh->LightFields(), nullptr);
  EXPECT_EQ(camera->Mesh(), nullptr);
  EXPECT_EQ(mesh->GetProperty(100, 0), 1);  // visible until told otherwise
  // A property that was not set gives back the caller's default.
  EXPECT_EQ(mesh->GetProperty(223, -5), -5);
}

TEST(RefSceneTest, NewLightsShineWhiteWithShadowsAndNewCamerasHaveZoomOne) {
  RefScene scene;
  HostObject* light = scene.CreateLight();
  const HostLightFields& fields = *light->LightFields();
  EXPECT_EQ(fields.kind, kLightLocal);
  EXPECT_EQ(fields.colour[0], 1.0f);
  EXPECT_EQ(fields.colour[2], 1.0f);
  EXPECT_EQ(fields.intensity, 1.0f);
  EXPECT_EQ(light->Flags(), kShadowFlag);
  HostObject* camera = scene.CreateCamera();
  EXPECT_EQ(camera->GetViewAngle(), 0.761f);
  EXPECT_EQ(camera->Flags(), 0u);
  EXPECT_EQ(scene.CreateMesh()->Flags(), 0u);
}

TEST(RefSceneTest, NamesAreCutToTheBuffer) {
  RefScene scene;
  HostObject* object = scene.CreateMesh();
  // Room for four characters and the terminating null; GetName and GetDisplayName return the
  // characters copied, so the cut name gives 4.
  char buffer[5];
  EXPECT_EQ(object->GetName(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  object->SetName("Cylinder");
  EXPECT_EQ(object->GetDisplayName(buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "Cyli");
}

// The context handed to Record: what the walk has visited, in order, and after how many objects to
// stop it. The default limit is never reached.
struct Visit {
  std::vector<HostObject*> seen;
  size_t stopAfter = SIZE_MAX;
};

// Returning 0 ends the walk. With stopAfter at 2, the first call sees a size of 1 and returns 1;
// the second sees 2 and returns 0, so the second object is still recorded.
int Record(HostObject* object, void* context) {
  auto* visit = static_cast<Visit*>(context);
  visit->seen.push_back(object);
  return visit->seen.size() < visit->stopAfter ? 1 : 0;
}

TEST(RefSceneTest, WalkVisitsParentsBeforeChildrenAndSelectsByKind) {
  RefScene scene;
  // Made children first, so list order alone would be wrong.
  HostObject* leaf = scene.CreateMesh();
  HostObject* light = scene.CreateLight();
  HostObject* group = scene.CreateMesh();
  HostObject* top = scene.CreateMesh();
  HostObject* other = scene.CreateMesh();
  leaf->SetParent(group);
  light->SetParent(group);
  group->SetParent(top);

  Visit all;
  EXPECT_EQ(scene.ForEachObject(nullptr, kAllObjectKinds, Record, &all), 1);
  // Depth first: top leads to group, then group's children in the order they were made, and only
  // then the next root.
  EXPECT_EQ(all.seen, (std::vector<HostObject*>{top, group, leaf, light, other}));

  Visit polyhedra;
  scene.ForEachObject(nullptr, kKindPolyhedron, Record, &polyhedra);
  // The light drops out without disturbing the order of the rest.
  EXPECT_EQ(polyhedra.seen, (std::vector<HostObject*>{top, group, leaf, other}));

  Visit fromGroup;
  scene.ForEachObject(group, kAllObjectKinds, Record, &fromGroup);
  // Group, leaf and light would make three visits; the fourth shows that a start object does not
  // confine the walk to its own subtree.
  EXPECT_EQ(fromGroup.seen.front(), group);
  EXPECT_EQ(fromGroup.seen.size(), 4u);

  Visit stopped;
  stopped.stopAfter = 2;
  // The walk passes the stop on: 0 when the callback ended it, 1 when it ran to the end.
  EXPECT_EQ(scene.ForEachObject(nullptr, kAllObjectKinds, Record, &stopped), 0);
  EXPECT_EQ(stopped.seen.size(), 2u);
}

TEST(RefSceneTest, WalkEndsOnAParentCycle) {
  RefScene scene;
  HostObject* a = scene.CreateMesh();
  HostObject* b = scene.CreateMesh();
  HostObject* self = scene.CreateBone();
  a->SetParent(b);
  b->SetParent(a);
  self->SetParent(self);
  Visit visit;
  EXPECT_EQ(scene.ForEachObject(nullptr, kAllObjectKinds, Record, &visit), 1);
  // None of the three has a parentless ancestor, so a walk from the roots alone would miss them,
  // and one that followed the links blindly would not end. Each must be visited exactly once.
  EXPECT_EQ(visit.seen, (std::vector<HostObject*>{a, b, self}));
}

TEST(RefSceneTest, DeleteLeavesEveryListAtOnceAndChildrenTakeTheParent) {
  RefScene scene;
  HostObject* top = scene.CreateMesh();
  HostObject* first = scene.CreateCamera();
  HostObject* second = scene.CreateCamera();
  HostObject* child = scene.CreateMesh();
  first->SetId(9);
  first->SetParent(top);
  child->SetParent(first);
  // Gives the camera tracks before it is deleted, so that the last check has something to find
  // gone.
  scene.GetAnimation(1)->GetObjectTracks(first)->AddPositionKey(0);
  first->Delete();
  EXPECT_EQ(scene.Cameras()->Count(), 1);
  EXPECT_EQ(scene.Cameras()->Item(0), second);
  EXPECT_EQ(scene.Objects()->Count(), 3);
  EXPECT_EQ(scene.Objects()->FindById(9), nullptr);
  EXPECT_EQ(child->Parent(), top);
  EXPECT_EQ(scene.animation()->FindTracks(first), nullptr);
}

TEST(RefSceneTest, DeleteHandsChildrenToTheParentAfterTheyMovedOrWent) {
  RefScene scene;
  HostObject* top = scene.CreateMesh();
  HostObject* group = scene.CreateMesh();
  HostObject* moved = scene.CreateMesh();
  HostObject* gone = scene.CreateMesh();
  group->SetParent(top);
  moved->SetParent(top);
  // Moved from top to group, so group must hold it as a child by the time group is deleted, and
  // top must get it back then.
  moved->SetParent(group);
  gone->SetParent(group);
  // Deleted before its parent; group's own deletion must no longer reach for it.
  gone->Delete();
  group->Delete();
  EXPECT_EQ(moved->Parent(), top);
  top->Delete();
  // Top had no parent to hand on, so its child becomes a root.
  EXPECT_EQ(moved->Parent(), nullptr);
}

TEST(RefSceneTest, DocumentPropertiesAreKept) {
  RefScene scene;
  const int32_t angles[3] = {1, -2, 3};
  EXPECT_EQ(scene.SetProperty(kDocViewAngles, reinterpret_cast<intptr_t>(angles)), 1);
  EXPECT_EQ(scene.SetProperty(kDocForm, 2), 1);
  EXPECT_EQ(scene.SetProperty(kDocName, reinterpret_cast<intptr_t>("Caligari Object")), 1);
  // A property number the document does not keep is refused with 0.
  EXPECT_EQ(scene.SetProperty(2, 0), 0);
  EXPECT_EQ(scene.documentName(), "Caligari Object");
  EXPECT_EQ(scene.documentForm(), 2);
  EXPECT_EQ(scene.viewAngles()[1], -2);
  // Seven characters and the terminating null fit, so the 15 characters of the name are cut to
  // "Caligar".
  char name[8];
  EXPECT_EQ(scene.GetProperty(kDocName, name, sizeof name), 1);
  EXPECT_STREQ(name, "Caligar");
  float angle;
  // Property 21 has no value until SetSmoothingAngle gives it one; until then the read returns 0.
  EXPECT_EQ(scene.GetProperty(21, &angle, sizeof angle), 0);
  scene.SetSmoothingAngle(0.25f);
  EXPECT_EQ(scene.GetProperty(21, &angle, sizeof angle), 1);
  EXPECT_EQ(angle, 0.25f);
}

TEST(RefMaterialTest, PropertiesKeepTheirKindsAndTextsAreCut) {
  RefScene scene;
  HostMaterial* material = scene.CreateMaterial();
  const float colour[3] = {0.5f, 0.25f, 1};
  const float alpha = 0.75f;
  // An unset number reads as 0. Numbers come back as the return value, so they need no buffer.
  EXPECT_EQ(material->GetProperty(kMatShading, nullptr, 0), 0);
  EXPECT_EQ(material->SetProperty(kMatShading, 3), 1);
  EXPECT_EQ(material->SetProperty(kMatColour, reinterpret_cast<intptr_t>(colour)), 1);
  EXPECT_EQ(material->SetProperty(kMatAlpha, reinterpret_cast<intptr_t>(&alpha)), 1);
  EXPECT_EQ(material->SetProperty(kMatTextureFile, reinterpret_cast<intptr_t>("wood.bmp")), 1);
  EXPECT_EQ(material->SetProperty(999, reinterpret_cast<intptr_t>(&alpha)), 0);
  // Alpha is passed by address, so 0 here is a null pointer and not an alpha of zero; it is
  // refused and the earlier value stays.
  EXPECT_EQ(material->SetProperty(kMatAlpha, 0), 0);

  EXPECT_EQ(material->GetProperty(kMatShading, nullptr, 0), 3);
  float read[3] = {};
  EXPECT_NE(material->GetProperty(kMatColour, read, sizeof read), 0);
  EXPECT_EQ(read[2], 1.0f);
  EXPECT_EQ(material->GetProperty(kMatSpecular, read, sizeof read), 0);
  // The colour needs three floats, 12 bytes; a buffer of 4 is refused, whereas a text that does
  // not fit is cut.
  EXPECT_EQ(material->GetProperty(kMatColour, read, 4), 0);  // too small
  char text[5];
  EXPECT_NE(material->GetProperty(kMatTextureFile, text, sizeof text), 0);
  EXPECT_STREQ(text, "wood");

  // Setting the texture file name is what made map 0 available; no other map was set, so map 1 is
  // null.
  const HostMaterialMap* texture = material->GetMap(0);
  ASSERT_NE(texture, nullptr);
  EXPECT_NE(texture->inUse, 0);
  EXPECT_STREQ(texture->file->fileName, "wood.bmp");
  EXPECT_EQ(material->GetMap(1), nullptr);
  material->SetExportNumber(4);
  EXPECT_EQ(material->ExportNumber(), 4);
}

TEST(RefSceneTest, EqualMaterialsBecomeOneAndFacesFollow) {
  RefScene scene;
  const float grey[3] = {0.5f, 0.5f, 0.5f}, red[3] = {1, 0, 0};
  HostMaterial* first = scene.CreateMaterial();
  HostMaterial* other = scene.CreateMaterial();
  HostMaterial* same = scene.CreateMaterial();
  first->SetProperty(kMatColour, reinterpret_cast<intptr_t>(grey));
  other->SetProperty(kMatColour, reinterpret_cast<intptr_t>(red));
  same->SetProperty(kMatColour, reinterpret_cast<intptr_t>(grey));
  first->SetId(0);
  same->SetId(1);  // ids do not keep materials apart

  HostMesh* meshes[2] = {scene.CreateMesh()->Mesh(), scene.CreateMesh()->Mesh()};
  for (HostMesh* mesh : meshes) {
    mesh->SetFaceCount(3, 3, 1);
    mesh->AllocFaceMaterials();
    mesh->FaceMaterial(0) = SlotOf(same);
    mesh->FaceMaterial(1) = SlotOf(other);
    // No material's slot; joining must leave it as it is.
    mesh->FaceMaterial(2) = 5;
  }
  EXPECT_EQ(scene.JoinEqualMaterials(), 1);
  ASSERT_EQ(scene.Materials()->Count(), 2);
  // Of two equal materials the earlier one stays, and faces that used the later one are pointed at
  // it, in both meshes.
  EXPECT_EQ(scene.Materials()->Item(0), first);
  EXPECT_EQ(scene.Materials()->Item(1), other);
  for (HostMesh* mesh : meshes) {
    EXPECT_EQ(mesh->FaceMaterial(0), SlotOf(first));
    EXPECT_EQ(mesh->FaceMaterial(1), SlotOf(other));
    EXPECT_EQ(mesh->FaceMaterial(2), 5u);
  }
}

TEST(RefSceneTest, AnimationKeepsKeysInTimeOrderAndTheFrameRate) {
  RefScene scene;
  // With 0 the call only looks for an animation; with 1 it makes one if there is none. Later calls
  // give the same one.
  EXPECT_EQ(scene.GetAnimation(0), nullptr);
  HostAnimation* animation = scene.GetAnimation(1);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(scene.GetAnimation(0), animation);
  animation->SetFrameRate(25);
  animation->Notify(3);
  EXPECT_EQ(scene.animation()->frameRate(), 25.0f);
  EXPECT_EQ(scene.animation()->notifications(), std::vector<int>{3});

  HostObjectTracks* tracks = animation->GetObjectTracks(scene.CreateMesh());
  const float late[3] = {9, 9, 9};
  tracks->AddPositionKey(2.0f)->SetVector(late);
  // Added second but earlier in time, so it must read as key 0 and push the key at 2.0 to index 1.
  HostKey* early = tracks->AddPositionKey(1.0f);
  tracks->AddRotationKey(0.0f)->SetRotation({{0, 0, 1, 0}});
  EXPECT_EQ(tracks->KeyCount(kSubTrackPosition), 2);
  EXPECT_EQ(tracks->KeyAt(kSubTrackPosition, 0), early);
  float value[3];
  tracks->KeyAt(kSubTrackPosition, 1)->GetVector(value);
  EXPECT_EQ(value[0], 9.0f);
  Rotation4f rotation;
  tracks->KeyAt(kSubTrackRotation, 0)->GetRotation(&rotation);
  EXPECT_EQ(rotation.v[2], 1.0f);
  EXPECT_EQ(tracks->KeyAt(kSubTrackScale, 0), nullptr);
  // A track number out of range counts as empty.
  EXPECT_EQ(tracks->KeyCount(7), 0);
  tracks->SetTrackFlags(kSubTrackPosition, tracks->GetTrackFlags(kSubTrackPosition) | 0x20000);
  EXPECT_EQ(tracks->GetTrackFlags(kSubTrackPosition), 0x20000u);
}

// Keys may arrive in any order and between reads; equal times keep the
// order they came in, and a time that is not a number goes last.
TEST(RefSceneTest, KeysAddedOutOfOrderReadInTimeOrder) {
  RefScene scene;
  HostObjectTracks* tracks = scene.GetAnimation(1)->GetObjectTracks(scene.CreateMesh());
  // The tag goes into the key's x value, so the reading loop can tell which addition each key came
  // from.
  auto add = [&](float time, float tag) {
    const float value[3] = {tag, 0, 0};
    tracks->AddScaleKey(time)->SetVector(value);
  };
  add(3, 1);
  add(std::nanf(""), 2);
  add(1, 3);
  ASSERT_EQ(tracks->KeyCount(kSubTrackScale), 3);  // a read between additions
  add(1, 4);
  add(0, 5);
  add(3, 6);
  // By time: 0 (tag 5), 1 (tags 3 and 4 as added), 3 (tags 1 and 6 as added), then the NaN key
  // (tag 2).
  const float wanted[] = {5, 3, 4, 1, 6, 2};
  ASSERT_EQ(tracks->KeyCount(kSubTrackScale), 6);
  for (int i = 0; i < 6; ++i) {
    float value[3];
    tracks->KeyAt(kSubTrackScale, i)->GetVector(value);
    EXPECT_EQ(value[0], wanted[i]) << "key " << i;
  }
}

TEST(RefSceneTest, RescaleMakesTheLargestWorldExtentTheSize) {
  RefScene scene;
  Matrix4d rescale;
  // An empty scene has no extent to divide by: the call returns 0 and the matrix's first entry is
  // 1.
  EXPECT_EQ(scene.ComputeRescaleMatrix(&rescale, 3.6f, 1), 0);
  EXPECT_EQ(rescale.at(0, 0), 1.0);
  HostObject* object = scene.CreateMesh();
  object->Mesh()->SetVertexCount(2, 1);
  object->Mesh()->Vertices()[0] = {0, 0, 0};
  object->Mesh()->Vertices()[1] = {1, 2, 0.5f};
  object->Transform().at(1, 1) = 4;  // y grows to 8 in the world
  ASSERT_EQ(scene.ComputeRescaleMatrix(&rescale, 3.6f, 1), 1);
  // The world extents are 1, 8 and 0.5, so the factor is 3.6 / 8 = 0.45, the same on every axis.
  // Without the object's transform y would be 2 and the factor 1.8.
  EXPECT_NEAR(rescale.at(0, 0), 0.45, 1e-6);
  EXPECT_NEAR(rescale.at(2, 2), 0.45, 1e-6);
  EXPECT_EQ(rescale.at(3, 0), 0.0);
  EXPECT_EQ(rescale.at(3, 3), 1.0);
}

}  // namespace
