// Import, export, import again: the second scene is the first, in both
// forms and across forms, apart from what the export changes by design
// (colours within 0 to 1, factors within 0 to 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/module.h"
#include "host/material_maps.h"
#include "plugin/operations.h"
#include "tests/support/cob_builder.h"
#include "tests/support/import_support.h"
#include "tests/support/scene_comparison.h"
#include "tests/support/small_stack.h"
#include "tests/support/user_scene.h"

namespace {


// Names from the top of the hierarchy down to the object.
std::string PathOf(const HostObject* object) {
  std::string path = NameOf(object);
  for (const HostObject* up = object->Parent(); up; up = up->Parent()) {
    path = NameOf(up) + "/" + path;
  }
  return path;
}

std::string Export(ImportedScene& scene, bool ascii) {
  scene.services.SetIntSetting(kPluginId, "Rescale", 0);
  MemoryStream out;
  EXPECT_EQ(ExportFile(scene.services, scene.scene, out, ascii), 1);
  return out.text();
}

// What a material reads back as after the export: the colour as the host
// holds it, brought into [0, 1], ka and ks from the ambient and specular
// means relative to it (at most 1), and the maps where they were.
struct ExpectedMaterial {
  float colour[3];
  float ambient[3];
  float specular[3];
  intptr_t shading;
  float alpha;
  float facetAngle;
  std::string texture;  // "<none>" when no texture sub-record is written
  float texturePlacement[4];  // repeats s, t, offsets s, t (1, 1, 0, 0 when absent)
  std::string bump;
  float bumpPlacement[4];
  float amplitude;
};

constexpr std::array<int, 4> kBumpPlacement = RepeatsThenOffsets(kBumpMapProperties);

// The whole degrees the mesh's smoothing angle (or else the scene's) stands
// for: a facet angle read from a file comes back as it was, not a degree
// less for the float's rounding.
int32_t ExportedFacetAngle(HostScene& scene, HostMesh* mesh) {
  float f = 0;
  double angle = scene.GetProperty(21, &f, sizeof f) ? f * 57.29577951308232
                                                     : -57.29577951308232;
  float g = 0;
  if (mesh->GetProperty(300, &g, sizeof g) && g >= 0) {
    angle = g * 180 * 0.3183098861837907;
  }
  const double whole = std::round(angle);
  return static_cast<int32_t>(std::abs(angle - whole) < 1e-3 ? whole : std::trunc(angle));
}

ExpectedMaterial AfterExport(const HostMaterial* m, HostScene& scene,
                             HostMesh* mesh, intptr_t unsetShading) {
  ExpectedMaterial e{};
  const MaterialColour colour = MaterialColourOf(*m, kMatColour).value_or(MaterialColour{});
  const MaterialColour ambient = MaterialColourOf(*m, kMatAmbient).value_or(MaterialColour{});
  const MaterialColour specular = MaterialColourOf(*m, kMatSpecular).value_or(MaterialColour{});
  float c[3];
  float largest = 0;
  for (int i = 0; i < 3; ++i) {
    c[i] = colour[i];
    if (i == 0 || c[i] > largest) largest = c[i];
  }
  for (float& v : c) {
    if (largest > 1) v /= largest;
    v = std::clamp(v, 0.0f, 1.0f);
  }
  auto mean = [](const float* v) { return (v[0] + v[1] + v[2]) * 0.33333334f; };
  float ka = 0.1f, ks = 0.1f;
  if (mean(c) != 0) {
    ka = mean(ambient.data()) / mean(c);
    ks = mean(specular.data()) / mean(c);
  }
  ka = std::clamp(ka, 0.0f, 1.0f);
  ks = std::clamp(ks, 0.0f, 1.0f);
  for (int i = 0; i < 3; ++i) {
    e.colour[i] = c[i];
    e.ambient[i] = c[i] * ka;
    e.specular[i] = c[i] * ks;
  }
  const intptr_t shading = MaterialShading(*m);
  e.shading = shading == 0 ? unsetShading : shading == 3 ? 3 : 2;
  e.alpha = MaterialFloat(*m, kMatAlpha).value_or(0);
  // The record keeps the angle's low 8 bits, read back as 0 to 255 degrees.
  const auto degrees =
      static_cast<uint8_t>(ExportedFacetAngle(scene, mesh) & 0xFF);
  e.facetAngle = static_cast<float>(degrees * 0.017453292519943295);

  const HostMaterialMap* texture = m->GetMap(0);
  const std::string textureText =
      MaterialText(*m, kMatTextureFile, kTestTextCapacity).value_or("<none>");
  e.texture = "<none>";
  if ((texture && texture->inUse) || textureText != "<none>") {
    e.texture = texture && texture->file ? texture->file->fileName : textureText;
  }
  constexpr std::array<int, 4> placement = RepeatsThenOffsets(kTextureMapProperties);
  const float plain[4] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) {
    e.texturePlacement[i] = MaterialFloat(*m, placement[i]).value_or(plain[i]);
    e.bumpPlacement[i] = MaterialFloat(*m, kBumpPlacement[i]).value_or(plain[i]);
  }
  const HostMaterialMap* bump = m->GetMap(1);
  const std::string bumpText = MaterialText(*m, kMatBumpFile, kTestTextCapacity).value_or("<none>");
  e.bump = "<none>";
  if (bumpText != "<none>" || (bump && bump->file)) {
    e.bump = bump && bump->file ? bump->file->fileName : bumpText;
  }
  e.amplitude = MaterialFloat(*m, kMatBumpAmplitude).value_or(0);
  return e;
}

