// The checks a user can run on cobtool's glTF: the Khronos validator and
// a picture rendered with three.js (scripts/validate.sh, scripts/render.sh).
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/cobtool_test_support.h"
#include "tests/gltf/support/gltf_test_support.h"
#include "tests/gltf/support/hostile_files.h"
#include "tests/gltf/support/project_scripts.h"
#include "tests/gltf/support/showcase_scene.h"
#include "tests/gltf/support/texture_files.h"
#include "tools/cobtool/command_line.h"

namespace {

// An 8 x 8 checkerboard of two colours.
std::string Checkerboard() {
  unsigned char pixels[8 * 8 * 3];
  for (int i = 0; i < 64; ++i) {
    // A square is dark when its column and row add up to an odd number: pixel 1 is column 1 of row
    // 0 and dark, pixel 9 is column 1 of row 1 and light.
    const bool dark = ((i % 8) + (i / 8)) % 2 == 1;
    pixels[3 * i] = dark ? 40 : 250;
    pixels[3 * i + 1] = dark ? 90 : 220;
    pixels[3 * i + 2] = dark ? 40 : 120;
  }
  std::string png;
  // The encoder hands its output to the callback, which reaches png through the context pointer
  // because a plain function pointer can capture nothing. The final 0 is the row stride and stands
  // for rows packed without padding, 24 bytes each here.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
      },
      &png, 8, 8, 3, pixels, 0);
  return png;
}

// The showcase scene as NAME.gltf, its texture beside it, and as NAME.glb
// with the texture inside.
std::vector<std::string> WriteShowcase(const ScratchFolder& folder) {
  folder.Write("checker.png", Checkerboard());
  std::vector<std::string> paths;
  // The order fixes the result: index 0 is the .gltf and index 1 the .glb, which
  // PictureShowsTheModel picks by that index.
  for (const bool binary : {false, true}) {
    RefScene scene;
    BuildShowcase(scene, "D:\\textures\\checker.png");
    GltfOptions options;
    options.binary = binary;
    options.name = "showcase";
    // The scene names its texture by a full Windows path, so the binary form is told to look in
    // the scratch folder, where checker.png was written above.
    if (binary) options.textures.folders = {folder.File("")};
    const GltfFile file = WriteGltfFile(scene, options);
    // Any note from the writer fails the test, but the file is still written and returned.
    EXPECT_EQ(file.notes, std::vector<std::string>{});
    paths.push_back(folder.Write(binary ? "showcase.glb" : "showcase.gltf", file.bytes));
  }
  return paths;
}

// Every sample and fixture converted to both forms.
std::vector<std::string> ConvertedFiles(const ScratchFolder& folder) {
  std::vector<std::string> inputs;
  for (const char* dir : {COB_FIXTURES_DIR, COB_SAMPLES_DIR}) {
    // With an error code the iterator does not throw for a folder that cannot be opened; the loop
    // simply runs zero times. The count checked below catches the case where that leaves too few
    // inputs.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".cob" || extension == ".scn") inputs.push_back(entry.path().string());
    }
  }
  // Without a minimum, empty folders would let the validator test pass with hardly anything
  // converted.
  EXPECT_GE(inputs.size(), 5u);
  std::vector<std::string> outputs;
  for (const std::string& input : inputs) {
    for (const char* extension : {".gltf", ".glb"}) {
      // The input's own extension stays in the name, so a.cob and a.scn become a.cob.glb and
      // a.scn.glb instead of overwriting each other.
      const std::string out =
          folder.File(std::filesystem::path(input).filename().string() + extension);
      const CobtoolRun run = RunHere({"convert", input, out});
      // An ASSERT cannot be used in a function that returns a value, so a failed conversion is
      // recorded here and its output path is still handed on.
      EXPECT_EQ(run.status, kExitDone) << run.err;
      // Some samples hold chunks no reader takes; convert names them in
      // one line and says nothing else.
      const bool onlyUnreadChunks =
          run.err.rfind("cobtool: " + input + ": ", 0) == 0 &&
          run.err.find(" not written: the import does not read ") != std::string::npos &&
          std::count(run.err.begin(), run.err.end(), '\n') == 1;
      // Silence or that single line passes. A second line of any kind raises the newline count to
      // 2 and fails, with the whole text shown.
      EXPECT_TRUE(run.err.empty() || onlyUnreadChunks) << run.err;
      outputs.push_back(out);
    }
  }
  return outputs;
}

