// cobtool's glTF of textured files: each image looked for beside the
// input, then where the options and the settings say, in any letter case
// and by the last parts of its path; held in the file or referred to as
// the form and the options say; one found nowhere named once and left out.
// Every file written passes the validator, which reads what it refers to.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <filesystem>
#include <optional>

#include "gltf/write/text.h"
#include "tests/support/cob_builder.h"
#include "tests/support/cobtool_test_support.h"
#include "tests/gltf/support/gltf_test_support.h"
#include "tests/gltf/support/project_scripts.h"
#include "tests/gltf/support/texture_files.h"
#include "tests/gltf/read/textured_triangle.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/files/settings_file.h"

namespace {

namespace fs = std::filesystem;

constexpr float kGrey = 0.8f;
// The sRGB curve for values above its short linear part, because glTF keeps base colour factors
// linear: 0.8 becomes (0.855 / 1.055) to the power 2.4, about 0.604.
const double kLinearGrey = std::pow((kGrey + 0.055) / 1.055, 2.4);

// A square for each name, each with a grey material whose texture map it is.
std::string TexturedSquares(const std::vector<std::string>& names) {
  // Ids go up in pairs, odd for a square and the next even one for its material: the first name
  // gives square 1 and material 2, the second 3 and 4. Materials thus come in the order of the
  // names, which lets the tests find them by index.
  CobBuilder file;
  long id = 1;
  for (const std::string& name : names) {
    CobPolyhedron square;
    square.blocks.name = "Square" + std::to_string(id);
    square.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    square.textureVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    CobFace face;
    // Each corner pairs a vertex with the texture vertex of the same index, so the image covers
    // the square exactly once.
    face.pairs = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    square.faces = {face};
    CobMaterial material;
    std::fill(std::begin(material.colour), std::end(material.colour), kGrey);
    CobMap texture;
    texture.name = name;
    material.maps = {texture};
    // The material is given the square's id as its second number, which ties it to that square.
    file.polyhedron(id, 0, square).material(id + 1, id, material);
    id += 2;
  }
  file.end();
  return file.ascii().text();
}

// The tests store these PNG bytes under .jpg names as well. The colour is what tells one image
// from another, so every image that could be mixed up needs its own.
std::string Png(unsigned char red, unsigned char green, unsigned char blue) {
  const std::vector<unsigned char> bytes = textures::OneColourPng(red, green, blue);
  return std::string(bytes.begin(), bytes.end());
}

// Writes bytes at a path below the folder, making the folders on the way.
std::string Put(const ScratchFolder& folder, const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(folder.File(path)).parent_path());
  return folder.Write(path, bytes);
}

tinygltf::Model ReadModel(const std::string& path) {
  GltfFile file;
  file.bytes = ReadBytes(path);
  // The form is judged by the extension in lower case; whatever is not .glb is read as JSON.
  return ReadBack(file, fs::path(path).extension() == ".glb");
}

