// A glTF file and the files beside it are untrusted: nesting that would
// exhaust the stack, links out of the file's folder, files far larger
// than declared, one image named many times and transforms beyond float
// range are refused or bounded, never followed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gltf/read/gltf_reader.h"
#include "gltf/read/json_outline.h"
#include "refhost/ref_scene.h"
#include "tests/support/cobtool_test_support.h"
#include "tests/gltf/read/replaced_text.h"
#include "tests/gltf/read/small_gltf.h"
#include "tools/cobtool/command_line.h"

namespace {

namespace fs = std::filesystem;

// Builds glTF inputs from TriangleJson or ValidJson, bends them with Replaced, and runs them
// through cobtool's convert or straight through ReadGltf. Convert and ExpectRefused work as a pair
// on one ScratchFolder: the first writes out.cob there, the second checks that it is absent. In
// these cases a buffer that may not be read ends the conversion, while an image that may not be
// read costs only that image and a message. kSecret is planted outside the input's folder, so
// finding it in a message or an output would show that a link was followed.
constexpr char kSecret[] = "SECRET-BYTES-OUTSIDE";

// The default of 44 is the size of TriangleBuffer: 36 bytes of positions, then four 16-bit
// indices, the last of them padding. Another length declares a size the file does not have. The
// uri goes into the JSON unescaped, so it must hold no quote or backslash.
std::string FileBuffers(const std::string& uri, size_t length = 44) {
  return R"("buffers": [{"byteLength": )" + std::to_string(length) + R"(, "uri": ")" + uri +
         R"("}])";
}

// The triangle textured by each image given, one material each.
std::string TexturedJson(const std::string& buffers, const std::string& images, int materials) {
  // The three lists grow in step: primitive m names material m, which names texture m, which names
  // image m. So images must hold at least as many entries as materials asks for.
  std::string textures, made, primitives;
  for (int m = 0; m < materials; ++m) {
    const std::string n = std::to_string(m);
    textures += std::string(m > 0 ? ", " : "") + R"({"source": )" + n + "}";
    made += std::string(m > 0 ? ", " : "") +
            R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": )" + n + "}}}";
    primitives += std::string(m > 0 ? ", " : "") +
                  R"({"attributes": {"POSITION": 0}, "indices": 1, "material": )" + n + "}";
  }
  // TriangleJson pastes its argument in as the last members of the top-level object, so images,
  // textures and materials can ride in behind the buffers.
  std::string json = TriangleJson(buffers + R"(, "images": [)" + images + R"(], "textures": [)" +
                                  textures + R"(], "materials": [)" + made + "]");
  // The primitives share accessors 0 and 1, so the mesh draws the same triangle once for each
  // material: two materials make two faces. The old list is found by its exact text, so a change
  // of TriangleJson's spelling or spacing fails here.
  return Replaced(json, R"([{"attributes": {"POSITION": 0}, "indices": 1}])",
                  "[" + primitives + "]");
}

// Converts folder/in into folder/out.cob.
CobtoolRun Convert(const ScratchFolder& folder, const std::string& in) {
  // The output's name is fixed because ExpectRefused looks for that very file.
  return RunHere({"convert", folder.File(in), folder.File("out.cob")});
}