void ExpectColour(const HostMaterial* m, int property, const float* expected,
                  const std::string& what) {
  const std::optional<MaterialColour> got = MaterialColourOf(*m, property);
  ASSERT_TRUE(got) << what << " " << property;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(CloseAsPrinted((*got)[i], expected[i]))
        << what << " " << property << "[" << i << "]: " << (*got)[i] << " vs " << expected[i];
  }
}

void ExpectFloat(const HostMaterial* m, int property, float expected,
                 const std::string& what) {
  const std::optional<float> got = MaterialFloat(*m, property);
  ASSERT_TRUE(got) << what << " " << property;
  EXPECT_TRUE(CloseAsPrinted(*got, expected))
      << what << " " << property << ": " << *got << " vs " << expected;
}

void ExpectMaterial(const HostMaterial* m, const ExpectedMaterial& e,
                    const std::string& what) {
  ExpectColour(m, kMatColour, e.colour, what);
  ExpectColour(m, kMatAmbient, e.ambient, what);
  ExpectColour(m, kMatSpecular, e.specular, what);
  EXPECT_EQ(MaterialShading(*m), e.shading) << what;
  ExpectFloat(m, kMatAlpha, e.alpha, what);
  ExpectFloat(m, kMatFacetAngle, e.facetAngle, what);
  EXPECT_EQ(MaterialText(*m, kMatTextureFile, kTestTextCapacity).value_or("<none>"), e.texture)
      << what;
  if (e.texture != "<none>") {
    ExpectFloat(m, kMatTextureRepeatS, e.texturePlacement[0], what);
    ExpectFloat(m, kMatTextureRepeatT, e.texturePlacement[1], what);
    ExpectFloat(m, kMatTextureOffsetS, e.texturePlacement[2], what);
    ExpectFloat(m, kMatTextureOffsetT, e.texturePlacement[3], what);
  }
  EXPECT_EQ(MaterialText(*m, kMatBumpFile, kTestTextCapacity).value_or("<none>"), e.bump) << what;
  if (e.bump != "<none>") {
    for (int i = 0; i < 4; ++i) ExpectFloat(m, kBumpPlacement[i], e.bumpPlacement[i], what);
    ExpectFloat(m, kMatBumpAmplitude, e.amplitude, what);
  }
}

