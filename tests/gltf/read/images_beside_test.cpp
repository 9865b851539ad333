// The images a glTF input holds, written beside OUT: never over a file
// that is there nor through a link planted at a name, only when OUT is
// written, each model of a batch on its own file, none with --no-textures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/cobtool_test_support.h"
#include "tests/gltf/read/textured_triangle.h"
#include "tools/cobtool/command_line.h"

namespace {

namespace fs = std::filesystem;

// Image files as the reader takes them: kept, never decoded.
const std::string kBlue = "\x89PNG\r\n\x1a\n blue";
const std::string kRed = "\x89PNG\r\n\x1a\n red";

bool Names(const std::string& file, const std::string& name) {
  return ReadBytes(file).find(name) != std::string::npos;
}

// The image file name a converted file names that begins with stem.
std::string ImageNamed(const std::string& file, const std::string& stem) {
  const std::string bytes = ReadBytes(file);
  const size_t at = bytes.find(stem);
  if (at == std::string::npos) return {};
  const size_t end = bytes.find(".png", at);
  return end == std::string::npos ? std::string() : bytes.substr(at, end + 4 - at);
}

enum class Planted { kUsersFile, kLink, kLinkToNothing };

struct PlantedCase {
  const char* name;
  Planted planted;
};

class ImageNameTaken : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(ImageNameTaken, IsLeftAsItWasAndTheImageTakesAnotherName) {
  ScratchFolder folder;
  const std::string in = textured::Put(folder, "in/m.gltf", {{"tex.png", kBlue}});
  fs::create_directories(folder.File("out"));
  const std::string taken = folder.File("out/out_tex.png");
  const std::string victim = folder.File("victim.txt");
  switch (GetParam().planted) {
    case Planted::kUsersFile:
      ScratchFolder::WriteAt(taken, "the user's own file\n");
      break;
    case Planted::kLink:
      folder.Write("victim.txt", "the victim file\n");
      fs::create_symlink("../victim.txt", taken);
      break;
    case Planted::kLinkToNothing:
      fs::create_symlink("../victim.txt", taken);
      break;
  }
  const std::string out = folder.File("out/out.cob");
  const CobtoolRun run = RunHere({"convert", in, out});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  const std::string written = folder.File("out/out_tex-2.png");
  EXPECT_NE(run.out.find("wrote " + written + " (image)"), std::string::npos) << run.out;
  EXPECT_EQ(ReadBytes(written), kBlue);
  EXPECT_EQ(ImageNamed(out, "out_tex"), "out_tex-2.png");
  switch (GetParam().planted) {
    case Planted::kUsersFile:
      EXPECT_EQ(ReadBytes(taken), "the user's own file\n");
      break;
    case Planted::kLink:
      EXPECT_TRUE(fs::is_symlink(taken));
      EXPECT_EQ(ReadBytes(victim), "the victim file\n");
      break;
    case Planted::kLinkToNothing:
      EXPECT_TRUE(fs::is_symlink(taken));
      EXPECT_FALSE(fs::exists(victim));
      break;
  }
  // Nothing else: no temporary file is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.File("out")), fs::directory_iterator()), 3);
}

INSTANTIATE_TEST_SUITE_P(BesideOut, ImageNameTaken,
                         ::testing::Values(PlantedCase{"UsersFile", Planted::kUsersFile},
                                           PlantedCase{"Link", Planted::kLink},
                                           PlantedCase{"LinkToNothing", Planted::kLinkToNothing}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ImagesBeside, ConvertedIntoItsOwnFolderTheInputsFilesStayAndASecondRunGivesTheSame) {
  ScratchFolder folder;
  // The input's own out_tex.png is the name its tex.png would take.
  const std::string in =
      textured::Put(folder, "in/m.gltf", {{"tex.png", kRed}, {"out_tex.png", kBlue}});
  const std::string out = folder.File("in/out.cob");
  std::string first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const CobtoolRun converted = RunHere({"convert", in, out});
    ASSERT_EQ(converted.status, kExitDone) << converted.err;
    EXPECT_EQ(ReadBytes(folder.File("in/tex.png")), kRed);
    EXPECT_EQ(ReadBytes(folder.File("in/out_tex.png")), kBlue);
    EXPECT_EQ(ReadBytes(folder.File("in/out_tex-2.png")), kRed);
    EXPECT_EQ(ReadBytes(folder.File("in/out_out_tex.png")), kBlue);
    if (run == 0) first = ReadBytes(out);
    EXPECT_EQ(ReadBytes(out), first);
    EXPECT_TRUE(Names(out, "out_tex-2.png"));
  }
  // m.gltf, buf.bin, its two images, out.cob and the two written.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.File("in")), fs::directory_iterator()), 7);
}

TEST(ImagesBeside, TwoModelsOfABatchNeverShareAnImageFileAndTheInputsOrderNamesThem) {
  ScratchFolder folder;
  // a + b_c and a_b + c: both would be a_b_c.png.
  textured::Put(folder, "in/a.gltf", {{"b_c.png", kRed}});
  textured::Put(folder, "in/a_b.gltf", {{"c.png", kBlue}});
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const CobtoolRun converted =
        RunHere({"convert", folder.File("in/a.gltf"), folder.File("in/a_b.gltf"), "--to", "cob",
                 "--out-dir", folder.File("out"), "--jobs", "2"});
    ASSERT_EQ(converted.status, kExitDone) << converted.err;
    EXPECT_EQ(ImageNamed(folder.File("out/a.cob"), "a_b_c"), "a_b_c.png");
    EXPECT_EQ(ImageNamed(folder.File("out/a_b.cob"), "a_b_c"), "a_b_c-2.png");
    EXPECT_EQ(ReadBytes(folder.File("out/a_b_c.png")), kRed);
    EXPECT_EQ(ReadBytes(folder.File("out/a_b_c-2.png")), kBlue);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.File("out")), fs::directory_iterator()),
              4);
  }
}