// Undoes the escapes of a URI so that it can be used as a file name: in dwarf%20hat.jpg the digits
// 20 are read as hexadecimal 32, a space, and the loop steps over them. The two characters after a
// percent sign must be hexadecimal digits, as std::stoi throws if it can read no number.
std::string PercentDecoded(const std::string& uri) {
  std::string text;
  for (size_t i = 0; i < uri.size(); ++i) {
    // Both digits must lie inside the text; a percent sign too near the end is copied as it
    // stands.
    if (uri[i] == '%' && i + 2 < uri.size()) {
      text.push_back(static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      text.push_back(uri[i]);
    }
  }
  return text;
}

// The image a material shows: held in the file, or the file its URI names
// from the output's folder (empty bytes when there is none there).
struct Shown {
  bool held;
  std::string uri, bytes;
};

// Follows the material's base colour texture to its image and fetches the bytes from wherever they
// are. Gives nothing for a material without a texture; an index that leads outside the model makes
// at() throw and so fails the test.
std::optional<Shown> ImageOf(const tinygltf::Model& model, size_t material,
                             const std::string& out) {
  const int texture = model.materials.at(material).pbrMetallicRoughness.baseColorTexture.index;
  if (texture < 0) return std::nullopt;
  const tinygltf::Image& image = model.images.at(model.textures.at(texture).source);
  // tinygltf leaves bufferView at -1 for an image that is referred to by URI, so its sign tells
  // the two kinds apart.
  Shown shown{image.bufferView >= 0, image.uri, ""};
  if (shown.held) {
    const tinygltf::BufferView& view = model.bufferViews.at(image.bufferView);
    // The offset is counted from the start of the buffer the view names, so that buffer has to be
    // looked up first.
    const auto* at = model.buffers.at(view.buffer).data.data() + view.byteOffset;
    shown.bytes.assign(reinterpret_cast<const char*>(at), view.byteLength);
  } else {
    // A relative URI is resolved against the folder of the glTF file, not the working folder, and
    // has to be decoded before it can name a file.
    const fs::path file = fs::path(out).parent_path() / PercentDecoded(image.uri);
    if (fs::exists(file)) shown.bytes = ReadBytes(file.string());
  }
  return shown;
}

// Checks all the files in one run of the script, where 0 means they passed. The files must still
// be in place beside what they refer to, so it is called once the outputs are complete.
void ExpectValid(const std::vector<std::string>& files) {
  std::string printed;
  EXPECT_EQ(RunScript("validate.sh", files, &printed), 0) << printed;
}

struct LookupCase {
  const char* what;
  std::string named;                        // as the file names it
  std::string at;                           // the image to find, below the case's folder
  std::vector<std::string> passedOver;      // images of that name that must not be taken
  std::vector<std::string> textureFolders;  // --texture-path, below the case's folder
  std::string stored;                       // TexturePath, below the case's folder
};

// Every case has an input, the one image that must be taken and others that fit the name but must
// lose. In "the folders in their order", maps\dwarf.jpg fits second/maps/dwarf.jpg by its longer
// tail, yet first/dwarf.jpg wins: all tails are tried in one folder before the next folder is
// looked at. In the last case the step up is dropped, so the image is found in models and the one
// in the folder above is passed over.
TEST(CobtoolTextures, FindsTheImageBesideTheInputThenInTheFoldersByTheLastPartsOfItsPath) {
  const LookupCase cases[] = {
      {"beside the input, written elsewhere",
       "dwarf.jpg",
       "models/dwarf.jpg",
       {"textures/dwarf.jpg"},
       {"textures"},
       ""},
      {"in another letter case", "DWARF.JPG", "models/dwarf.jpg", {}, {}, ""},
      {"a Windows path below a texture folder",
       "maps\\dwarf.jpg",
       "textures/maps/dwarf.jpg",
       {"textures/dwarf.jpg"},
       {"textures"},
       ""},
      {"a drive's path, folders in another case",
       "C:\\ts\\MAPS\\Dwarf.JPG",
       "textures/maps/dwarf.jpg",
       {},
       {"textures"},
       ""},
      {"the folders in their order, each by every tail",
       "maps\\dwarf.jpg",
       "first/dwarf.jpg",
       {"second/maps/dwarf.jpg"},
       {"first", "second"},
       ""},
      {"a stored folder", "dwarf.jpg", "stored/dwarf.jpg", {}, {}, "stored"},
      {"the options' folders before the stored ones",
       "dwarf.jpg",
       "given/dwarf.jpg",
       {"stored/dwarf.jpg"},
       {"given"},
       "stored"},
      {"no step up out of a folder", "..\\dwarf.jpg", "models/dwarf.jpg", {"dwarf.jpg"}, {}, ""},
  };
  ScratchFolder folder;
  // Numbers the case folders and is also the red of the wanted image, so each case has its own
  // bytes and an image taken from another case would not match.
  unsigned char shade = 0;
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = "case" + std::to_string(shade) + "/";
    const std::string in = Put(folder, base + "models/in.cob", TexturedSquares({c.named}));
    const std::string image = Png(shade, 200, 40);
    Put(folder, base + c.at, image);
    // The decoys share one colour that no wanted image has, so picking one of them shows in the
    // final comparison.
    for (const std::string& other : c.passedOver) Put(folder, base + other, Png(250, 0, 250));
    ++shade;
    fs::create_directories(folder.File(base + "out"));
    // Must be in place before the settings command below runs. Each case has its own file, so a
    // TexturePath stored by one does not reach the next.
    const ScopedSettingsFile settings(folder.File(base + "settings.ini"));
    if (!c.stored.empty()) {
      // The folder is stored through the tool's own settings command, so the case covers writing
      // the setting as well as using it.
      ASSERT_EQ(RunHere({"settings",
                         std::string(kSettingTexturePath) + "=" + folder.File(base + c.stored)})
                    .status,
                kExitDone);
    }
    const std::string out = folder.File(base + "out/in.glb");
    std::vector<std::string> arguments = {"convert", in, out};
    for (const std::string& textures : c.textureFolders) {
      // The option is repeated once for each folder, and the order given is the order of the
      // search.
      arguments.insert(arguments.end(), {"--texture-path", folder.File(base + textures)});
    }
    const CobtoolRun run = RunHere(arguments);
    ASSERT_EQ(run.status, kExitDone) << run.err;
    // An image that is found gives no message, even when its letter case or folders differ from
    // the name in the file.
    EXPECT_EQ(run.err, "");
    const tinygltf::Model model = ReadModel(out);
    ASSERT_EQ(model.images.size(), 1u);
    const std::optional<Shown> shown = ImageOf(model, 0, out);
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->held);
    EXPECT_EQ(shown->uri, "");
    // Compared inside EXPECT_TRUE, so a mismatch does not print the raw bytes of two images.
    EXPECT_TRUE(shown->bytes == image);
  }
}