// The polyhedron objects (groups included) ordered by their paths.
std::vector<HostObject*> Polyhedra(ImportedScene& scene) {
  std::vector<HostObject*> objects;
  HostList* meshes = scene.scene.Meshes();
  for (int i = 0; i < meshes->Count(); ++i) {
    objects.push_back(ListItem<HostObject>(meshes, i));
  }
  std::stable_sort(objects.begin(), objects.end(),
                   [](const HostObject* a, const HostObject* b) {
                     return PathOf(a) < PathOf(b);
                   });
  return objects;
}

void ExpectSameMeshAfterExport(ImportedScene& first, HostObject* a, HostObject* b,
                               intptr_t unsetShading, const std::string& what) {
  HostMesh* ma = a->Mesh();
  HostMesh* mb = b->Mesh();
  HostList* materialsA = ma->GetMaterialList(0);
  HostList* materialsB = mb->GetMaterialList(0);
  ExpectSameMesh(*ma, *mb, {kAsPrinted}, what, [&](int32_t f, const std::string& face) {
    HostMaterial* fa = FaceMaterialOf(ma, f);
    HostMaterial* fb = FaceMaterialOf(mb, f);
    ASSERT_EQ(fa == nullptr, fb == nullptr) << face;
    if (!fa) return;
    ASSERT_TRUE(materialsA && materialsB) << face;
    ASSERT_EQ(materialsA->IndexOf(fa), materialsB->IndexOf(fb)) << face;
  });
  for (int i = 0; !::testing::Test::HasFatalFailure() && materialsA && i < materialsA->Count();
       ++i) {
    ExpectMaterial(ListItem<HostMaterial>(materialsB, i),
                   AfterExport(ListItem<HostMaterial>(materialsA, i),
                               first.scene, ma, unsetShading),
                   what + " material " + std::to_string(i));
  }
  if (materialsA) materialsA->Release();
  if (materialsB) materialsB->Release();
}

void ExpectSameScene(ImportedScene& first, ImportedScene& second) {
  EXPECT_TRUE(second.messages().empty());
  RefScene fresh;
  const intptr_t unsetShading = MaterialShading(*fresh.CreateMaterial());
  const std::vector<HostObject*> a = Polyhedra(first);
  const std::vector<HostObject*> b = Polyhedra(second);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string what = PathOf(a[i]);
    ASSERT_EQ(what, PathOf(b[i]));
    for (int p = 0; p < 16; ++p) {
      ASSERT_TRUE(CloseAsPrinted(a[i]->Transform().m[p], b[i]->Transform().m[p]))
          << what << " transform " << p;
    }
    for (int property : {100, 101, 102}) {
      EXPECT_EQ(a[i]->GetProperty(property, -1), b[i]->GetProperty(property, -1))
          << what << " property " << property;
    }
    ExpectSameMeshAfterExport(first, a[i], b[i], unsetShading, what);
  }
}

void ExpectRoundTrip(const std::string& file, const std::string& what) {
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(what + (ascii ? " to ASCII" : " to binary"));
    auto first = Import(file);
    ASSERT_TRUE(first->headerAccepted);
    ASSERT_TRUE(first->messages().empty()) << first->messages()[0];
    auto second = Import(Export(*first, ascii));
    ASSERT_TRUE(second->headerAccepted);
    ExpectSameScene(*first, *second);
  }
}

