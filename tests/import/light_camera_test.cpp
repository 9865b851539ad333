// Lights, cameras, saved views, render options, and the duplicate cameras
// a scene file drops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "format/view_zoom.h"
#include "tests/support/cob_builder.h"
#include "tests/support/file_forms.h"
#include "tests/support/import_support.h"

namespace {

// Imports small files of light, camera, view and render option chunks and checks the host objects
// and settings they give. Tests on LightCameraForms run once for the ascii form and once for the
// binary one, with Form(GetParam()) starting the file; tests tied to one form's lines or records
// stand outside it. Import gives the finished scene to look at, FrameRateAfter sets up the
// controller that a frame rate needs, and Survivors lists the cameras left, with or without a
// scene chunk in front.
class LightCameraForms : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Forms, LightCameraForms, ::testing::Values(true, false), FormName);

CobBuilder Form(bool ascii) {
  CobBuilder file;
  if (ascii) file.ascii();
  return file;
}

// Keeps the order of the scene's camera list, which the tests rely on when they pick a camera by
// index.
std::vector<HostObject*> Cameras(ImportedScene& imported) {
  std::vector<HostObject*> cameras;
  HostList* list = imported.scene.Cameras();
  for (int i = 0; i < list->Count(); ++i) cameras.push_back(ListItem<HostObject>(list, i));
  return cameras;
}

std::vector<std::string> CameraNames(ImportedScene& imported) {
  std::vector<std::string> names;
  for (HostObject* camera : Cameras(imported)) names.push_back(NameOf(camera));
  return names;
}

bool Shadows(HostObject* light) { return (light->Flags() & kShadowFlag) != 0; }

// An eye looking from centre with its axes scaled by scale.
CobEye Eye(float zoom, float x, float scale = 1) {
  CobEye eye;
  eye.zoom = zoom;
  // The centre becomes the camera's position, so x is found again at Transform().at(3, 0). The
  // tests use it to tell apart cameras that have no name.
  eye.centre[0] = x;
  for (int axis = 0; axis < 3; ++axis) eye.axes[axis][axis] = scale;
  return eye;
}

// Camera blocks whose transform moves by x and scales z by zoom.
CobObjectBlocks CameraBlocks(const std::string& name, float x, float zoom = 1) {
  CobObjectBlocks blocks;
  blocks.name = name;
  // The file's matrix has the move in its last column and the host's has it in its last row:
  // [0][3] here is at(3, 0) after the import.
  blocks.transform[0][3] = x;
  blocks.transform[2][2] = zoom;
  return blocks;
}

TEST(ZoomToViewAngle, InterpolatesTheTableAndHoldsItsEnds) {
  struct Case {
    float zoom;
    float angle;
  };
  // Between two entries the angle runs in a straight line: 1.5 lies halfway between 0.761 at zoom
  // 1 and 0.395 at zoom 2, which gives 0.578. Below 0.25 the angle stays 2.02 and above 4 it stays
  // 0.199. NaN has to land on an end as well, the low one.
  for (const Case& c : {Case{0.1f, 2.02f}, Case{0.25f, 2.02f}, Case{0.375f, 1.685f},
                        Case{1, 0.761f}, Case{1.5f, 0.578f}, Case{2, 0.395f}, Case{3.5f, 0.232f},
                        Case{4, 0.199f}, Case{10, 0.199f}, Case{-3, 2.02f},
                        Case{std::numeric_limits<float>::quiet_NaN(), 2.02f},
                        Case{std::numeric_limits<float>::infinity(), 0.199f}}) {
    EXPECT_NEAR(ZoomToViewAngle(c.zoom), c.angle, 1e-6) << c.zoom;
  }
  // On an entry of the table the value must come out exactly, with no rounding from the
  // interpolation.
  EXPECT_EQ(ZoomToViewAngle(2), 0.395f);
}