struct PlacementCase {
  std::string out;  // below out/
  std::vector<std::string> options;
  bool held;
  std::vector<std::string> uris;  // of the two materials' images, when referred to
};

// One input with two images, one found through --texture-path and one beside the input, is
// converted six ways into the same folder. By default a .glb holds its images and a .gltf refers
// to them; each option turns that round or puts copies beside the output.
TEST(CobtoolTextures, HoldsOrRefersToEachImageAsTheFormAndTheOptionsSay) {
  ScratchFolder folder;
  const std::string in =
      Put(folder, "models/in.cob", TexturedSquares({"maps\\Dwarf Hat.jpg", "WOOD.png"}));
  const std::string hat = Put(folder, "textures/maps/dwarf hat.jpg", Png(200, 30, 30));
  const std::string wood = Put(folder, "models/wood.png", Png(150, 100, 50));
  fs::create_directories(folder.File("out"));
  // The URIs lead from out/ to the images where they lie. They have the letter case of the files
  // on disk, not that of the names in the model, and the space is written as %20.
  const std::vector<std::string> whereTheyAre = {"../textures/maps/dwarf%20hat.jpg",
                                                 "../models/wood.png"};
  const std::vector<std::string> copies = {"dwarf%20hat.jpg", "wood.png"};
  const PlacementCase cases[] = {
      {"held.glb", {}, true, {}},
      {"external.glb", {"--external-textures"}, false, whereTheyAre},
      {"referring.gltf", {}, false, whereTheyAre},
      {"held.gltf", {"--embed-textures"}, true, {}},
      {"copies.gltf", {"--copy-textures"}, false, copies},
      // The copies made for the .gltf hold the same bytes and serve again.
      {"copies.glb", {"--copy-textures"}, false, copies},
  };
  std::vector<std::string> written;
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.out);
    const std::string out = folder.File("out/" + c.out);
    std::vector<std::string> arguments = {"convert", in, out, "--texture-path",
                                          folder.File("textures")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CobtoolRun run = RunHere(arguments);
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.err, "");
    const tinygltf::Model model = ReadModel(out);
    ASSERT_EQ(model.materials.size(), 2u);
    for (size_t m = 0; m < 2; ++m) {
      SCOPED_TRACE(m);
      const std::optional<Shown> shown = ImageOf(model, m, out);
      ASSERT_TRUE(shown.has_value());
      EXPECT_EQ(shown->held, c.held);
      // uris is empty for the held cases, so it may be indexed only when the image is referred to.
      EXPECT_EQ(shown->uri, c.held ? "" : c.uris[m]);
      EXPECT_TRUE(shown->bytes == ReadBytes(m == 0 ? hat : wood));
      // The image shows as it is, not tinted by the material's grey.
      EXPECT_EQ(model.materials[m].pbrMetallicRoughness.baseColorFactor,
                (std::vector<double>{1, 1, 1, 1}));
    }
    written.push_back(out);
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.File("out"))) {
    names.push_back(entry.path().filename().string());
  }
  // A directory lists its entries in no set order, so they are sorted before the comparison.
  std::sort(names.begin(), names.end());
  // Six outputs and two copies. A second copy under another name, such as wood-2.png, would show
  // here if the last run had not used the first one's.
  EXPECT_EQ(names,
            (std::vector<std::string>{"copies.glb", "copies.gltf", "dwarf hat.jpg", "external.glb",
                                      "held.glb", "held.gltf", "referring.gltf", "wood.png"}));
  ExpectValid(written);
}

