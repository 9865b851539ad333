// convert as a new user meets it: folders with and without -r, an output
// folder inside the inputs, inputs already in the format asked for,
// standard input, and failures that say the system's reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"
#include "common/json_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr char kCube[] = COB_FIXTURES_DIR "/demo_cube.cob";
constexpr char kCubeCounts[] = " (ascii form): 1 object, 1 material, 0 keys\n";
// Has no newline at its end, since one test expects the summary line to go on after it with ", 1
// already .glb".
constexpr char kSkippedNone[] = "0 skipped (not .cob, .scn, .gltf or .glb)";

std::string Under(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).string();
}

// in/a.cob, in/b.cob and in/sub/c.cob.
struct Models {
  explicit Models(const ScratchFolder& scratch) : root(scratch.File("in")) {
    // One call makes both in and in/sub, before the loop writes sub/c.cob into the latter.
    fs::create_directories(fs::path(root) / "sub");
    for (const char* name : {"a.cob", "b.cob", "sub/c.cob"}) {
      ScratchFolder::WriteAt(Under(root, name), ReadBytes(kCube));
    }
  }
  std::string root;
};

// in/cube.cob and in/made.glb, the cube converted.
struct CubeAndGlb {
  explicit CubeAndGlb(const ScratchFolder& scratch)
      : root(scratch.File("in")), cube(Under(root, "cube.cob")), glb(Under(root, "made.glb")) {
    fs::create_directory(root);
    ScratchFolder::WriteAt(cube, ReadBytes(kCube));
    // A constructor cannot use ASSERT macros, which return from a void function, so the result is
    // kept in made. Each test that uses this struct asserts made before it relies on glb being
    // there.
    made = RunHere({"convert", cube, glb}).status == kExitDone;
  }
  // The order of declaration matters: members are initialised in it, and cube and glb are both
  // built from root.
  std::string root, cube, glb;
  bool made = false;
};