TEST_P(LightCameraForms, ReadsALightWithItsBlocksAndAnglesInRadians) {
  CobLight light;
  light.blocks.name = "Lamp";
  light.blocks.transform[1][3] = 4;
  light.colour[0] = 0.5f;
  // The ascii form takes the kind from this line and the binary form from the number below, so
  // both are set to mean a spot light.
  light.typeLine = "Spot";
  light.type = 4;
  auto imported = Import(Form(GetParam())
                             .group(1, 0, CobObjectBlocks())
                             .light(5, 1, light)
                             .end()
                             .text());
  ASSERT_TRUE(imported->messages().empty());
  // The group is object 0 and the light object 1. The light's parent id of 1 is the group's id,
  // not a position in the list.
  HostObject* lamp = imported->object(1);
  ASSERT_EQ(lamp->Kind(), kKindLight);
  EXPECT_EQ(lamp->GetId(), 5);
  EXPECT_EQ(NameOf(lamp), "Lamp");
  EXPECT_EQ(lamp->Parent(), imported->object(0));
  EXPECT_EQ(lamp->Transform().at(3, 1), 4.0);
  EXPECT_EQ(lamp->PluginSlot(), nullptr);
  const HostLightFields* fields = lamp->LightFields();
  EXPECT_EQ(fields->kind, kLightSpot);
  EXPECT_EQ(fields->colour[0], 0.5f);
  EXPECT_EQ(fields->intensity, 1.0f);
  // The file holds degrees and the host gets radians: 45 times 0.017453292 is about 0.7854.
  EXPECT_FLOAT_EQ(fields->coneAngle, 45 * 0.017453292f);
  EXPECT_FLOAT_EQ(fields->innerAngle, 30 * 0.017453292f);
  EXPECT_EQ(fields->direction.z, 1.0f);
  EXPECT_TRUE(Shadows(lamp));
}

TEST_P(LightCameraForms, NormalisesAColourBrighterThanOne) {
  struct Case {
    float in[3];
    float out[3];
    float intensity;
  };
  // The largest part becomes the intensity and the colour is divided by it: 2, 1, 0.5 gives 1,
  // 0.5, 0.25 at intensity 2. A colour whose largest part is 1 stays as it is, at intensity 1.
  for (const Case& c : {Case{{2, 1, 0.5f}, {1, 0.5f, 0.25f}, 2}, Case{{1, 0.5f, 0}, {1, 0.5f, 0}, 1},
                        Case{{0.5f, 3, 3}, {0.5f / 3, 1, 1}, 3}}) {
    CobLight light;
    std::memcpy(light.colour, c.in, sizeof c.in);
    auto imported = Import(Form(GetParam()).light(1, 0, light).end().text());
    const HostLightFields* fields = imported->object(0)->LightFields();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(fields->colour[i], c.out[i]) << c.in[i];
    EXPECT_EQ(fields->intensity, c.intensity) << c.in[0];
  }
}

TEST(LightLines, TypeLineGivesTheKindAndNoShadowsAfterOneBlank) {
  struct Case {
    const char* line;
    LightKind kind;
    bool shadows;
  };
  // Upper and lower case count the same, and a line that names neither a spot, a projector nor an
  // infinite light gives a local one. NoShadows works after another word too, but two blanks
  // before it or a missing last letter leave the shadows on.
  for (const Case& c : {Case{"Spot NoShadows", kLightSpot, false},
                        Case{"spot noshadows", kLightSpot, false},
                        Case{"Spot  NoShadows", kLightSpot, true},
                        Case{"SpotLight", kLightSpot, true}, Case{"Projector", kLightSpot, true},
                        Case{"Infinite light NoShadows", kLightInfinite, false},
                        Case{"INFINITE", kLightInfinite, true}, Case{"Local", kLightLocal, true},
                        Case{"Ambient", kLightLocal, true}, Case{"", kLightLocal, true},
                        Case{"Spot NoShadow", kLightSpot, true}}) {
    CobLight light;
    light.typeLine = c.line;
    auto imported = Import(CobBuilder().ascii().light(1, 0, light).end().text());
    HostObject* lamp = imported->object(0);
    EXPECT_EQ(lamp->LightFields()->kind, c.kind) << c.line;
    EXPECT_EQ(Shadows(lamp), c.shadows) << c.line;
  }
}

TEST(LightLines, AsciiFalloffGoesIntoBothFieldsAndBinaryLeavesThem) {
  CobLight light;
  light.falloff = 3;
  for (bool ascii : {true, false}) {
    auto imported = Import(Form(ascii).light(1, 0, light).end().text());
    const HostLightFields* fields = imported->object(0)->LightFields();
    // The binary file is made from the same light with falloff 3, yet both fields stay 0 there.
    EXPECT_EQ(fields->falloff, ascii ? 3 : 0) << ascii;
    EXPECT_EQ(fields->secondFalloff, ascii ? 3 : 0) << ascii;
  }
}