// Two different images are both called wood.png, and that name is already taken in out/ by a file
// that differs only in letter case. The copies therefore become wood-2.png and wood-3.png, in the
// order of the materials.
TEST(CobtoolTextures, CopiesOfImagesOfOneNameTakeNamesOfTheirOwn) {
  ScratchFolder folder;
  const std::string in =
      Put(folder, "models/in.cob", TexturedSquares({"a\\wood.png", "b\\wood.png"}));
  const std::string red = Put(folder, "textures/a/wood.png", Png(255, 0, 0));
  const std::string green = Put(folder, "textures/b/wood.png", Png(0, 255, 0));
  // Someone's own file of that name, in another letter case: kept.
  const std::string theirs = Put(folder, "out/WOOD.PNG", Png(0, 0, 255));
  const std::string out = folder.File("out/in.gltf");
  // The second run finds the copies of the first with the same bytes and must use them again, not
  // go on to wood-4.png.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const CobtoolRun converted =
        RunHere({"convert", in, out, "--copy-textures", "--texture-path", folder.File("textures")});
    ASSERT_EQ(converted.status, kExitDone) << converted.err;
    const tinygltf::Model model = ReadModel(out);
    EXPECT_EQ(ImageOf(model, 0, out).value().uri, "wood-2.png");
    EXPECT_EQ(ImageOf(model, 1, out).value().uri, "wood-3.png");
    EXPECT_TRUE(ImageOf(model, 0, out).value().bytes == ReadBytes(red));
    EXPECT_TRUE(ImageOf(model, 1, out).value().bytes == ReadBytes(green));
  }
  EXPECT_EQ(ReadBytes(theirs), Png(0, 0, 255));
  // The four are WOOD.PNG, the two copies and in.gltf; one more would be a needless copy or a
  // leftover.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.File("out")), fs::directory_iterator()), 4);
  ExpectValid({out});
}

