/*
 * Runs the convert command on Caligari files with glTF as the target and checks both what it
 * prints and what it writes. Inputs are copied into a scratch folder, converted singly, as a list
 * or by walking a folder, and the outputs are read back as bytes or through tinygltf. The expected
 * text is put together from the same inputs the command was given, so order and counts must agree
 * exactly. Damaged files are mixed into some batches to show that one failure sets the exit status
 * without stopping the rest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/cobtool_test_support.h"
#include "tests/gltf/support/gltf_test_support.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/gltf/written_gltf.h"

namespace {

std::string CubeFile() { return ReadBytes(COB_FIXTURES_DIR "/demo_cube.cob"); }

// What the written line says of the cube as glTF: its group and its mesh.
const std::string kCubeCounts = ": 1 node, 1 mesh, 1 material, 0 animations";

// The form follows the output's extension in any letter case, as a.GLTF shows; for an extension
// that names no form, such as .model, --to decides.
TEST(CobtoolGltf, ConvertsToTheFormOutsExtensionOrToNames) {
  ScratchFolder folder;
  const std::string in = folder.Write("cube.cob", CubeFile());
  struct Case {
    std::vector<std::string> arguments;
    std::string out, said;
    bool binary;
  } cases[] = {
      {{"convert", in, folder.File("a.glb")}, folder.File("a.glb"), "(glb)" + kCubeCounts, true},
      {{"convert", in, folder.File("a.GLTF")},
       folder.File("a.GLTF"),
       "(gltf)" + kCubeCounts,
       false},
      {{"convert", in, folder.File("a.model"), "--to", "glb"},
       folder.File("a.model"),
       "(glb)" + kCubeCounts,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const CobtoolRun run = RunHere(c.arguments);
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.out, "wrote " + c.out + " " + c.said + "\n");
    EXPECT_EQ(run.err, "");
    // A binary glTF file begins with the four letters "glTF" and a JSON one does not, so one
    // comparison covers both forms.
    EXPECT_EQ(ReadBytes(c.out).substr(0, 4) == "glTF", c.binary);
    GltfFile file;
    file.bytes = ReadBytes(c.out);
    const tinygltf::Model model = ReadBack(file, c.binary);
    // The scene takes its name from the input file, cube.cob without its extension, while the node
    // has the name of the object inside it.
    EXPECT_EQ(model.scenes.at(0).name, "cube");
    EXPECT_EQ(model.nodes.at(0).name, "Cube");
    ASSERT_EQ(model.meshes.size(), 1u);
    // Six sides of two triangles with three corners each make 36 indices.
    EXPECT_EQ(model.accessors.at(model.meshes[0].primitives.at(0).indices).count, 36u);
  }
}

// Copies of the samples, the fixture and a damaged file in one folder.
std::vector<std::string> BatchInputs(const ScratchFolder& folder, std::string* damaged) {
  std::vector<std::string> inputs = {folder.Write("cube.cob", CubeFile())};
  const std::filesystem::path samples(COB_SAMPLES_DIR);
  std::error_code error;
  // With the error_code given, a samples folder that cannot be opened yields no entries instead of
  // an exception; the batch is then only the cube and the damaged file. The order of the entries
  // is not specified, so callers must build what they expect from the returned list.
  for (const auto& entry : std::filesystem::directory_iterator(samples, error)) {
    if (entry.path().extension() != ".cob") continue;
    inputs.push_back(folder.Write(entry.path().filename().string(), ReadBytes(entry.path())));
  }
  std::string cut = CubeFile();
  *damaged = folder.Write("damaged.scn", cut.substr(0, cut.size() / 2));
  // Put second, behind the cube that is already there, so that the samples come after the failing
  // file and show that the batch goes on.
  inputs.insert(inputs.begin() + 1, *damaged);
  return inputs;
}

// Calls RunCobtool itself instead of RunHere, so that it can set the progress callback and collect
// its lines.
TEST(CobtoolGltf, ConvertsABatchReportingTheFileThatFailsWhileTheOthersAreWritten) {
  ScratchFolder folder;
  std::string damaged;
  const std::vector<std::string> inputs = BatchInputs(folder, &damaged);
  std::vector<std::string> arguments = {"convert"};
  arguments.insert(arguments.end(), inputs.begin(), inputs.end());
  const std::string dir = folder.File("out/glb");
  arguments.insert(arguments.end(), {"--to", "glb", "--out-dir", dir});
  CobtoolOutput output;
  std::vector<std::string> progress;
  output.progress = [&progress](const std::string& line) { progress.push_back(line); };
  const int status = RunCobtool(arguments, ExecutablePath(""), &output);
  EXPECT_EQ(status, kExitFileError);
  const size_t converted = inputs.size() - 1;
  EXPECT_NE(output.err.find("cobtool: " + damaged + ": error: File read error.\n"),
            std::string::npos)
      << output.err;
  std::string expected;
  for (const std::string& input : inputs) {
    // The failed file has no "wrote" line; the others must appear in the order of the arguments.
    if (input == damaged) continue;
    const std::string name = std::filesystem::path(input).stem().string() + ".glb";
    const std::string out = (std::filesystem::path(dir) / name).string();
    // The counts are taken from the written file, so they need not be listed here for each sample.
    expected += "wrote " + out + " (glb)" + WrittenGltfCounts(out) + "\n";
    EXPECT_EQ(ReadBytes((std::filesystem::path(dir) / name).string()).substr(0, 4), "glTF");
  }
  expected += "converted " + std::to_string(converted) + " of " + std::to_string(inputs.size()) +
              " files into " + dir + ": " + std::to_string(converted) +
              " written, 1 failed, 0 skipped (not .cob, .scn, .gltf or .glb)\n";
  EXPECT_EQ(output.out, expected);
  // There is one progress line for each input, the failed one included. The last therefore says N
  // of N with 1 failed, where the summary says N - 1 of N.
  ASSERT_EQ(progress.size(), inputs.size());
  EXPECT_EQ(progress.back(), "converted " + std::to_string(inputs.size()) + " of " +
                                 std::to_string(inputs.size()) + ", 1 failed");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir) / "damaged.glb"));
}

// Both inputs would become cube.gltf in the one output folder, so neither takes that name: they
// become cube_cob.gltf and cube_scn.gltf.
TEST(CobtoolGltf, BatchInputsOfOneNameEachTakeTheirExtensionIntoTheirName) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder.File("other"));
  const std::string first = folder.Write("cube.cob", CubeFile());
  const std::string second = folder.Write("other/cube.scn", CubeFile());
  const std::string dir = folder.File("out");
  const CobtoolRun run = RunHere({"convert", first, second, "--to", "gltf", "--out-dir", dir});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  const std::string outFirst = (std::filesystem::path(dir) / "cube_cob.gltf").string();
  const std::string outSecond = (std::filesystem::path(dir) / "cube_scn.gltf").string();
  EXPECT_EQ(run.out, "wrote " + outFirst + " (gltf)" + kCubeCounts + "\nwrote " + outSecond +
                         " (gltf)" + kCubeCounts + "\nconverted 2 of 2 files into " + dir +
                         ": 2 written, 0 failed, 0 skipped (not .cob, .scn, .gltf or .glb)\n");
  // The two inputs have the same bytes and the same name before the extension, so the outputs must
  // be equal to the byte.
  EXPECT_EQ(ReadBytes(outFirst), ReadBytes(outSecond));
}

// A nested folder to both glTF forms: each file's folder kept below DIR,
// the two models of one name both written, the damaged one named.
TEST(CobtoolGltf, ConvertsAWalkedFolderToBothFormsKeepingFoldersAndNames) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.File("models/sub/deep"));
  folder.Write("models/scene_a.cob", CubeFile());
  folder.Write("models/scene_a.scn", ReadBytes(COB_FIXTURES_DIR "/lights_cameras.scn"));
  folder.Write("models/sub/HAND.COB", ReadBytes(COB_FIXTURES_DIR "/animated_hand.cob"));
  const std::string damaged = folder.Write("models/sub/deep/broken.cob", CubeFile().substr(0, 500));
  for (const std::string form : {"gltf", "glb"}) {
    SCOPED_TRACE(form);
    const std::string dir = folder.File("out-" + form);
    const CobtoolRun run =
        RunHere({"convert", "-r", folder.File("models"), "--to", form, "--out-dir", dir});
    EXPECT_EQ(run.status, kExitFileError);
    std::string expected;
    const std::pair<const char*, const char*> written[] = {
        {"scene_a_cob", kCubeCounts.c_str()},
        {"scene_a_scn", ": 5 nodes, 1 mesh, 1 material, 0 animations"},
        {"sub/HAND", ": 2 nodes, 1 mesh, 1 material, 1 animation"}};
    // HAND.COB shows that the walk takes extensions in any letter case, and keeps its plain name
    // because no other file in its folder shares it.
    for (const auto& [name, counts] : written) {
      const std::string out = dir + "/" + name + "." + form;
      expected += "wrote " + out + " (" + form + ")" + counts + "\n";
      const std::string bytes = ReadBytes(out);
      // A JSON glTF starts with its opening brace, a binary one with "glTF".
      EXPECT_EQ(form == "glb" ? bytes.substr(0, 4) : bytes.substr(0, 1),
                form == "glb" ? "glTF" : "{")
          << out;
    }
    EXPECT_EQ(run.out, expected + "converted 3 of 4 files into " + dir +
                           ": 3 written, 1 failed, 0 skipped (not .cob, .scn, .gltf or .glb)\n");
    EXPECT_NE(run.err.find("cobtool: " + damaged + ": the import stopped early"), std::string::npos)
        << run.err;
  }
}

}  // namespace