TEST(LightLines, AsciiColourLineKeepsWhatItDoesNotGive) {
  auto imported = Import(CobBuilder()
                             .ascii()
                             .chunk("Lght", 0, 8, 1, 0,
                                    [](CobBody& b) {
                                      WriteObjectBlocks(b, CobObjectBlocks());
                                      // The line gives two colour parts where three are looked
                                      // for. Those two are taken, the third keeps its 1, and the
                                      // cone angle stays 0 although the line goes on to name one.
                                      b.line("Local").line("color 0.5,0.25 cone angle 10");
                                    })
                             .end()
                             .text());
  const HostLightFields* fields = imported->object(0)->LightFields();
  EXPECT_EQ(fields->colour[0], 0.5f);
  EXPECT_EQ(fields->colour[1], 0.25f);
  EXPECT_EQ(fields->colour[2], 1.0f);
  EXPECT_EQ(fields->coneAngle, 0.0f);
  EXPECT_TRUE(imported->messages().empty());
}

TEST(LightBinary, TypesAndShadowWordsByVersion) {
  struct Case {
    int16_t type;
    int16_t flags;
    int minor;
    LightKind kind;
    bool shadows;
  };
  // Type 1 is infinite, 4 and 64 are spots, and 2 and 3 come out local. For the shadows the lowest
  // bit decides in these cases: flags of 3 cast them and 0 does not. The minor versions run from 3
  // to 8 because the place of the fields depends on them.
  for (const Case& c : {Case{1, 1, 3, kLightInfinite, true}, Case{2, 1, 4, kLightLocal, true},
                        Case{4, 1, 6, kLightSpot, true}, Case{64, 1, 7, kLightSpot, true},
                        Case{3, 1, 8, kLightLocal, true}, Case{4, 0, 8, kLightSpot, false},
                        Case{1, 0, 3, kLightInfinite, false}, Case{1, 3, 5, kLightInfinite, true}}) {
    CobLight light;
    light.type = c.type;
    light.flags = c.flags;
    // This value and the inner angle below are set apart from the usual ones, so that a record
    // read with another version's layout shows.
    light.colour[1] = 0.25f;
    light.inner = 90;
    auto imported = Import(CobBuilder().light(1, 0, light, c.minor).end().text());
    const std::string what = std::to_string(c.type) + "/" + std::to_string(c.flags) + " V0." +
                             std::to_string(c.minor);
    HostObject* lamp = imported->object(0);
    EXPECT_EQ(lamp->LightFields()->kind, c.kind) << what;
    EXPECT_EQ(Shadows(lamp), c.shadows) << what;
    // Read where the version puts them.
    EXPECT_EQ(lamp->LightFields()->colour[1], 0.25f) << what;
    EXPECT_FLOAT_EQ(lamp->LightFields()->innerAngle, 90 * 0.017453292f) << what;
  }
}

TEST_P(LightCameraForms, ReadsACameraWhoseZoomIsItsScaleAlongZ) {
  auto imported = Import(Form(GetParam())
                             .camera(3, 0, CameraBlocks("Cam", 7, 2))
                             .camera(4, 3, CameraBlocks("Wide", 0, 0.375f))
                             .end()
                             .text());
  ASSERT_TRUE(imported->messages().empty());
  const std::vector<HostObject*> cameras = Cameras(*imported);
  ASSERT_EQ(cameras.size(), 2u);
  // The look and up directions are read through RefObject, so the host pointer is cast to it
  // first.
  auto* cam = static_cast<RefObject*>(cameras[0]);
  EXPECT_EQ(cam->Kind(), kKindCamera);
  EXPECT_EQ(cam->GetId(), 3);
  EXPECT_EQ(NameOf(cam), "Cam");
  EXPECT_EQ(cam->Transform().at(3, 0), 7.0);
  EXPECT_EQ(cam->GetViewAngle(), 0.395f);
  EXPECT_EQ(cam->lookDirection().z, 1.0f);
  EXPECT_EQ(cam->upDirection().y, 1.0f);
  EXPECT_EQ(cam->PluginSlot(), nullptr);
  EXPECT_NEAR(cameras[1]->GetViewAngle(), 1.685f, 1e-6);
  // The second camera names id 3 as its parent, so cameras are linked by id just as other objects
  // are.
  EXPECT_EQ(cameras[1]->Parent(), cam);
}