TEST(CobtoolTextures, ABatchLooksBesideEachInputAndCopiesEachImageApart) {
  ScratchFolder folder;
  const std::string first = Put(folder, "one/a.cob", TexturedSquares({"dwarf.jpg"}));
  const std::string second = Put(folder, "two/b.cob", TexturedSquares({"dwarf.jpg"}));
  const std::string red = Put(folder, "one/dwarf.jpg", Png(255, 0, 0));
  const std::string green = Put(folder, "two/dwarf.jpg", Png(0, 255, 0));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--to", "glb"},
        std::vector<std::string>{"--to", "gltf", "--copy-textures"}}) {
    // Relies on each list of options starting with --to and the form, which is also the extension
    // of the outputs.
    const std::string extension = options[1];
    SCOPED_TRACE(extension);
    const std::string dir = folder.File("out" + extension);
    // With two jobs the inputs may be converted at the same time while they share one output
    // folder, so the two copies compete for the name dwarf.jpg.
    std::vector<std::string> arguments = {"convert", first,    second, "--out-dir",
                                          dir,       "--jobs", "2"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CobtoolRun run = RunHere(arguments);
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> uris, written;
    for (const auto& [name, image] : {std::pair{"a", red}, std::pair{"b", green}}) {
      const std::string out = dir + "/" + name + "." + extension;
      const std::optional<Shown> shown = ImageOf(ReadModel(out), 0, out);
      ASSERT_TRUE(shown.has_value()) << out;
      // Each output must show the image from its own input's folder, whichever name the copy was
      // given.
      EXPECT_TRUE(shown->bytes == ReadBytes(image)) << out;
      uris.push_back(shown->uri);
      written.push_back(out);
    }
    if (extension == "gltf") {
      // Which input gets the plain name depends on which job is first, so only the pair of names
      // is checked and not who has which.
      std::sort(uris.begin(), uris.end());
      EXPECT_EQ(uris, (std::vector<std::string>{"dwarf-2.jpg", "dwarf.jpg"}));
    }
    ExpectValid(written);
  }
}

TEST(CobtoolTextures, AnImageFoundNowhereIsNamedOnceWithWhereItWasLookedForAndLeftOut) {
  ScratchFolder folder;
  const std::string in = Put(folder, "models/in.cob",
                             TexturedSquares({"maps\\dwarf.jpg", "DWARF.JPG", "..\\secret.jpg"}));
  // Beside the input's folder, where no texture's name may lead.
  Put(folder, "secret.jpg", Png(1, 2, 3));
  fs::create_directories(folder.File("textures"));
  // The places are listed in the order of the search, the input's own folder first.
  const std::string places = folder.File("models") + " and " + folder.File("textures");
  std::vector<std::string> written;
  for (const char* name : {"out.gltf", "out.glb"}) {
    SCOPED_TRACE(name);
    const std::string out = folder.File(name);
    const CobtoolRun run = RunHere({"convert", in, out, "--texture-path", folder.File("textures")});
    // A missing image does not fail the conversion; the file is written and only warnings tell of
    // it.
    ASSERT_EQ(run.status, kExitDone) << run.err;
    const std::string warning = "cobtool: " + out + ": warning: texture ";
    const std::string keeps =
        " (in any letter case) in " + places + "; its material keeps its colour without it\n";
    // The first name is looked for by two tails, maps/dwarf.jpg and dwarf.jpg. The second loses
    // its step up and leaves only secret.jpg, which is not found although a file of that name lies
    // one folder above the input.
    EXPECT_EQ(run.err, warning + "maps\\dwarf.jpg is not found: looked for maps/dwarf.jpg and " +
                           "dwarf.jpg" + keeps + warning +
                           "..\\secret.jpg is not found: looked for secret.jpg" + keeps);
    const tinygltf::Model model = ReadModel(out);
    EXPECT_TRUE(model.images.empty());
    EXPECT_TRUE(model.textures.empty());
    // The materials all stay, including those whose image was left out.
    ASSERT_EQ(model.materials.size(), 3u);
    for (const tinygltf::Material& material : model.materials) {
      EXPECT_EQ(material.pbrMetallicRoughness.baseColorTexture.index, -1);
      EXPECT_NEAR(material.pbrMetallicRoughness.baseColorFactor[0], kLinearGrey, 1e-6);
    }
    written.push_back(out);
  }
  ExpectValid(written);
}

TEST(CobtoolTextures, NoTexturesWritesNoImageAndKeepsEveryMaterialsColour) {
  ScratchFolder folder;
  const std::string in = Put(folder, "models/in.cob", TexturedSquares({"wood.png"}));
  // The image is there to be found, so only the option can be what keeps it out of the output.
  Put(folder, "models/wood.png", Png(150, 100, 50));
  std::vector<std::string> written;
  for (const char* name : {"out.gltf", "out.glb"}) {
    SCOPED_TRACE(name);
    const std::string out = folder.File(name);
    const CobtoolRun run = RunHere({"convert", in, out, "--no-textures"});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.err, "");
    const tinygltf::Model model = ReadModel(out);
    EXPECT_TRUE(model.images.empty());
    EXPECT_TRUE(model.textures.empty());
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].pbrMetallicRoughness.baseColorTexture.index, -1);
    // Without an image the material's own grey has to come through, in glTF's linear values.
    EXPECT_NEAR(model.materials[0].pbrMetallicRoughness.baseColorFactor[0], kLinearGrey, 1e-6);
    written.push_back(out);
  }
  EXPECT_EQ(folder.Names().size(), 3u);  // the two outputs and models/, no copy
  ExpectValid(written);
}