TEST(ImagesBeside, NoneIsWrittenWhenOutIsNot) {
  ScratchFolder folder;
  const std::string in = textured::Put(folder, "in/m.gltf", {{"tex.png", kBlue}});
  // A folder where OUT would be: OUT cannot take its name.
  fs::create_directories(folder.File("out/out.cob"));
  const CobtoolRun run = RunHere({"convert", in, folder.File("out/out.cob")});
  EXPECT_EQ(run.status, kExitFileError);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(folder.Names().size(), 2u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.File("out")), fs::directory_iterator()), 1);
}

TEST(ImagesBeside, NoTexturesWritesNoImageAndNamesNone) {
  ScratchFolder folder;
  const std::string in = textured::Put(folder, "in/m.gltf", {{"tex.png", kBlue}});
  const std::string out = folder.File("out.cob");
  const CobtoolRun run = RunHere({"convert", in, out, "--no-textures"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_FALSE(Names(out, ".png"));
  EXPECT_EQ(folder.Names().size(), 2u);  // in/ and out.cob
}

// No file an image names is even opened: one that would be refused (a link
// out of the folder) is not said to be.
TEST(ImagesBeside, NoTexturesOpensNoImageFile) {
  ScratchFolder folder;
  const std::string in = textured::Put(folder, "in/m.gltf", {{"tex.png", kBlue}});
  fs::remove(folder.File("in/tex.png"));
  std::ofstream(folder.File("secret.png")) << kBlue;
  fs::create_symlink("../secret.png", folder.File("in/tex.png"));
  const CobtoolRun opened = RunHere({"convert", in, folder.File("a.cob")});
  ASSERT_EQ(opened.status, kExitDone) << opened.err;
  EXPECT_NE(opened.err.find("outside"), std::string::npos) << opened.err;
  const CobtoolRun run = RunHere({"convert", in, folder.File("b.cob"), "--no-textures"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  // Nothing but the shader boxes, which glTF has none of.
  EXPECT_EQ(run.err, "cobtool: " + in +
                         ": the shader boxes are the export's own (ambient 0.1, diffuse 0.75, "
                         "specular 0.5): glTF has none\n");
}

TEST(ImagesBeside, NamesOutsideAsciiAreKeptAndEachModelOfABatchHasItsOwn) {
  ScratchFolder folder;
  struct Case {
    std::string input, image;  // UTF-8
    std::string written;       // beside OUT, UTF-8
    std::string named;         // as the object file names it
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"дом.gltf", "texture.png", "дом_texture.png", "дом_texture.png", kRed},
      {"кот.gltf", "texture.png", "кот_texture.png", "кот_texture.png", kBlue},
      // Windows-1252 has every character: the files' own text names it.
      {"café.gltf", "thé.png", "café_thé.png", "caf\xE9_th\xE9.png", kBlue + "!"}};
  std::vector<std::string> arguments = {"convert"};
  for (const Case& c : cases) {
    // Each in a folder of its own: their images share a name.
    const std::string own = "in" + std::to_string(arguments.size()) + "/";
    arguments.push_back(textured::Put(folder, own + c.input, {{c.image, c.bytes}}));
  }
  const std::vector<std::string> options = {"--to", "cob", "--out-dir", folder.File("out")};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const CobtoolRun run = RunHere(arguments);
  ASSERT_EQ(run.status, kExitDone) << run.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ReadBytes(folder.File("out/" + c.written)), c.bytes);
    const std::string out = folder.File("out/" + fs::path(c.input).stem().string() + ".cob");
    EXPECT_TRUE(Names(out, c.named + '\0')) << ReadBytes(out);
  }
}

}  // namespace