TEST_P(LightCameraForms, SavedViewsOfVersionFiveGiveTwoNamedCamerasEach) {
  std::vector<CobEye> eyes;
  for (int view = 0; view < 2; ++view) {
    // Five eyes make one saved view, and zoom and x show which eye a camera came from. The last
    // eye of view 1 has zoom 5 and x 14, and cameras[3] must show both.
    for (int sub = 0; sub < 5; ++sub) eyes.push_back(Eye(1.0f + sub, 10.0f * view + sub, 2));
  }
  for (int minor : {4, 5}) {
    auto imported = Import(Form(GetParam()).views(1, 0, minor, eyes).end().text());
    EXPECT_TRUE(imported->messages().empty());
    EXPECT_EQ(CameraNames(*imported),
              (std::vector<std::string>{"View 0,Perspective", "View 0,Camera",
                                        "View 1,Perspective", "View 1,Camera"}))
        << minor;
    const std::vector<HostObject*> cameras = Cameras(*imported);
    // Ten eyes give four cameras: the first eye of a view becomes its Perspective and the fifth
    // its Camera, and the three between are passed over.
    ASSERT_EQ(cameras.size(), 4u);
    EXPECT_EQ(cameras[3]->GetViewAngle(), 0.199f);  // zoom 5
    EXPECT_EQ(cameras[3]->Transform().at(3, 0), 14.0);
    EXPECT_EQ(cameras[3]->Transform().at(1, 1), 2.0);
    EXPECT_EQ(cameras[2]->GetViewAngle(), 0.761f);
    // The chunk's own id, 1, is not handed on to the cameras made from it.
    EXPECT_EQ(cameras[2]->GetId(), 0);
    EXPECT_EQ(cameras[2]->PluginSlot(), nullptr);
  }
}

TEST_P(LightCameraForms, EyeListOfVersionEightReadsToTheChunkEnd) {
  const std::vector<CobEye> eyes = {Eye(1, 1), Eye(2, 2), Eye(0.5f, 3)};
  // The last argument to views writes a count of 1 although three eyes follow. All three must be
  // read, since the chunk's end decides and not that number.
  auto imported = Import(
      Form(GetParam()).views(1, 0, 8, eyes, 1).group(2, 0, CobObjectBlocks()).end().text());
  EXPECT_TRUE(imported->messages().empty());
  EXPECT_EQ(CameraNames(*imported), (std::vector<std::string>{"", "", ""}));
  const std::vector<HostObject*> cameras = Cameras(*imported);
  ASSERT_EQ(cameras.size(), 3u);
  EXPECT_EQ(cameras[2]->GetViewAngle(), 1.35f);
  EXPECT_EQ(cameras[2]->Transform().at(3, 0), 3.0);
  // Three cameras and the group: reading eyes up to the chunk's end must stop there and leave the
  // next chunk whole.
  EXPECT_EQ(imported->objectCount(), 4);
}

TEST_P(LightCameraForms, OtherViewVersionsAreReportedAndSkipped) {
  // Version 0.5 is read, so the pair 1, 5 shows that the major number is tested as well.
  for (auto [major, minor] : {std::pair{0, 6}, std::pair{0, 7}, std::pair{1, 5}}) {
    auto imported = Import(Form(GetParam())
                               .views(1, major, minor, {Eye(1, 0)})
                               .group(2, 0, CobObjectBlocks())
                               .end()
                               .text());
    ASSERT_EQ(imported->services.messages().size(), 1u);
    EXPECT_EQ(imported->services.messages()[0].severity, kSeverityWarning);
    EXPECT_EQ(imported->messages()[0], "ReadViews - version not supported");
    EXPECT_TRUE(Cameras(*imported).empty());
    // The group behind the refused chunk still arrives, so the chunk was passed over by its size
    // and the loop went on.
    EXPECT_EQ(imported->objectCount(), 1) << major << "." << minor;
  }
}