TEST(CobtoolTextures, AReferredImageMustBeOneGltfTakesAsItIs) {
  ScratchFolder folder;
  const std::vector<unsigned char> bmp = textures::Encoded(textures::kBmp);
  const std::string bmpFile = folder.Write("grain.bmp", std::string(bmp.begin(), bmp.end()));
  // The name promises a PNG but the contents are text, so this case is told apart by reading the
  // file and not by its extension.
  const std::string fake = folder.Write("fake.png", "not an image");
  const std::string in = folder.Write("in.cob", TexturedSquares({"grain.bmp", "fake.png"}));
  const std::string out = folder.File("in.gltf");
  const CobtoolRun run = RunHere({"convert", in, out});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  const std::string warning = "cobtool: " + out + ": warning: texture ";
  // A BMP is still used, as a PNG inside the file, while something that is no image is left out;
  // the warnings come in the order of the materials.
  EXPECT_EQ(run.err, warning + bmpFile +
                         " is BMP or TGA, which glTF cannot refer to; it goes into the file as "
                         "PNG\n" +
                         warning + fake +
                         " is no BMP, TGA, PNG or JPEG image; its material keeps its colour "
                         "without it\n");
  const tinygltf::Model model = ReadModel(out);
  const std::optional<Shown> grain = ImageOf(model, 0, out);
  ASSERT_TRUE(grain.has_value());
  // The .gltf holds this image although it would normally refer to it, because glTF names only PNG
  // and JPEG as image types.
  EXPECT_TRUE(grain->held);
  // The bytes differ once a BMP has become a PNG, so the decoded pixels are compared instead.
  EXPECT_EQ(textures::Pixels({grain->bytes.begin(), grain->bytes.end()}), textures::Pixels(bmp));
  EXPECT_FALSE(ImageOf(model, 1, out).has_value());
  ExpectValid({out});
}

// JPEGs of the kinds real models come with, progressive with stray bytes
// before a scan, arithmetic coded: each goes into the .glb as it is; a
// CMYK one, which glTF does not take, as a PNG of its colours.
TEST(CobtoolTextures, JpegsThatDecodersOpenGoIntoTheFileAsTheyAreOrAsPng) {
  ScratchFolder folder;
  const std::vector<std::string> names = {"progressive_extraneous_bytes.jpg",
                                          "arithmetic_coded.jpg", "cmyk_adobe.jpg"};
  std::vector<std::string> pictures;
  for (const std::string& name : names) {
    // The original bytes are kept in the order of names, to be compared by material index further
    // down.
    pictures.push_back(ReadBytes(std::string(COB_FIXTURES_DIR) + "/images/" + name));
    Put(folder, name, pictures.back());
  }
  const std::string in = folder.Write("in.cob", TexturedSquares(names));
  const std::string out = folder.File("in.glb");
  const CobtoolRun run = RunHere({"convert", in, out});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.err, "");
  const tinygltf::Model model = ReadModel(out);
  ASSERT_EQ(model.materials.size(), names.size());
  for (size_t m = 0; m < names.size(); ++m) {
    SCOPED_TRACE(names[m]);
    const std::optional<Shown> shown = ImageOf(model, m, out);
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->held);
    const bool cmyk = m == 2;
    // Passes only if the first two JPEGs are unchanged to the byte and the CMYK one is not.
    EXPECT_EQ(shown->bytes == pictures[m], !cmyk);
    // Takes texture m to be that of material m, which holds here because each material has an
    // image of its own.
    EXPECT_EQ(model.images.at(model.textures.at(m).source).mimeType,
              cmyk ? "image/png" : "image/jpeg");
  }
  std::string printed;
  EXPECT_EQ(RunScript("validate.sh", {out}, &printed), 0) << printed;
}