// A group of two polyhedra and one more at the top: a hole face, texture
// vertices, a textured, a bumped and a plain material, hidden flags.
CobBuilder Fixture() {
  CobObjectBlocks body;
  body.name = "Body";
  body.transform[0][3] = 5;
  body.transform[1][3] = -2;

  CobPolyhedron head;
  head.blocks.name = "Head";
  head.blocks.transform[0][0] = 0;
  head.blocks.transform[0][1] = -1;
  head.blocks.transform[1][0] = 1;
  head.blocks.transform[1][1] = 0;
  head.blocks.transform[2][3] = 1.5f;
  head.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.25f, 0.25f, 0}};
  head.textureVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.25f}};
  head.faces = {{{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0},
                {{{4, 4}, {1, 1}, {2, 2}}, 0, 8},
                {{{0, 0}, {4, 4}, {3, 3}}, 1}};

  CobPolyhedron leg;
  leg.blocks.name = "Leg";
  leg.vertices = {{0, 0, 0}, {0, 0, -2}, {0.5f, 0, -2}};
  leg.faces = {{{{0, 0}, {1, 0}, {2, 0}}, 0}};

  CobPolyhedron tail;
  tail.blocks.name = "Tail";
  tail.blocks.transform[2][2] = 2;
  tail.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
  tail.faces = {{{{0, 0}, {1, 0}, {3, 0}, {2, 0}}, 0}};

  CobMaterial skin;
  skin.colour[0] = 0.8f;
  skin.colour[1] = 0.6f;
  skin.colour[2] = 0.4f;
  skin.ka = 0.3f;
  skin.ks = 0.7f;
  skin.maps = {{'t', "skin.bmp", {0.25f, 0.5f}, {2, 3}}};
  CobMaterial eyes;
  eyes.number = 1;
  eyes.shader = 'm';
  eyes.colour[2] = 0.2f;
  CobMaterial scales;
  scales.shader = 'f';
  scales.alpha = 0.5f;
  scales.maps = {{'b', "scales.bmp", {0, 0}, {4, 4}, 0.75f}};

  CobBuilder file;
  file.group(16, 0, body)
      .polyhedron(32, 16, head)
      .material(100, 32, skin)
      .material(102, 32, eyes)
      .polyhedron(48, 16, leg)
      .hidden(50, 48, 0x88)
      .material(104, 48, scales)
      .polyhedron(64, 0, tail)
      .hidden(66, 64, 0x100)
      .material(106, 64, CobMaterial{})
      .end();
  return file;
}

TEST(RoundTrip, KeepsTheFixtureSceneInEveryForm) {
  CobBuilder file = Fixture();
  ExpectRoundTrip(file.ascii().text(), "ASCII fixture");
  ExpectRoundTrip(file.binary().text(), "binary fixture");
}

// A binary file may hold line feeds and carriage returns in its counted
// strings; the ASCII form must neither let them end a record early nor lose
// them on reading.
TEST(RoundTrip, AsciiFormKeepsEveryRecordAfterALineEndInANameOrFileName) {
  CobPolyhedron triangle;
  triangle.blocks.name = "Left\nMid\rRight\r";
  triangle.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  CobFace face;
  face.pairs = {{0, 0}, {1, 0}, {2, 0}};
  triangle.faces = {face};
  CobMaterial material;
  CobMap texture;
  texture.name = "wood\r\nstone.bmp\r";
  material.maps = {texture};
  CobBuilder file;
  file.binary().polyhedron(1, 0, triangle).material(2, 1, material).end();

  auto first = Import(file.text());
  auto again = Import(Export(*first, true));
  EXPECT_TRUE(again->messages().empty());
  ASSERT_EQ(again->objectCount(), 1);
  // Each written as a blank; the trailing one goes with the trimming.
  EXPECT_EQ(NameOf(again->object(0)), "Left Mid Right");
  EXPECT_EQ(again->mesh(0)->VertexCount(), 3);
  EXPECT_EQ(again->mesh(0)->FaceCount(), 1);
  ASSERT_EQ(again->materialCount(), 1);
  EXPECT_EQ(MaterialText(*again->material(0), kMatTextureFile, kTestTextCapacity),
            "wood  stone.bmp");
}