TEST(GltfChecks, ValidatorFindsNoErrorAndNoWarning) {
  ScratchFolder folder;
  std::vector<std::string> files = ConvertedFiles(folder);
  for (const std::string& path : WriteShowcase(folder)) files.push_back(path);
  std::string printed;
  EXPECT_EQ(RunScript("validate.sh", files, &printed), 0) << printed;
  // The exit status speaks for the batch as a whole; this line also pins the wording the script
  // prints for one known file, including its count of warnings.
  EXPECT_NE(printed.find("showcase.glb: 0 errors, 0 warnings"), std::string::npos) << printed;
}

// Inputs that once gave files with numbers a reader cannot take, no bound
// on their size, or images that are none: each converts to files the
// validator passes, with a warning for whatever had to change.
TEST(GltfChecks, HostileInputsGiveValidFilesSayingWhatChanged) {
  ScratchFolder folder;
  const std::string embed = "--embed-textures";
  // Makes the warning expected for a texture that is dropped. It holds the image's full path, so
  // it can only be built once the scratch folder exists.
  auto leftOut = [&folder](const std::string& image, const std::string& why) {
    return "texture " + folder.File(image) + " " + why +
           "; its material keeps its colour without it";
  };
  // The eight signature bytes of a PNG followed by 124 letters x: the start is right, but no chunk
  // follows that a decoder could read.
  std::vector<unsigned char> fakePng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  fakePng.resize(132, 'x');
  // The sides pass, as 16000 is below 16384; the total does not, as 16000 x 16000 is 256000000
  // pixels.
  const std::string tooBig =
      "claims 16000 x 16000 pixels, more than 16384 a side or 67108864 in all";
  struct Case {
    std::string name, file;
    std::vector<std::string> options;
    // In the order they are printed and without the prefix, which the loop adds. An empty list
    // means that convert must print nothing.
    std::vector<std::string> warnings;
    // An upper bound, not an exact size. For far_apart_keys it comes to 110592 bytes; it scales
    // with the helper's first argument, 40, and leaves out the second, 10000, so a file that grew
    // with the latter would exceed it.
    size_t mostBytes;                  // of the .glb
    std::vector<unsigned char> image;  // NAME.img, when the file maps it
  } cases[] = {
      {"far_apart_keys", hostile::FarApartRotationKeys(40, 10000), {}, {}, 40 * 128 * 20 + 8192},
      {"far_apart_moves", hostile::FarApartMoveKeys(40, 10000), {}, {}, 40 * 128 * 16 + 8192},
      {"far_apart_keys_cubic",
       hostile::FarApartRotationKeys(40, 10000),
       {"--cubic-spline"},
       {},
       40 * 128 * 20 + 8192},
      // Linear samples a frame apart hold only the keys, which are floats.
      {"huge_step", hostile::HugeStepBetweenCloseKeys(), {}, {}, 8192},
      {"huge_step_cubic",
       hostile::HugeStepBetweenCloseKeys(),
       {"--cubic-spline"},
       {"4 animation tangent component(s) beyond float range clamped to its largest"},
       8192},
      {"overshoot",
       hostile::OvershootBetweenFrames(),
       {},
       {"2 animation sample component(s) beyond float range clamped to its largest"},
       8192},
      {"flattened_parent",
       hostile::ChildOfAFlattenedParent(),
       {},
       {"1 animation key(s) without finite values left out",
        "2 object(s) whose transform relative to their parent's is beyond float range placed as "
        "their parent"},
       8192},
      {"flattened_parent_still",
       hostile::ChildOfAFlattenedParent(),
       {"--no-animation"},
       {"1 object(s) whose transform relative to their parent's is beyond float range placed as "
        "their parent"},
       8192},
      {"no_finite_transform",
       hostile::TransformOfNoFiniteNumbers(),
       {},
       {"1 object(s) without a finite transform placed as their parent"},
       8192},
      {"moved_groups", hostile::MovedGroups(50), {}, {}, 50 * 1024},
      {"bmp_image",
       hostile::TexturedQuad("bmp_image.img"),
       {embed},
       {},
       8192,
       textures::Encoded(textures::kBmp)},
      {"huge_bmp",
       hostile::TexturedQuad("huge_bmp.img"),
       {embed},
       {leftOut("huge_bmp.img", tooBig)},
       8192,
       textures::BmpHeader(16000, 16000)},
      {"huge_tga",
       hostile::TexturedQuad("huge_tga.img"),
       {embed},
       {leftOut("huge_tga.img", tooBig)},
       8192,
       textures::TgaHeader(16000, 16000)},
      {"fake_png",
       hostile::TexturedQuad("fake_png.img"),
       {embed},
       {leftOut("fake_png.img", "does not decode as a PNG image")},
       8192,
       fakePng},
      {"psd",
       hostile::TexturedQuad("psd.img"),
       {embed},
       {leftOut("psd.img", "is no BMP, TGA, PNG or JPEG image")},
       8192,
       textures::PsdHeader()},
  };
  std::vector<std::string> outputs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = folder.Write(c.name + ".cob", c.file);
    // The image takes the case's name, so the name given to TexturedQuad in the table has to be
    // the case's name with .img, or the model would point at a file that is not written.
    if (!c.image.empty())
      folder.Write(c.name + ".img", std::string(c.image.begin(), c.image.end()));
    for (const char* extension : {".gltf", ".glb"}) {
      const std::string out = folder.File(c.name + extension);
      std::vector<std::string> arguments = {"convert", in, out};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      const CobtoolRun run = RunHere(arguments);
      EXPECT_EQ(run.status, kExitDone) << run.err;
      // The expected text is rebuilt for each form because every warning names the output file.
      // Comparing the whole text makes a missing, extra or reordered warning fail.
      std::string said;
      for (const std::string& warning : c.warnings) {
        said += "cobtool: " + out + ": warning: " + warning + "\n";
      }
      EXPECT_EQ(run.err, said);
      outputs.push_back(out);
    }
    EXPECT_LE(ReadBytes(folder.File(c.name + ".glb")).size(), c.mostBytes);
  }
  // The validator runs once over both forms of all cases, after the loop, so its printed text is
  // what tells which file failed.
  std::string printed;
  EXPECT_EQ(RunScript("validate.sh", outputs, &printed), 0) << printed;
}