TEST(CobtoolFrontDoor, AFolderGivesItsOwnFilesAndWithRItsSubfoldersToo) {
  ScratchFolder scratch;
  const Models models(scratch);
  struct Case {
    bool recursive;
    std::vector<std::string> written;
  } cases[] = {{false, {"a.cob", "b.cob"}}, {true, {"a.cob", "b.cob", "sub/c.cob"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recursive);
    // Each case has a folder of its own, so what the flat run wrote cannot stand in for what the
    // deep one should write.
    const std::string dir = scratch.File(c.recursive ? "deep" : "flat");
    std::vector<std::string> arguments = {"convert", models.root, "--to", "scn", "--out-dir", dir};
    if (c.recursive) arguments.push_back("-r");
    const CobtoolRun run = RunHere(arguments);
    EXPECT_EQ(run.status, kExitDone) << run.err;
    std::string expected;
    for (const std::string& name : c.written) {
      // make_preferred gives the name the platform's separators, as the tool prints them. With -r,
      // sub/c.cob becomes sub/c.scn below dir: the subfolder is kept in the output.
      fs::path out = fs::path(dir) / fs::path(name).make_preferred();
      out.replace_extension(".scn");
      expected += "wrote " + out.string() + kCubeCounts;
    }
    const std::string count = std::to_string(c.written.size());
    // Files in a subfolder that is not walked are left out of the total and are not counted as
    // skipped: the flat run says "2 of 2", the deep one "3 of 3".
    expected += "converted " + count + " of " + count + " files into " + dir + ": " + count +
                " written, 0 failed, " + kSkippedNone + "\n";
    // The whole text is compared, so the order of the lines counts too: a, b, then sub/c.
    EXPECT_EQ(run.out, expected);
  }
}

TEST(CobtoolFrontDoor, TheOutputFolderIsNeverWalked) {
  ScratchFolder scratch;
  const Models models(scratch);
  // The output folder lies inside the folder that is walked with -r, so a plain walk would come
  // upon it.
  const std::string dir = Under(models.root, "out");
  const std::vector<std::string> arguments = {"convert", models.root, "-r", "--to",
                                              "scn",     "--out-dir", dir};
  const CobtoolRun first = RunHere(arguments);
  ASSERT_EQ(first.status, kExitDone) << first.err;
  // The second run finds the first one's outputs in DIR and leaves them be.
  const CobtoolRun second = RunHere(arguments);
  EXPECT_EQ(second.status, kExitDone) << second.err;
  // Had the walk gone into DIR, the second run would find three .scn files more and report six
  // inputs instead of three.
  EXPECT_EQ(second.out, first.out);
  // A walked in/out/a.scn would keep its folder below DIR and end up as out/out/a.scn, so an inner
  // out folder would betray the walk.
  EXPECT_FALSE(fs::exists(Under(dir, "out")));

  // DIR named as an input gives nothing, and says so.
  const CobtoolRun named =
      RunHere({"convert", dir, Under(models.root, "a.cob"), "--to", "scn", "--out-dir", dir});
  // DIR counts as one failed input of the two, which sets the exit status, yet a.cob beside it is
  // still converted.
  EXPECT_EQ(named.status, kExitFileError);
  EXPECT_EQ(named.out, "wrote " + Under(dir, "a.scn") + kCubeCounts +
                           "converted 1 of 2 files into " + dir + ": 1 written, 1 failed, " +
                           kSkippedNone + "\n");
  EXPECT_EQ(named.err, "cobtool: " + dir + ": is the output folder; nothing in it is converted\n");
}

TEST(CobtoolFrontDoor, GltfInputsAlreadyInTheFormAskedForAreSkippedWithALine) {
  ScratchFolder scratch;
  const CubeAndGlb models(scratch);
  ASSERT_TRUE(models.made);
  const std::string dir = scratch.File("out");
  const CobtoolRun run = RunHere({"convert", models.root, "--to", "glb", "--out-dir", dir});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  // Takes the first line with its newline. If there is no newline, npos + 1 wraps round to 0, the
  // piece is empty and the comparison fails as it should.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
            "skipped " + models.glb + ": already a .glb file\n");
  // The .glb is not part of the total: the folder holds two models, but the line says "1 of 1" and
  // names the one already in the form at its end.
  EXPECT_NE(run.out.find("converted 1 of 1 files into " + dir + ": 1 written, 0 failed, " +
                         kSkippedNone + ", 1 already .glb\n"),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(fs::exists(Under(dir, "made.glb")));

  // Nothing left to convert: DIR is not made, and that is said.
  const CobtoolRun none =
      RunHere({"convert", models.glb, "--to", "glb", "--out-dir", scratch.File("none")});
  // Having nothing to convert is a warning and not a failure, so the status stays kExitDone.
  EXPECT_EQ(none.status, kExitDone);
  EXPECT_EQ(none.err, "cobtool: warning: no file to convert; nothing written\n");
  EXPECT_FALSE(fs::exists(scratch.File("none")));
}

TEST(CobtoolFrontDoor, DashReadsStandardInput) {
  ScratchFolder scratch;
  const std::string out = scratch.File("cube.cob");
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"convert", "-", out}, "wrote " + out + kCubeCounts},
      {{"info", "-"}, "-: ascii form, document \"Caligari Object\", import result 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    // Standard input is pointed at the cube again for each case, because the run before may have
    // read it to its end. Binary mode keeps the bytes as they are on platforms that translate line
    // ends. The stream stays redirected after the test.
    ASSERT_NE(std::freopen(kCube, "rb", stdin), nullptr);
    const CobtoolRun run = RunHere(c.arguments);
    EXPECT_EQ(run.status, kExitDone) << run.err;
    // Only the start is compared: info prints more after its first line, which is not judged here.
    EXPECT_EQ(run.out.substr(0, c.said.size()), c.said);
  }
  // Only the first case writes this file. The check covers the opening nine bytes and says nothing
  // of the rest.
  EXPECT_EQ(ReadBytes(out).substr(0, 9), ReadBytes(kCube).substr(0, 9));
}

TEST(CobtoolFrontDoor, AnOutputThatIsAFolderSaysSoAndTheUnreadChunksAreNotSaid) {
  ScratchFolder scratch;
  // A sample with chunks the import does not read.
  const std::string in = COB_SAMPLES_DIR "/molecule.cob";
  const std::string out = scratch.File("out.cob");
  // A folder already bearing the output's name makes the write fail although the input itself can
  // be read.
  fs::create_directory(out);
  const CobtoolRun run = RunHere({"convert", in, out});
  EXPECT_EQ(run.status, kExitFileError);
  // An exact comparison, so it also proves that no line about unread chunks appears when nothing
  // was written.
  EXPECT_EQ(run.err,
            "cobtool: " + out + ": is a folder, not a file; " + out + " is left as it was\n");
  // Written in the other form, the file says what it left out.
  const CobtoolRun written = RunHere({"convert", in, scratch.File("written.cob"), "--ascii"});
  EXPECT_EQ(written.status, kExitDone);
  EXPECT_NE(written.err.find("chunks are not written: the import does not read them"),
            std::string::npos)
      << written.err;
}