TEST(ViewLines, AnEyeLineThatDoesNotParseEndsTheViews) {
  auto imported =
      Import(CobBuilder()
                 .ascii()
                 .chunk("Vews", 0, 8, 1, 0,
                        [](CobBody& b) {
                          WriteViewsBody(b, 8, 2, {Eye(1, 0)});
                          // "one" is not a number, so this second eye fails although a good block
                          // of axes follows it. The eye before it stays, and the next Vews chunk
                          // is read as usual.
                          b.line("Eye flags 1f").line("Eye units one");
                          WriteAxesBlock(b, Eye(1, 0).centre, Eye(1, 0).axes);
                        })
                 .views(2, 0, 8, {Eye(1, 5)})
                 .end()
                 .text());
  EXPECT_TRUE(imported->messages().empty());
  const std::vector<HostObject*> cameras = Cameras(*imported);
  ASSERT_EQ(cameras.size(), 2u);
  // The camera at x 5 comes from the second chunk, so the broken eye gave no camera of its own.
  EXPECT_EQ(cameras[1]->Transform().at(3, 0), 5.0);
}

// A binary view or eye record that runs past the chunk's end would be made
// of the next chunk's bytes.
TEST(ViewBinary, RecordsTheChunkDoesNotHoldWholeAreNotRead) {
  std::vector<CobEye> views(5, Eye(1, 0));
  CobBuilder file;
  // The count claims 60000 views, but the five eyes make up just one. The reader must go by what
  // the chunk holds and stop after view 0.
  file.views(1, 0, 5, views, 60000)
      .chunk("Vews", 0, 8, 2, 0,
             [](CobBody& b) {
               WriteViewsBody(b, 8, 2, {Eye(2, 0)});
               // Forty bytes are too few for another eye, so they must give no camera, even though
               // the body announces two eyes.
               b.raw(std::string(40, '\x7f'));
             })
      .group(3, 0, CobObjectBlocks())
      .end();
  auto imported = Import(file.text());
  EXPECT_TRUE(imported->messages().empty());
  EXPECT_EQ(CameraNames(*imported),
            (std::vector<std::string>{"View 0,Perspective", "View 0,Camera", ""}));
  EXPECT_EQ(imported->objectCount(), 4);

  // Cutting ten bytes leaves the second eye incomplete and takes away END. The first eye still
  // gives its camera, and the cut file brings the usual read error.
  auto cut = Import(CobBuilder().views(1, 0, 8, {Eye(1, 0), Eye(1, 1)}).dropLast(10).text());
  EXPECT_EQ(cut->messages(), (std::vector<std::string>{"File read error."}));
  EXPECT_EQ(Cameras(*cut).size(), 1u);
}

// The frame rate the import hands to a controller that exists.
float FrameRateAfter(const std::string& file) {
  RefServices services;
  RefScene scene;
  // The import sets the rate on a controller that exists and does not make one, so without this
  // call there would be none to ask.
  scene.GetAnimation(1);
  MemoryStream stream(file);
  CobReader reader(services, stream, scene);
  // No test expects a rate of -1, so a refused header makes the comparison fail.
  if (!reader.CheckHeader()) return -1;
  reader.ReadFile();
  return scene.animation()->frameRate();
}

TEST_P(LightCameraForms, RenderOptionCodesSetTheFrameRate) {
  struct Case {
    uint32_t code;
    float rate;
  };
  // Codes 1, 2 and 4 stand for 25, 30 and 24. The codes 3 and 8 are not known and leave the usual
  // 30.
  for (const Case& c : {Case{1, 25}, Case{2, 30}, Case{4, 24}, Case{3, 30}, Case{8, 30}}) {
    EXPECT_EQ(FrameRateAfter(Form(GetParam()).renderOptions(1, c.code).end().text()), c.rate)
        << c.code;
  }
  // An unknown code after a known one keeps the 25 already set and does not go back to 30.
  EXPECT_EQ(
      FrameRateAfter(Form(GetParam()).renderOptions(1, 1).renderOptions(2, 3).end().text()), 25);
  // With two known codes the later chunk wins.
  EXPECT_EQ(
      FrameRateAfter(Form(GetParam()).renderOptions(1, 1).renderOptions(2, 4).end().text()), 24);
}

TEST(RenderOptionLines, AFrameRateLineThatDoesNotParseChangesNothing) {
  // Seven filler lines put the frame rate line in eighth place, where it comes without a number.
  // The chunk before it sets 25, so a fall back to 30 would be noticed.
  std::vector<std::string> lines(7, "Option");
  lines.push_back("Base framerate");
  EXPECT_EQ(FrameRateAfter(CobBuilder()
                               .ascii()
                               .renderOptions(1, 1)
                               .lineChunk("ROpt", 0, 1, 2, 0, lines)
                               .end()
                               .text()),
            25);
}

// How Survivors names a view camera: by its x.
std::string X(double x) { return "x" + std::to_string(x); }