TEST(RoundTrip, MovingTheAxesKeepsEveryVertexInPlace) {
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ASCII" : "binary");
    auto first = Import(Fixture().binary().text());
    first->services.SetIntSetting(kPluginId, "MoveAxis", 1);
    auto second = Import(Export(*first, ascii));
    const std::vector<HostObject*> a = Polyhedra(*first);
    const std::vector<HostObject*> b = Polyhedra(*second);
    ASSERT_EQ(a.size(), b.size());
    bool moved = false;
    for (size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i]->Mesh()->VertexCount(), b[i]->Mesh()->VertexCount());
      for (int32_t v = 0; v < a[i]->Mesh()->VertexCount(); ++v) {
        moved = moved || !CloseAsPrinted(a[i]->Mesh()->Vertices()[v].x, b[i]->Mesh()->Vertices()[v].x);
        Vec3f wa{}, wb{};
        first->services.TransformPoint(a[i]->Transform(), a[i]->Mesh()->Vertices()[v], &wa);
        second->services.TransformPoint(b[i]->Transform(), b[i]->Mesh()->Vertices()[v], &wb);
        EXPECT_TRUE(CloseAsPrinted(wa.x, wb.x) && CloseAsPrinted(wa.y, wb.y) && CloseAsPrinted(wa.z, wb.z))
            << PathOf(a[i]) << " vertex " << v;
      }
    }
    EXPECT_TRUE(moved);
  }
}

// An arm holding a turned, stretched hand whose channels key every track,
// with tension, continuity and bias, at whole frames at the frame rate of
// the render options code given (0: none, 30 frames per second), and at
// whole frames at 30 per second as well.
CobBuilder AnimatedFixture(uint32_t frameRateCode) {
  CobObjectBlocks arm;
  arm.name = "Arm";
  arm.centre[0] = 2;
  arm.transform[0][3] = 2;
  CobObjectBlocks hand;
  hand.name = "Hand";
  const float axes[3][3] = {{0, 1, 0}, {-3, 0, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) hand.axes[r][c] = hand.transform[c][r] = axes[r][c];
  }
  hand.centre[1] = hand.transform[1][3] = 5;
  auto key = [](float time, const std::vector<float>& value, float tension) {
    return CobKey::At(time, value, tension, -tension / 2, 0.125f);
  };
  CobChannel move, scale, rotate;
  move.keys = {key(0, {1, 0, 0}, 0.5f), key(30, {1, 2, 0.25f}, -0.25f), key(45, {0, 0, 3}, 1)};
  scale.kind = 's';
  scale.keys = {key(0, {1, 1, 1}, 0), key(60, {2, 0.5f, 1}, 0.75f)};
  rotate.kind = 'r';
  rotate.keys = {key(0, {1, 0, 0, 0}, 0), key(15, {0.70710678f, 0, 0.70710678f, 0}, 0.5f)};
  CobBuilder file;
  if (frameRateCode != 0) file.renderOptions(8, frameRateCode);
  file.group(16, 0, arm)
      .group(32, 16, hand)
      .channel(42, 32, move)
      .channel(43, 32, scale)
      .channel(44, 32, rotate)
      .end();
  return file;
}

// The export writes no frame rate: a file read at 25 frames per second
// comes back at 30, its key times in seconds as they were.
TEST(RoundTrip, KeepsEveryKeyInEveryFormAndAtEveryFrameRate) {
  for (const bool fromAscii : {true, false}) {
    for (const bool toAscii : {true, false}) {
      for (const uint32_t frameRateCode : {0u, 1u}) {
        SCOPED_TRACE(std::string(fromAscii ? "ASCII" : "binary") + " to " +
                     (toAscii ? "ASCII" : "binary") + (frameRateCode ? " at 25" : ""));
        CobBuilder file = AnimatedFixture(frameRateCode);
        auto first = Import(fromAscii ? file.ascii().text() : file.binary().text());
        ASSERT_TRUE(first->messages().empty());
        ASSERT_EQ(first->objectCount(), 3);  // the arm, the hand and its axis object
        first->services.SetIntSetting(kPluginId, "anim\\enable", 1);
        auto second = Import(Export(*first, toAscii));
        EXPECT_TRUE(second->messages().empty());
        ExpectSameMotion(first->scene, second->scene);
      }
    }
  }
}