TEST(CobtoolFrontDoor, ConvertJsonSaysWhatBecameOfEveryInput) {
  ScratchFolder scratch;
  const CubeAndGlb models(scratch);
  ASSERT_TRUE(models.made);
  const std::string broken = Under(models.root, "broken.cob");
  ScratchFolder::WriteAt(broken, "not a model");
  // A file whose extension is none of the four: it gets no entry in the JSON list, but the summary
  // counts it as skipped.
  ScratchFolder::WriteAt(Under(models.root, "notes.txt"), "");

  const std::string dir = scratch.File("out");
  const CobtoolRun batch =
      RunHere({"convert", models.root, "--to", "glb", "--out-dir", dir, "--json"});
  // One failed input is enough for this status, even though cube.glb is written in the same run.
  EXPECT_EQ(batch.status, kExitFileError);
  // The input skipped for its form comes first, then the others by name. In the summary, files is
  // 3 for the three entries, while skipped is 2: made.glb and notes.txt, which has no entry. Paths
  // go through JsonQuoted because a backslash in one must be escaped.
  EXPECT_EQ(batch.out,
            "{\"files\": [{\"input\": " + JsonQuoted(models.glb) +
                ", \"output\": null, \"status\": \"skipped\", \"reason\": \"already a .glb "
                "file\", \"contents\": null}, {\"input\": " +
                JsonQuoted(broken) + ", \"output\": " + JsonQuoted(Under(dir, "broken.glb")) +
                ", \"status\": \"failed\", \"reason\": \"not a trueSpace file (the header test "
                "failed: Caligari header NOT found!)\", \"contents\": null}, {\"input\": " +
                JsonQuoted(models.cube) + ", \"output\": " + JsonQuoted(Under(dir, "cube.glb")) +
                ", \"status\": \"written\", \"reason\": null, \"contents\": {\"nodes\": 1, "
                "\"meshes\": 1, \"materials\": 1, \"animations\": 0}}], \"summary\": "
                "{\"files\": 3, \"written\": 1, \"failed\": 1, \"skipped\": 2}}\n");

  const std::string out = scratch.File("one.cob");
  const CobtoolRun one = RunHere({"convert", models.cube, out, "--json"});
  EXPECT_EQ(one.status, kExitDone) << one.err;
  // The contents are counted in the terms of the form written: objects, materials and keys here,
  // but nodes, meshes, materials and animations for the .glb above.
  EXPECT_EQ(one.out, "{\"files\": [{\"input\": " + JsonQuoted(models.cube) +
                         ", \"output\": " + JsonQuoted(out) +
                         ", \"status\": \"written\", \"reason\": null, \"contents\": "
                         "{\"objects\": 1, \"materials\": 1, \"keys\": 0}}], \"summary\": "
                         "{\"files\": 1, \"written\": 1, \"failed\": 0, \"skipped\": 0}}\n");
}

TEST(CobtoolFrontDoor, InfoReadsGltfAsConvertDoes) {
  ScratchFolder scratch;
  const std::string glb = scratch.File("cube.glb");
  const std::string gltf = scratch.File("cube.gltf");
  ASSERT_EQ(RunHere({"convert", kCube, glb}).status, kExitDone);
  ASSERT_EQ(RunHere({"convert", kCube, gltf}).status, kExitDone);
  const CobtoolRun one = RunHere({"info", glb});
  EXPECT_EQ(one.status, kExitDone) << one.err;
  // A single input gets the detailed report, of which the first line is checked; several inputs
  // get one line each and a total.
  EXPECT_EQ(one.out.substr(0, one.out.find('\n') + 1),
            glb + ": binary form, document \"\", import result 1\n");
  const CobtoolRun many = RunHere({"info", glb, gltf});
  EXPECT_EQ(many.status, kExitDone) << many.err;
  // The cube's six sides come back as 12 faces, because glTF holds them as two triangles each.
  const std::string counts =
      " glTF, 1 object, 12 faces, 1 material, 0 keys, 0 messages, box -1 -1 -1 to 1 1 1: ok\n";
  // Cut before the total line, so the two lines per file are compared in full and in the order the
  // files were given.
  EXPECT_EQ(many.out.substr(0, many.out.find("total")),
            glb + ": binary" + counts + gltf + ": ascii" + counts);
}

}  // namespace