// The share of a picture's pixels that differ from its corner's colour.
double CoveredShare(const std::string& png) {
  int width = 0, height = 0, channels = 0;
  // Asking for 3 components gives three bytes a pixel whatever the file holds; channels receives
  // the file's own count and is not used.
  stbi_uc* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
  // A picture that cannot be read counts as showing nothing, which fails the caller's check.
  if (pixels == nullptr) return 0;
  int covered = 0;
  for (int i = 0; i < width * height; ++i) {
    int difference = 0;
    // The first three bytes are the top left pixel, taken as the background, so the model must not
    // reach that corner.
    for (int c = 0; c < 3; ++c) difference += std::abs(pixels[3 * i + c] - pixels[c]);
    // The differences of the three components are summed: 4, 4 and 4 make 12 and still count as
    // background, 5, 4 and 4 make 13 and do not.
    if (difference > 12) ++covered;
  }
  stbi_image_free(pixels);
  return static_cast<double>(covered) / (width * height);
}

// The parameter is a model's name, which the test turns into a file: showcase is built on the
// spot, demo_cube comes from the fixtures and other names from the samples folder.
class GltfRender : public testing::TestWithParam<const char*> {};

TEST_P(GltfRender, PictureShowsTheModel) {
  ScratchFolder folder;
  const std::string name = GetParam();
  std::string model;
  if (name == "showcase") {
    model = WriteShowcase(folder)[1];
  } else {
    const std::string input = name == "demo_cube"
                                  ? COB_FIXTURES_DIR "/demo_cube.cob"
                                  : std::string(COB_SAMPLES_DIR) + "/" + name + ".cob";
    // An absent input skips the test instead of failing it, and the skip returns at once, before
    // convert runs.
    if (!std::filesystem::exists(input)) GTEST_SKIP() << input << " is not there";
    model = folder.File(name + ".glb");
    const CobtoolRun run = RunHere({"convert", input, model});
    // Stops here because there would be no model to render.
    ASSERT_EQ(run.status, kExitDone) << run.err;
  }
  const std::string picture = folder.File(name + ".png");
  std::string printed;
  ASSERT_EQ(RunScript("render.sh", {model, picture, "400", "300"}, &printed), 0) << printed;
  // At 400 x 300 this asks for more than 1200 of the 120000 pixels to differ from the background,
  // so a blank picture fails.
  EXPECT_GT(CoveredShare(picture), 0.01) << printed;
}