// The key counts of an ASCII file's channels as a reader takes them that
// reads the count as a signed 16-bit number.
std::vector<int> SignedChannelCounts(const std::string& file) {
  std::vector<int> counts;
  constexpr char kFlagsLine[] = "\nflags ";
  for (size_t at = file.find(kFlagsLine); at != std::string::npos;
       at = file.find(kFlagsLine, at + 1)) {
    unsigned short flags = 0;
    short count = 0;
    EXPECT_EQ(std::sscanf(file.c_str() + at + 1, "flags %hx frames %hd", &flags, &count), 2);
    counts.push_back(count);
  }
  return counts;
}

// A track holds more keys than one chunk can count: it goes out in chunks of
// at most 65,535 keys (binary) or 32,767 (ASCII, whose count is printed
// signed), the further ones at ids the node's chunks leave free, and reads
// back whole; written again, it gives the same bytes.
TEST(RoundTrip, KeepsATrackOfMoreKeysThanAChunkCounts) {
  CobObjectBlocks hand;
  hand.name = "Hand";
  CobChannel first, second;
  first.signedCount = second.signedCount = true;
  for (int frame = 0; frame < 40000; ++frame) {
    first.keys.push_back(CobKey::At(static_cast<float>(frame), {static_cast<float>(frame), 0, 0}));
    const auto later = static_cast<float>(frame + 40000);
    second.keys.push_back(CobKey::At(later, {later, 1, 0}));
  }
  CobBuilder file;
  file.ascii().group(16, 0, hand).channel(26, 16, first).channel(27, 16, second).end();
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ASCII" : "binary");
    auto read = Import(file.text());
    read->services.SetIntSetting(kPluginId, "anim\\enable", 1);
    const std::string written = Export(*read, ascii);
    auto again = Import(written);
    ASSERT_TRUE(again->messages().empty());
    ExpectSameMotion(read->scene, again->scene);
    const auto moving = UserObjects(again->scene).at("Hand");
    EXPECT_EQ(MovingKeys(again->scene, moving, kSubTrackPosition).size(), 80000u);
    if (ascii) {
      // Id 16 + 10 for the first 32,767 keys, 16 + 3 and 16 + 4 for the
      // rest; a signed count reads each as written.
      EXPECT_NE(written.find("Chan V0.09 Id 26 Parent 16"), std::string::npos);
      EXPECT_NE(written.find("Chan V0.09 Id 19 Parent 16"), std::string::npos);
      EXPECT_NE(written.find("Chan V0.09 Id 20 Parent 16"), std::string::npos);
      EXPECT_EQ(SignedChannelCounts(written), (std::vector<int>{32767, 32767, 14466}));
    } else {
      // Id 16 + 10 for the first 65,535 keys, 16 + 3 for the rest.
      EXPECT_NE(written.find(std::string("Chan\x00\x00\x09\x00\x1A\x00\x00\x00", 12)),
                std::string::npos);
      EXPECT_NE(written.find(std::string("Chan\x00\x00\x09\x00\x13\x00\x00\x00", 12)),
                std::string::npos);
    }
    again->services.SetIntSetting(kPluginId, "anim\\enable", 1);
    EXPECT_EQ(FirstDifference(Export(*again, ascii), written), "");
  }
}