// A 64 x 64 image of 4 x 4 red and blue checks, sharp when drawn small.
std::string RedAndBlueChecks() {
  constexpr int kSide = 64;
  std::vector<unsigned char> pixels(kSide * kSide * 3);
  for (int i = 0; i < kSide * kSide; ++i) {
    // Adds the check's column and row, each 0 to 3, and makes even sums red: pixel 16 of the first
    // row is in column 1, row 0, so blue; the one 16 rows further down is in column 1, row 1, so
    // red again.
    const bool red = ((i % kSide) / 16 + (i / kSide) / 16) % 2 == 0;
    pixels[3 * i] = red ? 220 : 20;
    pixels[3 * i + 1] = 20;
    pixels[3 * i + 2] = red ? 20 : 220;
  }
  std::string png;
  // The encoder hands its output to the callback, which appends it to the string passed as
  // context. The last argument, a stride of 0, means the rows follow each other without gaps.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
      },
      &png, kSide, kSide, 3, pixels.data(), 0);
  return png;
}

// The shares of a picture's pixels that are clearly red and clearly blue.
std::pair<double, double> RedAndBlueShares(const std::string& picture) {
  int width = 0, height = 0, channels = 0;
  // Asking for 3 channels makes stb_image convert whatever the picture has, so the loop can step
  // by three bytes.
  stbi_uc* pixels = stbi_load(picture.c_str(), &width, &height, &channels, 3);
  // A picture that cannot be read gives no shares at all, which fails the caller's checks for more
  // than 0.02.
  if (pixels == nullptr) return {0, 0};
  int red = 0, blue = 0;
  for (int i = 0; i < width * height; ++i) {
    const int r = pixels[3 * i], g = pixels[3 * i + 1], b = pixels[3 * i + 2];
    // The lead of 60 over both other channels keeps greys and mixtures out: (220, 20, 20) counts
    // as red, while (128, 128, 128) and a magenta such as (250, 0, 250) count as neither.
    if (r > g + 60 && r > b + 60) ++red;
    if (b > r + 60 && b > g + 60) ++blue;
  }
  stbi_image_free(pixels);
  // Made a double before multiplying, so a large picture cannot overflow an int and the shares are
  // not cut to whole numbers.
  const double all = static_cast<double>(width) * height;
  return {red / all, blue / all};
}

// What a person sees: the grey square shows its image's red and blue, not
// grey and not a missing image's colour, from a file written elsewhere.
TEST(CobtoolTextures, AnImageFoundElsewhereShowsInThePicture) {
  ScratchFolder folder;
  const std::string in =
      Put(folder, "models/in.cob", TexturedSquares({"C:\\ts\\MAPS\\CHECKS.PNG"}));
  Put(folder, "models/maps/checks.png", RedAndBlueChecks());
  fs::create_directories(folder.File("out"));
  for (const char* name : {"in.glb", "in.gltf"}) {
    SCOPED_TRACE(name);
    const std::string out = folder.File(std::string("out/") + name);
    const CobtoolRun run = RunHere({"convert", in, out});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    const std::string picture = out + ".png";
    std::string printed;
    // Must succeed before going on, since the shares are measured in the picture it writes.
    ASSERT_EQ(RunScript("render.sh", {out, picture, "400", "300"}, &printed), 0) << printed;
    const auto [red, blue] = RedAndBlueShares(picture);
    // The square fills only part of the picture, so the bar is low: 2 percent of 400 by 300 pixels
    // is 2400.
    EXPECT_GT(red, 0.02) << printed;
    EXPECT_GT(blue, 0.02) << printed;
  }
}