// Fits runs made by Convert on the same folder; for a run with another output path, the absence of
// out.cob would prove nothing. The text in said may be just a part of the message, so a case can
// give its beginning alone.
void ExpectRefused(const CobtoolRun& run, const ScratchFolder& folder, const std::string& said) {
  EXPECT_EQ(run.status, kExitFileError);
  EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("; nothing written\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(folder.File("out.cob")));
}

// Arrays nest exactly depth levels around inner. Objects nest one more, because the innermost
// value is itself an empty object, and they ignore inner: depth 2 gives {"a":{"a":{}}}, three
// levels.
std::string Nested(int depth, char open, char close, const std::string& inner = "") {
  std::string text;
  for (int d = 0; d < depth; ++d) text += open == '{' ? "{\"a\":" : std::string(1, open);
  text += open == '{' ? "{}" : inner;
  for (int d = 0; d < depth; ++d) text += close;
  return text;
}

// The bound is tried from both sides, so that neither a reader refusing too early nor one refusing
// too late would pass.
TEST(UntrustedGltf, NestingBeyondTheBoundIsRefusedBeforeConversionAndUpToItReads) {
  const std::string valid = ValidJson();
  // The file's own object is one level: extras of n arrays nest n + 1.
  const auto withExtras = [&](const std::string& extras) {
    // The trailing comma is needed because other members of the top-level object follow the spot
    // where extras goes in.
    return Replaced(valid, R"("scene": 0,)", R"("scene": 0, "extras": )" + extras + ",");
  };
  const int bound = kDeepestJsonNesting;
  // With the file's own object counted, bound arrays make bound + 1 levels and are refused, while
  // bound - 1 arrays make exactly bound and are read. In objects.gltf the top object, the nodes
  // array and the node add three levels to the 6001 objects of Nested, 6004 in all.
  const struct {
    const char* name;
    std::string file;
    bool read;
  } cases[] = {
      {"deep.gltf", withExtras(Nested(20000, '[', ']')), false},
      {"deep.glb", Glb(withExtras(Nested(20000, '[', ']')), "", 0), false},
      {"objects.gltf",
       Replaced(valid, R"({"name": "T", "mesh": 0})",
                R"({"name": "T", "mesh": 0, "extensions": )" + Nested(6000, '{', '}') + "}"),
       false},
      {"over.gltf", withExtras(Nested(bound, '[', ']')), false},
      {"at.gltf", withExtras(Nested(bound - 1, '[', ']')), true},
      // Brackets within strings are no nesting.
      {"strings.gltf", withExtras("[\"" + std::string(20000, '[') + "\"]"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps the listing of names below free of what earlier cases
    // wrote.
    ScratchFolder folder;
    folder.Write(c.name, c.file);
    const CobtoolRun run = Convert(folder, c.name);
    if (c.read) {
      EXPECT_EQ(run.status, kExitDone) << run.err;
    } else {
      ExpectRefused(run, folder,
                    "error: the JSON nests arrays and objects more than " +
                        std::to_string(bound) + " deep");
      // The input is the one name left, so a refusal leaves no partial or temporary file under
      // another name either.
      EXPECT_EQ(folder.Names(), std::vector<std::string>{c.name});
    }
  }
}

// A folder holding in/ (the glTF file and what it may read) beside
// outside/ (which it may not), and links from in/ into outside/.
class LinkedFolder {
 public:
  LinkedFolder() {
    fs::create_directories(folder_.File("in"));
    fs::create_directories(folder_.File("outside"));
    // sizeof counts the terminating null, 21 for the 20 characters, so 24 fillers follow and the
    // file is 44 bytes long. That is the length FileBuffers declares, so a refusal can't come from
    // a wrong size.
    ScratchFolder::WriteAt(folder_.File("outside/buf.bin"),
                           kSecret + std::string(44 - sizeof kSecret + 1, 'x'));
    ScratchFolder::WriteAt(folder_.File("outside/pic.png"), kSecret);
    ScratchFolder::WriteAt(folder_.File("in/real.bin"), TriangleBuffer());
    // A relative target is resolved from the folder that holds the link, here in/, and not from
    // the working directory of the test.
    fs::create_symlink("../outside/buf.bin", folder_.File("in/buf.bin"));
    fs::create_symlink("../outside/pic.png", folder_.File("in/pic.png"));
    // Here the folder is the link and the file reached through it is an ordinary one, so a check
    // of the last part of the path alone would miss it.
    fs::create_symlink("../outside", folder_.File("in/sub"));
    fs::create_symlink("real.bin", folder_.File("in/inner.bin"));
  }
  const ScratchFolder& folder() const { return folder_; }
  std::string In(const std::string& name) const { return folder_.File("in/" + name); }

 private:
  ScratchFolder folder_;
};

// A buffer behind such a link fails the conversion. An image behind one is left out and named in a
// message, and the conversion still succeeds.
TEST(UntrustedGltf, NoLinkLeadsOutOfTheFilesFolder) {
  const struct {
    const char* bufferUri;
    const char* imageUri;  // empty: none
    int status;
    const char* said;
  } cases[] = {
      {"buf.bin", "", kExitFileError, "buf.bin lies outside the glTF file's folder"},
      {"sub/buf.bin", "", kExitFileError, "sub/buf.bin lies outside the glTF file's folder"},
      {"real.bin", "pic.png", kExitDone, "pic.png lies outside the glTF file's folder"},
      {"real.bin", "sub/pic.png", kExitDone, "sub/pic.png lies outside the glTF file's folder"},
      // A link that stays inside is followed.
      {"inner.bin", "", kExitDone, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bufferUri) + " " + c.imageUri);
    LinkedFolder linked;
    // A row with an image needs a material to show it; a row without one uses the plain triangle,
    // so the buffer's link is all it tests.
    const std::string json =
        *c.imageUri ? TexturedJson(FileBuffers(c.bufferUri),
                                   std::string(R"({"uri": ")") + c.imageUri + R"("})", 1)
                    : TriangleJson(FileBuffers(c.bufferUri));
    ScratchFolder::WriteAt(linked.In("m.gltf"), json);
    // The output lies in in/, beside the input, so ExpectRefused, which looks in the top folder,
    // does not fit and the checks are written out here.
    const std::string out = linked.In("out.cob");
    const CobtoolRun run = RunHere({"convert", linked.In("m.gltf"), out});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    // The planted text must not leak through a message, and further down not through the written
    // file either.
    EXPECT_EQ(run.err.find(kSecret), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("(image)"), std::string::npos) << run.out;
    EXPECT_EQ(fs::exists(out), c.status == kExitDone);
    if (fs::exists(out)) {
      EXPECT_EQ(ReadBytes(out).find(kSecret), std::string::npos);
    }
  }
}

TEST(UntrustedGltf, FilesOtherThanRegularOnesAreNotRead) {
  ScratchFolder folder;
  ScratchFolder::WriteAt(folder.File("buf.bin"), TriangleBuffer());
  // Opening a pipe for reading normally blocks until a writer comes, and none does here. A reader
  // that opened it before asking what kind of file it is would hang this test.
  ASSERT_EQ(mkfifo(folder.File("pipe.png").c_str(), 0600), 0);
  fs::create_directories(folder.File("folder.png"));
  // Two materials, so that the pipe and the folder are both in use as images.
  folder.Write("m.gltf", TexturedJson(FileBuffers("buf.bin"),
                                      R"({"uri": "pipe.png"}, {"uri": "folder.png"})", 2));
  const CobtoolRun run = Convert(folder, "m.gltf");
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.err.find("pipe.png is not a regular file"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("(image)"), std::string::npos) << run.out;
}

// A file of size bytes, all a hole but its first bytes.
void WriteSparse(const std::string& path, const std::string& first, off_t size) {
  ScratchFolder::WriteAt(path, first);
  // Growing a file this way adds zero bytes without writing them, so gigabytes cost next to no
  // time or, where holes are supported, disk. The assertion leaves this helper alone; the calling
  // test goes on.
  ASSERT_EQ(truncate(path.c_str(), size), 0);
}

TEST(UntrustedGltf, FilesAreMeasuredBeforeTheyAreRead) {
  // The cast comes before the shift because 2 << 30 is 2147483648, one more than a 32-bit int can
  // hold.
  constexpr off_t kHuge = off_t{2} << 30;
  {
    SCOPED_TRACE("a buffer's file longer than the buffer declares");
    ScratchFolder folder;
    // The file begins with the right 44 bytes, so its length is the one thing wrong with it.
    WriteSparse(folder.File("buf.bin"), TriangleBuffer(), kHuge);
    folder.Write("m.gltf", TriangleJson(FileBuffers("buf.bin")));
    ExpectRefused(Convert(folder, "m.gltf"), folder,
                  "buf.bin holds 2147483648 bytes, not the 44 its buffer declares");
  }
  {
    SCOPED_TRACE("a buffer's file shorter than it declares");
    ScratchFolder folder;
    folder.Write("buf.bin", TriangleBuffer());
    // The opposite mismatch: 4400 bytes declared, 44 there.
    folder.Write("m.gltf", TriangleJson(FileBuffers("buf.bin", 4400)));
    ExpectRefused(Convert(folder, "m.gltf"), folder,
                  "buf.bin holds 44 bytes, not the 4400 its buffer declares");
  }
  {
    SCOPED_TRACE("an image's file beyond what an image may hold");
    ScratchFolder folder;
    folder.Write("buf.bin", TriangleBuffer());
    // An image has no declared length to compare with, so a limit of the reader's own applies, and
    // passing it drops the image without failing the conversion.
    WriteSparse(folder.File("big.png"), "\x89PNG", kHuge);
    folder.Write("m.gltf", TexturedJson(FileBuffers("buf.bin"), R"({"uri": "big.png"})", 1));
    const CobtoolRun run = Convert(folder, "m.gltf");
    EXPECT_EQ(run.status, kExitDone) << run.err;
    EXPECT_NE(run.err.find("big.png holds 2147483648 bytes, more than the"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("(image)"), std::string::npos) << run.out;
  }
  {
    SCOPED_TRACE("a glTF file beyond what cobtool reads");
    ScratchFolder folder;
    // Valid JSON stands at the front and the file is 2 GiB long, twice the limit the message
    // names, so the refusal is about size.
    WriteSparse(folder.File("m.gltf"), ValidJson(), kHuge);
    ExpectRefused(Convert(folder, "m.gltf"), folder,
                  "the input holds 1024 MiB or more, beyond what cobtool reads as glTF");
  }
}

// Goes past the command line, so that a test can look at the images, notes and scene themselves.
// Callers pass a new scene for each reading.
GltfReading Read(const std::string& bytes, const std::string& folder, RefScene& scene) {
  GltfReadOptions options;
  options.folder = folder;
  options.imageStem = "out";
  return ReadGltf(bytes, options, scene);
}

// 200 images that share their bytes must give a single image file, whether they name buffer views
// or files.
TEST(UntrustedGltf, ImagesOfOneViewOrOneFileAreOneImageFile) {
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(1000, 'p');
  constexpr int kImages = 200;
  std::string viewImages, fileImages;
  // The file names alternate between two spellings of one path, so comparing the uri texts alone
  // would find two images.
  for (int i = 0; i < kImages; ++i) {
    viewImages += std::string(i > 0 ? ", " : "") + R"({"bufferView": 2, "mimeType": "image/png"})";
    fileImages += std::string(i > 0 ? ", " : "") +
                  (i % 2 == 0 ? R"({"uri": "pic.png"})" : R"({"uri": "./pic.png"})");
  }
  // A second view of the same span is the same image.
  std::string viewJson = TexturedJson(R"("buffers": [{"byteLength": )" +
                                          std::to_string(44 + png.size()) + "}]",
                                      viewImages, kImages);
  // Adds views 2 and 3, both covering the 1008 image bytes that start at 44, right behind the
  // triangle.
  viewJson = Replaced(viewJson, R"({"buffer": 0, "byteOffset": 36, "byteLength": 6}])",
                      R"({"buffer": 0, "byteOffset": 36, "byteLength": 6}, {"buffer": 0, )"
                      R"("byteOffset": 44, "byteLength": )" +
                          std::to_string(png.size()) +
                          R"(}, {"buffer": 0, "byteOffset": 44, "byteLength": )" +
                          std::to_string(png.size()) + "}]");
  // The closing bracket in the searched text makes it match the last image alone, which moves to
  // view 3; the other 199 stay on view 2.
  viewJson = Replaced(viewJson, R"({"bufferView": 2, "mimeType": "image/png"}])",
                      R"({"bufferView": 3, "mimeType": "image/png"}])");
  // The buffer in viewJson has no uri, which in a binary glTF file means the BIN chunk. The chunk
  // therefore holds the triangle and then the image.
  const std::string glb = Glb(viewJson, TriangleBuffer() + png,
                              static_cast<uint32_t>(44 + png.size()));
  ScratchFolder folder;
  folder.Write("buf.bin", TriangleBuffer());
  folder.Write("pic.png", png);
  const std::string fileJson = TexturedJson(FileBuffers("buf.bin"), fileImages, kImages);
  for (const std::string* file : {&glb, &fileJson}) {
    RefScene scene;
    const GltfReading reading = Read(*file, folder.File(""), scene);
    ASSERT_TRUE(reading.read) << reading.error;
    ASSERT_EQ(reading.images.size(), 1u);
    EXPECT_EQ(reading.images[0].bytes, std::vector<unsigned char>(png.begin(), png.end()));
    // Each of the 200 primitives is one triangle with its own material, so the sum over all meshes
    // comes to 200 just when no face has lost its texture or names another file.
    int naming = 0;  // faces whose material names the one image
    for (RefObject* object : scene.ObjectsInTreeOrder()) {
      RefMesh* mesh = object->mesh();
      for (int32_t f = 0; mesh != nullptr && f < mesh->FaceCount(); ++f) {
        char texture[256] = {};
        scene.FindMaterial(mesh->FaceMaterial(f))
            ->GetProperty(kMatTextureFile, texture, sizeof texture);
        naming += reading.images[0].fileName == texture ? 1 : 0;
      }
    }
    EXPECT_EQ(naming, kImages);
  }
}

// The largest float is about 3.4e38. 1e39 and 1e300 are ordinary doubles, so they pass as JSON
// numbers and become infinite only as floats. In the nested case each scale of 1e20 fits, but
// their product, 1e40, does not, so the check must also cover the combined transform.
TEST(UntrustedGltf, TransformsBeyondFloatRangeAreRefused) {
  const std::string valid = ValidJson();
  // Keeps the node's name and mesh and adds the members given, so the transform is the one thing
  // that differs from a valid file.
  const auto node = [&](const std::string& members) {
    return Replaced(valid, R"({"name": "T", "mesh": 0})", R"({"name": "T", "mesh": 0, )" +
                                                             members + "}");
  };
  const struct {
    const char* name;
    std::string file;
    const char* said;
  } cases[] = {
      {"scale", node(R"("scale": [1e39, 1, 1])"), "node 0's transform holds a number that is not "
                                                  "finite or beyond float range"},
      {"translation", node(R"("translation": [0, -1e39, 0])"), "node 0's transform holds"},
      {"matrix", node(R"("matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 1e300,0,0,1])"),
       "node 0's transform holds"},
      {"nested",
       Replaced(valid, R"("nodes": [{"name": "T", "mesh": 0}])",
                R"("nodes": [{"name": "O", "scale": [1e20, 1e20, 1e20], "children": [1]},)"
                R"( {"name": "T", "mesh": 0, "scale": [1e20, 1e20, 1e20]}])"),
       "node 1's transform in the scene (its own after its parents') is beyond float range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    folder.Write("m.gltf", c.file);
    ExpectRefused(Convert(folder, "m.gltf"), folder, c.said);
  }
}

}  // namespace

namespace {

// Sharing by equal span does not help here, as no two views are equal, so a limit on the total has
// to hold.
TEST(UntrustedGltf, ImagesNeverHoldMoreBytesThanTheInput) {
  // Views that overlap, each a different span of one buffer.
  const std::string bytes(4000, 'i');
  constexpr int kImages = 100;
  std::string views, images;
  // Views 0 and 1 belong to the triangle, so image i uses view i + 2. Each view starts one byte
  // after the one before; the last ends at 44 + 99 + 3900 = 4043, within the 4044 bytes of the
  // buffer. Written out in full, the images would take 390,000 bytes, from a file of about 30,000.
  for (int i = 0; i < kImages; ++i) {
    views += R"(, {"buffer": 0, "byteOffset": )" + std::to_string(44 + i) +
             R"(, "byteLength": 3900})";
    images += std::string(i > 0 ? ", " : "") + R"({"bufferView": )" + std::to_string(i + 2) +
              R"(, "mimeType": "image/png"})";
  }
  std::string json = TexturedJson(R"("buffers": [{"byteLength": 4044}])", images, kImages);
  json = Replaced(json, R"("byteOffset": 36, "byteLength": 6})",
                  R"("byteOffset": 36, "byteLength": 6})" + views);
  const std::string glb = Glb(json, TriangleBuffer() + bytes, 4044);
  RefScene scene;
  // The images come from the file's own chunk and no uri is named, so the folder need not exist.
  const GltfReading reading = Read(glb, "/nonexistent-folder", scene);
  ASSERT_TRUE(reading.read) << reading.error;
  size_t written = 0;
  for (const ImageFile& image : reading.images) written += image.bytes.size();
  // More than one image must survive: the limit drops those beyond it, not all of them.
  EXPECT_GT(reading.images.size(), 1u);
  EXPECT_LE(written, glb.size());
  EXPECT_NE(std::find(reading.notes.begin(), reading.notes.end(),
                      "images beyond as many bytes as the file and the files it names hold are "
                      "left out"),
            reading.notes.end());
}

}  // namespace

namespace {

// A few kilobytes may not ask for seconds of work: many instances of a
// mesh, or an animation sampled at every frame for a long time.
TEST(UntrustedGltf, ASmallFileAsksForBoundedWork) {
  // Every node shows mesh 0 and every node is a root of the scene, so a few bytes of JSON repeat
  // the whole mesh.
  std::string nodes, roots;
  for (int n = 0; n < 500; ++n) {
    nodes += std::string(n > 0 ? ", " : "") + R"({"mesh": 0})";
    roots += std::string(n > 0 ? ", " : "") + std::to_string(n);
  }
  // 300 triangles, 500 times.
  std::string triangles = TriangleBuffer().substr(0, 36);
  // Appends the three indices of the one triangle, 6 bytes, 300 times. With 500 nodes that asks
  // for 150,000 triangles from a buffer of 1836 bytes.
  for (int t = 0; t < 300; ++t) triangles += TriangleBuffer().substr(36, 6);
  std::string instanced = Replaced(TriangleJson(DataUriBuffers(triangles)),
                                   R"("nodes": [{"name": "T", "mesh": 0}])",
                                   "\"nodes\": [" + nodes + "]");
  instanced = Replaced(instanced, R"("scenes": [{"nodes": [0]}])",
                       "\"scenes\": [{\"nodes\": [" + roots + "]}]");
  // Three indices for each of 300 triangles make 900, which at two bytes each fill the 1800 bytes
  // of the view below. The positions' accessor also counts 3, but its type is VEC3, so this text
  // does not match it.
  instanced = Replaced(instanced, R"("count": 3, "type": "SCALAR")",
                       R"("count": 900, "type": "SCALAR")");
  instanced = Replaced(instanced, R"("byteOffset": 36, "byteLength": 6)",
                       R"("byteOffset": 36, "byteLength": 1800)");
  // Two channels for 2,000 seconds at 30 frames a second.
  float keys[8] = {0, 2000, 0, 0, 0, 1, 1, 1};
  // The first two floats are the key times, 8 bytes; the other six are two vectors, 24 bytes. They
  // become the second buffer.
  std::string keyBytes(sizeof keys, '\0');
  std::memcpy(keyBytes.data(), keys, sizeof keys);
  std::string channels;
  // Both channels read the same sampler, so the second one doubles the work for just a few more
  // bytes. At 60,000 frames each, they ask for 120,000 keys.
  for (const char* path : {"translation", "scale"}) {
    channels += std::string(channels.empty() ? "" : ", ") +
                R"({"sampler": 0, "target": {"node": 0, "path": ")" + path + R"("}})";
  }
  const std::string buffers =
      R"("buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,)" +
      Base64(TriangleBuffer()) +
      R"("}, {"byteLength": 32, "uri": "data:application/octet-stream;base64,)" +
      Base64(keyBytes) + R"("}])";
  std::string animated = Replaced(
      TriangleJson(buffers), R"("scene": 0,)",
      R"("scene": 0, "animations": [{"samplers": [{"input": 2, "output": 3}], "channels": [)" +
          channels + "]}],");
  // The new accessors become numbers 2 and 3, the ones the sampler names as input and output; the
  // views added next take the same numbers.
  animated = Replaced(animated, R"("type": "SCALAR"}],)",
                      R"("type": "SCALAR"}, {"bufferView": 2, "componentType": 5126, "count": 2,)"
                      R"( "type": "SCALAR", "min": [0], "max": [2000]}, {"bufferView": 3,)"
                      R"( "componentType": 5126, "count": 2, "type": "VEC3"}],)");
  animated = Replaced(animated, R"("byteOffset": 36, "byteLength": 6}],)",
                      R"("byteOffset": 36, "byteLength": 6}, {"buffer": 1, "byteLength": 8},)"
                      R"( {"buffer": 1, "byteOffset": 8, "byteLength": 24}],)");
  const struct {
    const char* name;
    std::string file;
    const char* said;
  } cases[] = {
      {"instanced.gltf", instanced,
       "the scene's meshes make more triangles than a file of this size may ask for"},
      {"animated.gltf", animated,
       "the animation runs 2000 seconds on 2 channels: more keys at every frame than a file of "
       "this size may ask for"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    folder.Write(c.name, c.file);
    ExpectRefused(Convert(folder, c.name), folder, c.said);
  }
}

}  // namespace