// The cameras left in the scene after the chunks: by name, or by the x of
// an unnamed view camera.
std::vector<std::string> Survivors(bool ascii, bool sceneFile,
                                   const std::function<void(CobBuilder&)>& chunks) {
  CobBuilder file = Form(ascii);
  // The scene chunk goes in front of the cameras; it is what makes the import drop repeats.
  if (sceneFile) file.scene(100);
  chunks(file);
  auto imported = Import(file.end().text());
  EXPECT_TRUE(imported->messages().empty());
  std::vector<std::string> names;
  for (HostObject* camera : Cameras(*imported)) {
    const std::string name = NameOf(camera);
    // Eyes of version 8 give cameras without a name, so their x stands in. Saved views of version
    // 5 are named and show up by name.
    names.push_back(name.empty() ? X(camera->Transform().at(3, 0)) : name);
  }
  return names;
}

using Names = std::vector<std::string>;

TEST_P(LightCameraForms, SceneFilesDropViewCamerasThatRepeatAnEarlierKeptOne) {
  const bool ascii = GetParam();
  // Equal view cameras: the first stays.
  EXPECT_EQ(Survivors(ascii, true,
                      [](CobBuilder& f) { f.views(1, 0, 8, {Eye(1, 1), Eye(2, 2), Eye(1, 1)}); }),
            (Names{X(1), X(2)}));
  // A view camera equal to a Came camera before it goes; one before it stays.
  EXPECT_EQ(Survivors(ascii, true,
                      [](CobBuilder& f) {
                        // The view at x 3 comes first and stays, and A at the same place stays
                        // because it is a Came camera. The two later views repeat B and an earlier
                        // camera at x 3, so both go.
                        f.views(1, 0, 8, {Eye(1, 3)})
                            .camera(2, 0, CameraBlocks("A", 3))
                            .camera(3, 0, CameraBlocks("B", 4))
                            .views(4, 0, 8, {Eye(1, 4), Eye(1, 3)});
                      }),
            (Names{X(3), "A", "B"}));
  // Equal Came cameras all stay.
  EXPECT_EQ(Survivors(ascii, true,
                      [](CobBuilder& f) {
                        f.camera(1, 0, CameraBlocks("A", 3)).camera(2, 0, CameraBlocks("A", 3));
                      }),
            (Names{"A", "A"}));
  // The two cameras of a saved view are view cameras too.
  const std::vector<CobEye> view(5, Eye(1, 6));
  // All five eyes are equal, so the Camera of the view repeats its Perspective and is dropped,
  // although it has a name.
  EXPECT_EQ(Survivors(ascii, true, [&view](CobBuilder& f) { f.views(1, 0, 5, view); }),
            (Names{"View 0,Perspective"}));
  // Transforms within the tolerance are equal, angles must be equal exactly.
  const float x = 0.001f, near = 0.0010005f, far = 0.001002f;
  // The two x values are about 5e-7 apart, inside the tolerance of 1e-6.
  EXPECT_EQ(Survivors(ascii, true,
                      [=](CobBuilder& f) { f.views(1, 0, 8, {Eye(1, x), Eye(1, near)}); }),
            (Names{X(x)}));
  // Here they are about 2e-6 apart, just beyond the tolerance, so both cameras stay.
  EXPECT_EQ(Survivors(ascii, true,
                      [=](CobBuilder& f) { f.views(1, 0, 8, {Eye(1, x), Eye(1, far)}); }),
            (Names{X(x), X(far)}));
  // Zoom 1.0001 lowers the angle from 0.761 by about 0.00004. That small difference is enough to
  // keep both cameras, and they show the same x.
  EXPECT_EQ(Survivors(ascii, true,
                      [=](CobBuilder& f) { f.views(1, 0, 8, {Eye(1, x), Eye(1.0001f, x)}); }),
            (Names{X(x), X(x)}));
}

TEST_P(LightCameraForms, ObjectFilesKeepEveryCamera) {
  EXPECT_EQ(Survivors(GetParam(), false,
                      [](CobBuilder& f) {
                        // In a scene file both views would go, as they repeat A. Without the scene
                        // chunk all three cameras stay.
                        f.camera(1, 0, CameraBlocks("A", 1)).views(2, 0, 8, {Eye(1, 1), Eye(1, 1)});
                      }),
            (Names{"A", X(1), X(1)}));
}

}  // namespace