// A node has room for nine chunks of a track: a track of more keys than
// they hold is refused by name, and nothing is written, rather than written
// short; the ASCII form holds half as many as the binary form.
TEST(RoundTrip, RefusesATrackOfMoreKeysThanTheFileHolds) {
  struct Case {
    int keys;
    bool ascii;
    const char* message;  // null: written whole
  };
  const Case cases[] = {
      {9 * 32767, true, nullptr},
      {9 * 32767 + 1, true,
       "The animation of \"Hand\" has 1 key more than the ASCII form of an object file "
       "holds. The binary form holds them all. Nothing was written."},
      {9 * 65535, false, nullptr},
      {600000, true,
       "The animation of \"Hand\" has 305097 keys more than the ASCII form of an object file "
       "holds. Nothing was written."},
      {600000, false,
       "The animation of \"Hand\" has 10185 keys more than the binary form of an object file "
       "holds. Nothing was written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keys) + (c.ascii ? " ASCII" : " binary"));
    RefServices services;
    RefScene scene;
    HostObject* hand = scene.CreateMesh();
    hand->SetName("Hand");
    HostObjectTracks* tracks = scene.GetAnimation(1)->GetObjectTracks(hand);
    for (int k = 1; k <= c.keys; ++k) {
      const float value[3] = {static_cast<float>(k), 0, 0};
      tracks->AddPositionKey(static_cast<float>(k) / 30)->SetVector(value);
    }
    services.SetIntSetting(kPluginId, "anim\\enable", 1);
    services.SetIntSetting(kPluginId, "Rescale", 0);
    MemoryStream out;
    const int result = ExportFile(services, scene, out, c.ascii);
    if (c.message == nullptr) {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(services.messages().empty());
      auto read = Import(out.text());
      EXPECT_EQ(
          MovingKeys(read->scene, UserObjects(read->scene).at("Hand"), kSubTrackPosition).size(),
          static_cast<size_t>(c.keys));
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out.text(), "");
    ASSERT_EQ(services.messages().size(), 1u);
    EXPECT_EQ(services.messages()[0].severity, kSeverityError);
    EXPECT_EQ(services.messages()[0].text, c.message);
  }
}

// A chain of groups, each the child of the one before, read and written on
// a thread with a host's small stack: no walk may take stack per level.
TEST(RoundTrip, KeepsAHundredThousandDeepHierarchyOnAHostThreadsStack) {
  constexpr int kDepth = 100000;
  CobBuilder file;
  for (int level = 1; level <= kDepth; ++level) file.group(level, level - 1, {});
  const std::string binary = file.binary().end().text();
  RunOnSmallStack([&] {
    auto first = Import(binary);
    for (const bool ascii : {true, false}) {
      SCOPED_TRACE(ascii ? "ASCII" : "binary");
      auto again = Import(Export(*first, ascii));
      ASSERT_EQ(again->objectCount(), kDepth);
      EXPECT_TRUE(again->messages().empty());
      int depth = 0;
      for (const HostObject* at = again->object(kDepth - 1); at; at = at->Parent()) ++depth;
      EXPECT_EQ(depth, kDepth);
    }
  });
}

// Vertices without faces (a point cloud, say) stay a polyhedron's vertices.
TEST(RoundTrip, KeepsThePolyhedronOfAMeshWithVerticesAndNoFaces) {
  CobPolyhedron points;
  points.blocks.name = "Points";
  points.vertices = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};
  CobBuilder file;
  file.polyhedron(1, 0, points).end();
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ASCII" : "binary");
    auto first = Import(file.binary().text());
    const std::string written = Export(*first, ascii);
    EXPECT_NE(written.find("PolH"), std::string::npos);
    auto again = Import(written);
    ASSERT_EQ(again->objectCount(), 1);
    ASSERT_EQ(again->scene.Meshes()->Count(), 1);
    EXPECT_EQ(NameOf(again->object(0)), "Points");
    ASSERT_EQ(again->mesh(0)->VertexCount(), 3);
    EXPECT_EQ(again->mesh(0)->Vertices()[2].z, 6.0f);
    EXPECT_EQ(again->mesh(0)->FaceCount(), 0);
  }
}

TEST(RoundTrip, KeepsTheSampleScenes) {
  const std::filesystem::path samples(COB_SAMPLES_DIR);
  const char* names[] = {"molecule.cob", "molecule_ascii.cob", "spider_4_3.cob",
                         "spider_4_3_ascii.cob", "spider_6_6.cob",
                         "spider_6_6_ascii.cob"};
  if (!std::filesystem::exists(samples / names[0])) {
    GTEST_SKIP() << "no samples in " << samples;
  }
  for (const char* name : names) {
    std::ifstream in(samples / name, std::ios::binary);
    ExpectRoundTrip(std::string(std::istreambuf_iterator<char>(in), {}), name);
  }
}

}  // namespace