TEST(CobtoolTextures, ACopysTemporaryNameThatIsALinkIsNotWrittenThrough) {
  ScratchFolder folder;
  const std::string in = Put(folder, "models/in.cob", TexturedSquares({"wood.png"}));
  Put(folder, "models/wood.png", Png(150, 100, 50));
  const std::string victim = Put(folder, "victim.txt", "the victim file\n");
  fs::create_directories(folder.File("out"));
  // The target is relative to the folder the link lies in, so from out/ it leads to victim.txt.
  // Opening the link for writing would replace that file's contents.
  fs::create_symlink("../victim.txt", folder.File("out/.wood.png.part"));
  const std::string out = folder.File("out/in.gltf");
  const CobtoolRun run = RunHere({"convert", in, out, "--copy-textures"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(ReadBytes(victim), "the victim file\n");
  // The link is neither removed nor replaced, and the copy still gets its proper name, as the URI
  // below shows.
  EXPECT_TRUE(fs::is_symlink(folder.File("out/.wood.png.part")));
  const std::optional<Shown> shown = ImageOf(ReadModel(out), 0, out);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->uri, "wood.png");
  EXPECT_EQ(shown->bytes, Png(150, 100, 50));
}

TEST(CobtoolTextures, NoCopyIsLeftWhenOutIsNotWritten) {
  ScratchFolder folder;
  const std::string in = Put(folder, "models/in.cob", TexturedSquares({"wood.png"}));
  Put(folder, "models/wood.png", Png(150, 100, 50));
  // A folder where OUT would be: OUT cannot take its name.
  const std::string out = folder.File("out/in.gltf");
  // Makes out/ and, inside it, a folder called in.gltf, so that the write fails at the output's
  // own name while copies could still be made beside it.
  fs::create_directories(out);
  const CobtoolRun run = RunHere({"convert", in, out, "--copy-textures"});
  EXPECT_EQ(run.status, kExitFileError);
  EXPECT_EQ(run.out, "");
  // The one entry is the folder in.gltf itself; a wood.png or a temporary file left behind would
  // make it more.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.File("out")), fs::directory_iterator()), 1);
}

// A glTF input's images go with it wherever OUT is: held in a .glb, beside
// a .gltf; none with --no-textures.
TEST(CobtoolTextures, AGltfInputsImagesAreKeptWhereverOutIs) {
  ScratchFolder folder;
  const std::string blue = Png(0, 0, 255);
  const std::string in = textured::Put(folder, "in/m.gltf", {{"tex.png", blue}});
  struct Case {
    const char* out;
    std::vector<std::string> options;
    bool held, shown;
    size_t filesBeside;  // in out/, OUT among them
  };
  // Each case writes into a folder of its own, so filesBeside is exact: 1 for an output that holds
  // its image or has none, 2 when the image lies beside it.
  for (const Case& c :
       {Case{"glb/o.glb", {}, true, true, 1}, Case{"gltf/o.gltf", {}, false, true, 2},
        Case{"copies/o.gltf", {"--copy-textures"}, false, true, 2},
        Case{"none/o.gltf", {"--no-textures"}, false, false, 1},
        Case{"noneglb/o.glb", {"--no-textures"}, false, false, 1}}) {
    SCOPED_TRACE(c.out);
    const std::string out = folder.File(c.out);
    fs::create_directories(fs::path(out).parent_path());
    std::vector<std::string> arguments = {"convert", in, out};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CobtoolRun run = RunHere(arguments);
    ASSERT_EQ(run.status, kExitDone) << run.err;
    const tinygltf::Model model = ReadModel(out);
    const std::optional<Shown> shown = ImageOf(model, 0, out);
    // Asserted, because the branch below reads the image only if there is one and would otherwise
    // check the wrong expectations.
    ASSERT_EQ(shown.has_value(), c.shown);
    if (shown) {
      EXPECT_EQ(shown->held, c.held);
      EXPECT_EQ(shown->bytes, blue);
    } else {
      EXPECT_TRUE(model.images.empty());
    }
    // The distance between iterators is signed, so the expected size is cast to match and the
    // comparison does not mix signed with unsigned.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(out).parent_path()),
                            fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(c.filesBeside));
    ExpectValid({out});
  }
}

}  // namespace