// The mean of each colour component over the 9 x 9 pixels at a picture's
// centre, 0 to 255.
std::array<double, 3> CentreColour(const std::string& png) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
  std::array<double, 3> sum = {0, 0, 0};
  // Black stands for a picture that cannot be read; it is far from the colour the caller expects.
  if (pixels == nullptr) return sum;
  // Four pixels either side of the middle make nine: rows 146 to 154 and columns 196 to 204 of a
  // 400 x 300 picture. The picture must be at least 9 pixels each way to keep the indices inside
  // it.
  for (int y = height / 2 - 4; y <= height / 2 + 4; ++y) {
    for (int x = width / 2 - 4; x <= width / 2 + 4; ++x) {
      for (int c = 0; c < 3; ++c) sum[c] += pixels[3 * (y * width + x) + c] / 81.0;
    }
  }
  stbi_image_free(pixels);
  return sum;
}

// A light of intensity 1 shows a surface facing it in the surface's own
// colour, as the files' renderer does: a floor of colour 0.8 beneath a
// sun, a bulb or a spot comes out at 0.8 on the screen (204 of 255) when
// the file's lights alone light it.
TEST(GltfRender, TheFilesOwnLightsShowASurfaceFacingThemInItsColour) {
  ScratchFolder folder;
  const struct {
    const char* name;
    int32_t kind;
  } cases[] = {{"sun", kLightInfinite}, {"bulb", kLightLocal}, {"spot", kLightSpot}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RefScene scene;
    HostMaterial* grey = AddMaterial(scene, {0.8f, 0.8f, 0.8f});
    // A square of side 2 in the plane z = 0, its corners running counter-clockwise when seen from
    // above, where the light is.
    AddPolyhedron(
        scene, "Floor",
        {{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {}, {{{0, 1, 2, 3}, {}, grey}}});
    auto* light = static_cast<RefObject*>(scene.CreateLight());
    light->SetName(c.name);
    *light->LightFields() = {c.kind, {1, 1, 1}, 1, 0, 0, 0.5f, 0.4f, {0, 0, 1}};
    Matrix4d down = refmath::Identity();  // 10 above the floor, pointing down
    // Negating both y and z is a half turn about the x axis. Negating z alone would mirror instead
    // of rotate.
    down.at(1, 1) = down.at(2, 2) = -1;
    // The translation is in the last row of the matrix, so column 2 of row 3 is the height.
    down.at(3, 2) = 10;
    light->SetTransform(down);
    GltfOptions options;
    options.binary = true;
    options.name = c.name;
    const std::string model =
        folder.Write(std::string(c.name) + ".glb", WriteGltfFile(scene, options).bytes);
    const std::string picture = folder.File(std::string(c.name) + ".png");
    std::string printed;
    ASSERT_EQ(
        RunScript("render.sh", {model, picture, "400", "300"}, &printed, "RENDER_LIGHTS=file"), 0)
        << printed;
    // 0.8 x 255 is 204, and 196 to 212 is accepted. Each component is checked by itself, so a
    // tinted floor fails even if its brightness is right.
    for (double component : CentreColour(picture)) EXPECT_NEAR(component, 204, 8) << printed;
  }
}

INSTANTIATE_TEST_SUITE_P(SamplesAndScenes, GltfRender,
                         testing::Values("demo_cube", "molecule", "spider_4_3", "spider_6_6_ascii",
                                         "showcase"));

}  // namespace
