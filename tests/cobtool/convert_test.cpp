/*
 * Checks how cobtool replaces files and converts scenes, above all that a failure leaves the
 * output path as it was. The first tests drive ReplaceFile with small writers that succeed or fail
 * on demand. Most others run a whole convert command through RunHere on files in a scratch folder,
 * then compare the status, the messages, the bytes written and the names left in the folder. One
 * test skips the files and checks how flags, stored settings and defaults combine in the plug-in's
 * settings. Results are often read back by a second import or dump rather than compared as raw
 * bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "base/settings.h"
#include "tests/support/cob_builder.h"
#include "tests/support/cobtool_test_support.h"
#include "host/stream.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/convert.h"
#include "tools/cobtool/hosting/plugin_host.h"
#include "tools/cobtool/files/replace_file.h"
#include "tools/cobtool/hosting/scene_import.h"
#include "tools/cobtool/hosting/scene_view.h"
#include "tools/cobtool/files/settings_file.h"

namespace {

// Stands in an output path before a run. It is no trueSpace file, so finding it afterwards shows
// that the path wasn't written.
constexpr char kOldBytes[] = "the file as it was";

// Makes a writer for ReplaceFile that writes the bytes and then reports the result asked for. The
// bytes go out before a failure too, so a failing writer leaves a partly written new file for
// ReplaceFile to clear away. The lambda holds its own copies, because the returned writer outlives
// the string passed in.
StreamWriter Writing(const std::string& bytes, bool succeed) {
  return [bytes, succeed](HostStream& stream, std::string* error) {
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (!succeed) *error = "the writer gave up";
    return succeed;
  };
}

// The list of names matters as much as the bytes: a temporary file left beside out.cob would show
// up as a second entry.
TEST(CobtoolReplaceFile, ReplacesAnExistingFileWhole) {
  ScratchFolder folder;
  const std::string path = folder.Write("out.cob", kOldBytes);
  std::string error;
  ASSERT_TRUE(ReplaceFile(path, Writing("new bytes", true), &error)) << error;
  EXPECT_EQ(ReadBytes(path), "new bytes");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.cob"});
}

TEST(CobtoolReplaceFile, ReplacedFileKeepsItsPermissions) {
#if defined(_WIN32)
  // GTEST_SKIP returns from the test, so nothing below it runs on Windows.
  GTEST_SKIP() << "Windows files carry no permission bits to keep";
#endif
  namespace fs = std::filesystem;
  ScratchFolder folder;
  const std::string path = folder.Write("out.cob", kOldBytes);
  // Read and write for the owner only, mode 0600. A newly made file usually gets wider rights, so
  // the old ones survive only if they are carried over to the replacement.
  const fs::perms privateFile = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(path, privateFile);
  std::string error;
  ASSERT_TRUE(ReplaceFile(path, Writing("new bytes", true), &error)) << error;
  EXPECT_EQ(ReadBytes(path), "new bytes");
  EXPECT_EQ(fs::status(path).permissions(), privateFile);
}

TEST(CobtoolReplaceFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
  ScratchFolder folder;
  const std::string path = folder.Write("out.cob", kOldBytes);
  std::string error;
  // By the time the writer gives up, "half" has already been written. Writing straight into
  // out.cob would have destroyed the old bytes by then.
  EXPECT_FALSE(ReplaceFile(path, Writing("half", false), &error));
  EXPECT_EQ(error, "the writer gave up");
  EXPECT_EQ(ReadBytes(path), kOldBytes);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.cob"});
}

TEST(CobtoolReplaceFile, FailedWriteCreatesNothingWhereNoFileWas) {
  ScratchFolder folder;
  std::string error;
  EXPECT_FALSE(ReplaceFile(folder.File("out.cob"), Writing("half", false), &error));
  // With no earlier file the folder must end up empty: neither out.cob nor a temporary may remain.
  EXPECT_TRUE(folder.Names().empty());
}

// The step between the new file being whole and its rename: it sees path
// as it was, and when it fails path stays so and no temporary is left.
TEST(CobtoolReplaceFile, StepBeforePlacingRunsWhileThePathIsAsItWas) {
  for (const bool stepSucceeds : {true, false}) {
    SCOPED_TRACE(stepSucceeds);
    ScratchFolder folder;
    const std::string path = folder.Write("out.cob", kOldBytes);
    std::string seen;
    // Captures by reference, which works because ReplaceFile runs the step before it returns,
    // while path, seen and stepSucceeds still exist.
    const PlacingStep step = [&](std::string* error) {
      seen = ReadBytes(path);
      if (!stepSucceeds) *error = "the step gave up";
      return stepSucceeds;
    };
    std::string error;
    EXPECT_EQ(ReplaceFile(path, Writing("new bytes", true), &error, step), stepSucceeds);
    // Proves two things: the step ran at all, since seen starts out empty, and the path still held
    // the old bytes when it did.
    EXPECT_EQ(seen, kOldBytes);
    EXPECT_EQ(ReadBytes(path), stepSucceeds ? "new bytes" : kOldBytes);
    // The step's own message comes back unchanged on failure, and error stays empty on success.
    EXPECT_EQ(error, stepSucceeds ? "" : "the step gave up");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.cob"});
  }
}

TEST(CobtoolReplaceFile, TargetThatCannotBeReplacedIsLeftAsItWas) {
  ScratchFolder folder;
  // A folder that holds a file cannot be renamed over.
  const std::string path = folder.File("out.cob");
  std::filesystem::create_directory(path);
  const std::string inside = (std::filesystem::path(path) / "keep").string();
  ScratchFolder::WriteAt(inside, kOldBytes);
  std::string error;
  EXPECT_FALSE(ReplaceFile(path, Writing("new", true), &error));
  EXPECT_EQ(error, path + ": is a folder, not a file");
  // The folder and the file in it must both survive, so the target may not be cleared out of the
  // way before the replacement is known to work.
  EXPECT_EQ(ReadBytes(inside), kOldBytes);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.cob"});
}

TEST(CobtoolReplaceFile, FolderThatDoesNotExistSaysSo) {
  ScratchFolder folder;
  std::string error;
  const std::string path = folder.File("no/such/out.cob");
  EXPECT_FALSE(ReplaceFile(path, Writing("new", true), &error));
  // The system's reason follows, in the system's words.
  const std::string said = path + ": no new file can be made in its folder: ";
  // Only the beginning is compared, as the system's wording differs between platforms; the size
  // check after it makes sure that some reason follows.
  EXPECT_EQ(error.substr(0, said.size()), said);
  EXPECT_GT(error.size(), said.size());
}

TEST(CobtoolReplaceFile, FolderThatCannotBeLookedIntoSaysSo) {
  ScratchFolder folder;
  std::string error;
  // No file system takes a name this long, so nothing can be looked up in it.
  const std::string path = folder.File(std::string(300, 'a') + "/out.cob");
  // Unlike a folder that is merely absent, here the lookup itself fails. The caller must get the
  // same kind of message, not an exception or a bare system error.
  EXPECT_FALSE(ReplaceFile(path, Writing("new", true), &error));
  // The system's reason follows, in the system's words.
  const std::string said = path + ": no new file can be made in its folder: ";
  EXPECT_EQ(error.substr(0, said.size()), said);
  EXPECT_GT(error.size(), said.size());
}

TEST(CobtoolConvert, FailedHeaderTestWritesNothing) {
  ScratchFolder folder;
  // The 18 characters are only the start of a header. They look right as far as they go, but the
  // header test still fails on them, before any chunk is read.
  const std::string in = folder.Write("in.cob", "Caligari V00.01ALH");
  const std::string out = folder.Write("out.cob", kOldBytes);
  const CobtoolRun run = RunHere({"convert", in, out});
  EXPECT_EQ(run.status, kExitFileError);
  EXPECT_EQ(run.err, "cobtool: " + in +
                         ": not a trueSpace file (the header test failed: Caligari header "
                         "corrupted!)\n");
  EXPECT_EQ(ReadBytes(out), kOldBytes);
  std::vector<std::string> names = folder.Names();
  // Sorted first, so that the comparison doesn't rest on the order in which the folder lists its
  // files.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"in.cob", "out.cob"}));
}

TEST(CobtoolConvert, ReadErrorWritesNothing) {
  ScratchFolder folder;
  CobBuilder file;
  file.chunk("Grou", 0, 1, 3, 0, [](CobBody& b) { b.count("World Vertices %ld", 0); }).end();
  // Cuts the text four bytes past the end of the first chunk, so the group is whole and the chunk
  // after it is not. The reader has an object in hand when it fails, which is what makes --force
  // worth offering.
  file.ascii().truncate(file.chunkEnd(0) + 4);
  const std::string in = folder.Write("in.cob", file.text());
  const std::string out = folder.Write("out.cob", kOldBytes);
  const CobtoolRun run = RunHere({"convert", in, out, "--binary"});
  EXPECT_EQ(run.status, kExitFileError);
  EXPECT_EQ(run.err, "cobtool: " + in +
                         ": error: File read error.\n"
                         "cobtool: " +
                         in +
                         ": the import stopped early; nothing written "
                         "(--force converts what was read)\n");
  // The import error has to stop the run before the output is replaced, even though part of the
  // scene was read.
  EXPECT_EQ(ReadBytes(out), kOldBytes);
  EXPECT_EQ(folder.Names().size(), 2u);
}

// What survives a conversion of every object: kind, name, parent's name
// and counts (ids are the export's own).
std::vector<std::string> ObjectDigest(const std::string& path) {
  // Loads the file through the plug-in, so that two files can be compared by what the import makes
  // of them. A binary and an ASCII file of the same scene differ in their bytes but give the same
  // digest.
  std::string errors;
  std::unique_ptr<PluginHost> host =
      PluginHost::Start(PluginPathBeside(ExecutablePath("")), &errors);
  SceneImport import;
  if (!host || !ImportFile(*host, path, &import, &errors)) {
    // ADD_FAILURE is used since gtest's ASSERT macros can't return from a function that has a
    // result. The empty list lets the caller go on, so a caller that compares two digests should
    // first check that one isn't empty.
    ADD_FAILURE() << errors;
    return {};
  }
  const MaterialIndex materials(*import.scene);
  std::vector<std::string> digest;
  const std::vector<ObjectView> objects = ViewObjects(*import.scene, materials);
  for (const ObjectView& object : objects) {
    // An object at the top has no parentIndex and gets an empty parent name. The index counts
    // within this same list, so the parent can be looked up directly.
    const std::string parent = object.parentIndex ? objects[*object.parentIndex].name : "";
    char line[512];
    // The numbers are vertices, texture vertices, faces and holes, in that order: "polyhedron
    // Floor in '': 4 4 1 0" is one face with four of each kind of vertex and no hole. snprintf
    // cuts a line at 511 characters, so longer names would be compared only in part.
    std::snprintf(line, sizeof line, "%s %s in '%s': %d %d %d %d", RoleName(object.role),
                  object.name.c_str(), parent.c_str(), object.vertices, object.textureVertices,
                  object.faces, object.holes);
    digest.push_back(line);
  }
  return digest;
}

// The form byte of a written file's header.
char FormOf(const std::string& path) { return ReadBytes(path).substr(15, 1)[0]; }

TEST(CobtoolConvert, KeepsTheInputFormUnlessTold) {
  ScratchFolder folder;
  const std::string in = folder.Write("in.cob", ReadBytes(COB_FIXTURES_DIR "/demo_cube.cob"));
  struct Case {
    std::vector<std::string> flags;
    char form;
  };
  // The input is in ASCII form, so the row without flags expects 'A'. The rows share one output
  // path and their forms alternate, so a run that failed to replace the previous file would show
  // the wrong letter.
  const Case cases[] = {{{}, 'A'}, {{"--binary"}, 'B'}, {{"--ascii"}, 'A'}};
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"convert", in, folder.File("out.cob")};
    arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
    const CobtoolRun run = RunHere(arguments);
    ASSERT_EQ(run.status, kExitDone) << run.err;
    // The letter sits at offset 15, right after the 15 characters of "Caligari V00.01".
    EXPECT_EQ(FormOf(folder.File("out.cob")), c.form);
    const CobtoolRun dump = RunHere({"dump", folder.File("out.cob")});
    // Reading the output back to its END chunk shows that the file is complete, which the header
    // letter alone doesn't.
    EXPECT_NE(dump.out.find("stopped at the END chunk"), std::string::npos) << dump.out;
  }
}

// Writing over the input would lose what the plug-in does not read, so it
// takes --force, under whatever name the file is given.
TEST(CobtoolConvert, RefusesToWriteOverTheInputUnlessForced) {
  ScratchFolder folder;
  const std::string original = ReadBytes(COB_FIXTURES_DIR "/demo_cube.cob");
  const std::string path = folder.Write("cube.cob", original);
  // The second spelling names the same file with a different string, so comparing the two
  // arguments as text would miss it.
  std::vector<std::string> others = {path, folder.File("./cube.cob")};
#if !defined(_WIN32)
  std::filesystem::create_symlink(path, folder.File("link.cob"));
  // A hard link has a path of its own that resolves to nothing else. Only asking whether both
  // names are the same file on disk finds it, where resolving links would be enough for link.cob.
  std::filesystem::create_hard_link(path, folder.File("hard.cob"));
  others.push_back(folder.File("link.cob"));
  others.push_back(folder.File("hard.cob"));
#endif
  for (const std::string& out : others) {
    SCOPED_TRACE(out);
    // --binary makes a mistaken write visible: the input is ASCII, so writing over it would change
    // its bytes.
    const CobtoolRun run = RunHere({"convert", path, out, "--binary"});
    EXPECT_EQ(run.status, kExitFileError);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "cobtool: " + out +
                           ": is the input file itself; nothing written (--force writes over "
                           "it)\n");
    // Plain EXPECT_TRUE keeps a failure from printing two whole scene files.
    EXPECT_TRUE(ReadBytes(path) == original);
  }
  // Taken before the forced run, because that run replaces the only copy at this path.
  const std::vector<std::string> before = ObjectDigest(path);
  // Two failed imports would both give an empty digest and compare as equal, so an empty one stops
  // the test here.
  ASSERT_FALSE(before.empty());
  const CobtoolRun forced = RunHere({"convert", path, path, "--binary", "--force"});
  ASSERT_EQ(forced.status, kExitDone) << forced.err;
  EXPECT_EQ(forced.out, "wrote " + path + " (binary form): 1 object, 1 material, 0 keys\n");
  EXPECT_EQ(FormOf(path), 'B');
  EXPECT_EQ(ObjectDigest(path), before);
}

TEST(CobtoolConvert, ForceWritesWhatWasReadDespiteAReadError) {
  ScratchFolder folder;
  CobBuilder file;
  file.chunk("Grou", 0, 1, 3, 0, [](CobBody& b) { b.count("World Vertices %ld", 0); }).end();
  // Drops the last three bytes of the binary file, so the read fails near its end, after the
  // group.
  file.binary().dropLast(3);
  const std::string in = folder.Write("in.cob", file.text());
  const std::string out = folder.Write("out.cob", kOldBytes);
  const CobtoolRun run = RunHere({"convert", in, out, "--force"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  // Only the import's own error remains; the line saying that nothing was written must be gone.
  // The old output is replaced, and the new one follows the input's binary form.
  EXPECT_EQ(run.err, "cobtool: " + in + ": error: File read error.\n");
  EXPECT_EQ(FormOf(out), 'B');
}

TEST(CobtoolConvert, SaysWhichLightsAndCamerasItLeavesOut) {
  ScratchFolder folder;
  const std::string in = COB_FIXTURES_DIR "/lights_cameras.scn";
  const CobtoolRun run = RunHere({"convert", in, folder.File("out.cob")});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.err, "cobtool: " + in +
                         ": 2 lights and 4 cameras are not written: the object "
                         "file export has no lights or cameras\n");
  // The floor and the group go out while the lights and cameras are absent, and the group must not
  // vanish just because it has no faces.
  EXPECT_EQ(
      ObjectDigest(folder.File("out.cob")),
      (std::vector<std::string>{"polyhedron Floor in '': 4 4 1 0", "group Rig in '': 0 0 0 0"}));

  struct Case {
    std::function<void(CobBuilder&)> chunks;
    std::string said;
  };
  // Covers the wording: one light takes "is", two cameras take "are", and one of each also takes
  // "are" since together they make two. The last row has neither and must print nothing at all.
  const Case cases[] = {
      {[](CobBuilder& f) { f.light(1, 0, CobLight()); }, "1 light is"},
      {[](CobBuilder& f) { f.camera(1, 0, CobObjectBlocks()).camera(2, 0, CobObjectBlocks()); },
       "2 cameras are"},
      {[](CobBuilder& f) { f.light(1, 0, CobLight()).camera(2, 0, CobObjectBlocks()); },
       "1 light and 1 camera are"},
      {[](CobBuilder& f) { f.group(1, 0, CobObjectBlocks()); }, ""},
  };
  for (const Case& c : cases) {
    CobBuilder file;
    c.chunks(file);
    // Each row writes over the same in.cob, so the path in the expected message stays the same
    // from row to row.
    const std::string path = folder.Write("in.cob", file.end().text());
    const CobtoolRun small = RunHere({"convert", path, folder.File("out.cob")});
    EXPECT_EQ(small.status, kExitDone) << small.err;
    EXPECT_EQ(small.err, c.said.empty() ? ""
                                        : "cobtool: " + path + ": " + c.said +
                                              " not written: the object file export has "
                                              "no lights or cameras\n");
  }
}

// A hand moved by a channel with a key at file time frame, and a group.
std::string AnimatedHand(float frame) {
  CobObjectBlocks hand;
  hand.name = "Hand";
  CobChannel move;
  // Two keys: at rest at time 0, then one unit along the first axis at the given frame. The second
  // differs from the first, so the scene really moves and its keys are worth writing.
  move.keys = {CobKey::At(0, {0, 0, 0}), CobKey::At(frame, {1, 0, 0})};
  CobBuilder file;
  // The group has id 16, and the channel, id 26, names 16 as its parent; that is what ties the
  // motion to the hand.
  return file.ascii().group(16, 0, hand).channel(26, 16, move).end().text();
}

TEST(CobtoolConvert, WritesTheKeysOfAnAnimatedSceneUnlessTold) {
  ScratchFolder folder;
  const std::string in = folder.Write("in.cob", AnimatedHand(30));
  for (const bool animation : {true, false}) {
    SCOPED_TRACE(animation);
    std::vector<std::string> arguments = {"convert", in, folder.File("out.cob")};
    if (!animation) arguments.push_back("--no-animation");
    const CobtoolRun run = RunHere(arguments);
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string out = ReadBytes(folder.File("out.cob"));
    // Comparing the search result with the flag checks both directions: the channel chunk must be
    // there with animation and absent without it.
    EXPECT_EQ(out.find("Chan V0.09") != std::string::npos, animation);
    // The hand's axis object goes out with the hand, as in the file.
    EXPECT_EQ(out.find("Name Axis.Hand\n"), std::string::npos);
    // Frame 30 is a whole frame, so the time comes out unchanged and no rounding warning is
    // printed.
    EXPECT_EQ(out.find("time 30 acc 0 t 0 c 0 b 0 position 1 0 0\n") != std::string::npos,
              animation);
  }
}

// A channel whose one key holds the object where it stands says nothing
// the transform does not: the scene has no keys to write.
TEST(CobtoolConvert, WritesNoChannelsForRestKeysAlone) {
  ScratchFolder folder;
  CobObjectBlocks hand;
  hand.name = "Hand";
  CobChannel still;
  still.keys = {CobKey::At(0, {0, 0, 0})};
  CobBuilder file;
  const std::string in =
      folder.Write("in.cob", file.ascii().group(16, 0, hand).channel(26, 16, still).end().text());
  // --rescale is given on purpose: with an animation to save it would bring a warning that it has
  // no effect. The empty error output shows that a lone rest key doesn't count as one.
  const CobtoolRun run = RunHere({"convert", in, folder.File("out.cob"), "--rescale", "50"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(folder.File("out.cob")).find("Chan V"), std::string::npos);
}

TEST(CobtoolConvert, SaysWhatTheAnimationChanges) {
  ScratchFolder folder;
  // 12.25 rounds to frame 12, a move of 0.25, while the key at 0 stays where it is. That gives "1
  // of 2 key times, by at most 0.25 frame" in the message below.
  const std::string in = folder.Write("in.cob", AnimatedHand(12.25f));
  const std::string out = folder.File("out.cob");
  const CobtoolRun run = RunHere({"convert", in, out, "--binary", "--rescale", "50"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  // The axis object's two position keys; its rotation and scale, and the
  // hand's three tracks, hold only their rest keys.
  EXPECT_EQ(run.err, "cobtool: " + out +
                         ": warning: rounding to whole frames at 30 per second moved 1 of 2 key "
                         "times, by at most 0.25 frame\n"
                         "cobtool: " +
                         out +
                         ": warning: the animation is saved, so --rescale and --move-axis have "
                         "no effect (--no-animation drops the keys)\n");
  // Without the keys there is nothing to round and --rescale takes effect, so neither warning may
  // appear.
  const CobtoolRun quiet = RunHere({"convert", in, out, "--no-animation", "--rescale", "50"});
  ASSERT_EQ(quiet.status, kExitDone) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

// 300,000 keys on one track: more than a node's chunks hold in the ASCII
// form (294,903), fewer than in the binary form. The plug-in refuses the
// ASCII export by the object's name and writes nothing, --force or not.
TEST(CobtoolConvert, ReportsThePluginsRefusalOfKeysTheFileCannotHold) {
  ScratchFolder folder;
  CobObjectBlocks hand;
  hand.name = "Hand";
  CobBuilder file;
  file.binary().group(16, 0, hand);
  // Counts on across the five channels instead of starting again in each, so no two keys share a
  // time: 5 times 60,000 keys fill the frames 0 to 299,999.
  int frame = 0;
  for (const int32_t id : {26, 19, 20, 21, 22}) {
    CobChannel move;
    for (int k = 0; k < 60000; ++k, ++frame) {
      // The position changes with each frame, so no key just repeats its neighbour. Floats hold
      // whole numbers exactly up to 16,777,216, so these frames lose nothing.
      move.keys.push_back(CobKey::At(static_cast<float>(frame), {static_cast<float>(frame), 0, 0}));
    }
    file.channel(id, 16, move);
  }
  const std::string in = folder.Write("in.cob", file.end().text());
  const std::string out = folder.File("out.cob");
  // --force lets a conversion go on after a read error, but it can't make the plug-in write more
  // than the form holds, so both runs must end alike.
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "--force" : "");
    std::vector<std::string> arguments = {"convert", in, out, "--ascii"};
    if (force) arguments.push_back("--force");
    const CobtoolRun run = RunHere(arguments);
    EXPECT_EQ(run.status, kExitFileError);
    // The surplus follows from the limit: 300,000 less 294,903 is 5,097. Two messages are
    // expected, the plug-in's own and then cobtool's, which offers --no-animation as a way out.
    EXPECT_EQ(run.err, "cobtool: " + out +
                           ": error: The animation of \"Hand\" has 5097 keys more than the "
                           "ASCII form of an object file holds. The binary form holds them all. "
                           "Nothing was written.\n"
                           "cobtool: " +
                           out +
                           ": the plug-in's export failed (--no-animation writes the scene "
                           "without its keys); " +
                           out + " is left as it was\n");
    // There was no output before the run, so "left as it was" means that there is still none.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // The same scene in binary form must go through with its full count, which shows that the
  // refusal comes from the form and not from the scene.
  const CobtoolRun binary = RunHere({"convert", in, out, "--binary"});
  ASSERT_EQ(binary.status, kExitDone) << binary.err;
  EXPECT_EQ(binary.err, "");
  EXPECT_NE(binary.out.find("300000 keys"), std::string::npos) << binary.out;
}

TEST(CobtoolConvert, MissingInputExitsOne) {
  ScratchFolder folder;
  const CobtoolRun run = RunHere({"convert", folder.File("absent.cob"), folder.File("out.cob")});
  EXPECT_EQ(run.status, kExitFileError);
  // rfind with position 0 can match only at the very start, so this is a test for a prefix. The
  // rest of the message is left open.
  EXPECT_EQ(run.err.rfind("cobtool: " + folder.File("absent.cob") + ": cannot open", 0), 0u)
      << run.err;
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace

namespace {

// What the plug-in reads: a flag wins, then a stored key, then cobtool's
// own default (the input's form, sizes kept).
TEST(CobtoolConvertSettings, FlagsOverrideStoredSettingsWhichOverrideCobtoolsDefaults) {
  // One row: the flags, the stored settings and two facts about the input, then the values the
  // plug-in must see. The int fields after hasKeys hold 0 or 1, as the settings themselves do.
  struct Case {
    std::vector<std::string> flags;
    std::string stored;  // the settings file
    bool inputAscii;
    bool hasKeys;  // the imported scene's
    int ascii, join, rescale, moveAxis;
    float scaleValue;
    int readAnim, animEnable;
  };
  // Each value here is the opposite of what the first row expects with nothing stored, so a
  // setting that was ignored can't pass by chance.
  const std::string everything =
      "ascii=1\nRescale=1\nScaleValue=30\nMoveAxis=1\nJoinMaterials=0\nReadAnim=0\n";
  // In the row with --binary and --rescale 50 over the full file, the flags beat the stored
  // ascii=1 and ScaleValue=30, while JoinMaterials=0 and MoveAxis=1 come from the file. The last
  // value of a row is 1 only when the scene has keys and neither a flag nor a stored key turns
  // animation off; without keys it is 0 even by default.
  const Case cases[] = {
      {{}, "", false, false, 0, 1, 0, 0, kDefaultScaleValue, 1, 0},
      {{}, "", true, true, 1, 1, 0, 0, kDefaultScaleValue, 1, 1},
      {{"--no-join-materials"}, "", true, true, 1, 0, 0, 0, kDefaultScaleValue, 1, 1},
      {{"--rescale", "50", "--move-axis"}, "", false, false, 0, 1, 1, 1, 50.0f, 1, 0},
      {{"--no-animation"}, "", false, true, 0, 1, 0, 0, kDefaultScaleValue, 0, 0},
      {{}, everything, false, false, 1, 0, 1, 1, 30.0f, 0, 0},
      {{"--binary", "--rescale", "50"}, everything, true, false, 0, 0, 1, 1, 50.0f, 0, 0},
      {{"--ascii"}, "ascii=0\nRescale=0\n", false, false, 1, 1, 0, 0, kDefaultScaleValue, 1, 0},
      {{"--no-join-materials"},
       "JoinMaterials=1\n",
       false,
       false,
       0,
       0,
       0,
       0,
       kDefaultScaleValue,
       1,
       0},
      {{}, "anim\\enable=0\n", false, true, 0, 1, 0, 0, kDefaultScaleValue, 1, 0},
      {{"--no-animation"},
       "anim\\enable=1\nReadAnim=1\n",
       false,
       true,
       0,
       1,
       0,
       0,
       kDefaultScaleValue,
       0,
       0},
  };
  ScratchFolder folder;
  // Declared after folder, so it is destroyed first, while the folder holding the settings file
  // still exists.
  ScopedSettingsFile settingsFile(folder.File("settings.ini"));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.flags) + " over " + c.stored);
    folder.Write("settings.ini", c.stored);
    // The two names are only parsed. No such files are made, because the facts an import would
    // supply come from the row.
    std::vector<std::string> arguments = {"convert", "in.cob", "out.cob"};
    arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
    CommandLine line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(arguments, &line, &error)) << error;
    std::string errors;
    // A new host for each row, so settings put in place by one row don't carry over into the next.
    std::unique_ptr<PluginHost> host =
        PluginHost::Start(PluginPathBeside(ExecutablePath("")), &errors);
    ASSERT_NE(host, nullptr) << errors;
    // The order makes the precedence: stored values are loaded first, then the import and export
    // steps lay the command line over them. Loading afterwards would let the file override the
    // flags.
    LoadStoredSettings(*host, &errors);
    EXPECT_EQ(errors, "");
    ApplyImportSettings(line, *host);
    const ExportChoice choice = ApplyExportSettings(line, c.inputAscii, c.hasKeys, *host);
    // The returned choice must agree with the settings checked below, since the caller goes by the
    // one and the plug-in by the other.
    EXPECT_EQ(choice.ascii, c.ascii == 1);
    EXPECT_EQ(choice.animation, c.animEnable == 1);
    RefServices& services = host->services();
    const HostGuid& id = host->pluginId();
    EXPECT_EQ(services.GetIntSetting(id, kSettingJoinMaterials, kDefaultJoinMaterials), c.join);
    EXPECT_EQ(services.GetIntSetting(id, kSettingAscii, kDefaultAscii), c.ascii);
    EXPECT_EQ(services.GetIntSetting(id, kSettingRescale, kDefaultRescale), c.rescale);
    EXPECT_EQ(services.GetIntSetting(id, kSettingMoveAxis, kDefaultMoveAxis), c.moveAxis);
    // 30 and 50 are exact as floats, so plain equality is enough.
    EXPECT_EQ(services.GetFloatSetting(id, kSettingScaleValue, kDefaultScaleValue), c.scaleValue);
    EXPECT_EQ(services.GetIntSetting(id, kSettingReadAnim, kDefaultReadAnim), c.readAnim);
    EXPECT_EQ(services.GetIntSetting(id, kSettingAnimEnable, kDefaultAnimEnable), c.animEnable);
  }
}

}  // namespace

namespace {

// A small file every conversion below reads.
std::string DemoCube() { return ReadBytes(COB_FIXTURES_DIR "/demo_cube.cob"); }

// What convert writes for it to a plain file; uses the test's scratch
// folder, so it comes before the test makes its own.
std::string ConvertedCube() {
  ScratchFolder folder;
  const std::string in = folder.Write("in.cob", DemoCube());
  // EXPECT instead of ASSERT, as this function returns a string. After a failed run the test
  // continues with whatever the file holds.
  EXPECT_EQ(RunHere({"convert", in, folder.File("plain.cob")}).status, kExitDone);
  return ReadBytes(folder.File("plain.cob"));
}

TEST(CobtoolConvert, WritesToStandardOutputForADash) {
  ScratchFolder folder;
  const std::string in = folder.Write("in.cob", DemoCube());
  const CobtoolRun toFile = RunHere({"convert", in, folder.File("out.cob"), "--binary"});
  ASSERT_EQ(toFile.status, kExitDone) << toFile.err;
  const CobtoolRun toOutput = RunHere({"convert", in, "-", "--binary"});
  EXPECT_EQ(toOutput.status, kExitDone) << toOutput.err;
  // Byte for byte the same as the file, so standard output may hold nothing else. The "wrote ..."
  // line that a run to a file prints there would spoil the scene.
  EXPECT_TRUE(toOutput.out == ReadBytes(folder.File("out.cob")));
  EXPECT_EQ(toOutput.err, "");
  EXPECT_EQ(folder.Names().size(), 2u);
}

// The temporary file's name is no longer than the one it replaces.
TEST(CobtoolConvert, WritesAFileWhoseNameIsAsLongAsTheSystemAllows) {
  const std::string expected = ConvertedCube();
  ScratchFolder folder;
  const std::string in = folder.Write("in.cob", DemoCube());
  // 251 letters and the four of ".cob" make 255, the usual limit for one name. A temporary named
  // by adding anything to this would be refused by the system.
  const std::string out = folder.File(std::string(251, 'n') + ".cob");
  const CobtoolRun run = RunHere({"convert", in, out});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_TRUE(ReadBytes(out) == expected);
  EXPECT_EQ(folder.Names().size(), 2u);
}

#if !defined(_WIN32)
TEST(CobtoolConvert, WritesThroughASymbolicLinkToItsTarget) {
  namespace fs = std::filesystem;
  const std::string expected = ConvertedCube();
  ScratchFolder folder;
  const std::string in = folder.Write("in.cob", DemoCube());
  const std::string target = folder.Write("target.cob", kOldBytes);
  fs::create_directory(folder.File("links"));
  const std::string link = folder.File("links/out.cob");
  // A relative link is read from the folder it lies in: "../target.cob" inside links leads to
  // target.cob beside it, wherever the test itself runs.
  fs::create_symlink("../target.cob", link);
  const std::string dangling = folder.File("links/new.cob");
  // This link leads to a file that doesn't exist yet, so the conversion has to make it at the
  // link's target.
  fs::create_symlink("../made.cob", dangling);
  for (const std::string& out : {link, dangling}) {
    const CobtoolRun run = RunHere({"convert", in, out});
    EXPECT_EQ(run.status, kExitDone) << run.err;
    // Renaming the new file onto the link's own path would turn the link into a plain file and
    // leave the target unchanged.
    EXPECT_TRUE(fs::is_symlink(out)) << out;
  }
  EXPECT_TRUE(ReadBytes(target) == expected);
  EXPECT_TRUE(ReadBytes(folder.File("made.cob")) == expected);
  std::vector<std::string> names = folder.Names();
  std::sort(names.begin(), names.end());
  // The temporary must be gone from the target's folder too, not only from the one that holds the
  // links.
  EXPECT_EQ(names, (std::vector<std::string>{"in.cob", "links", "made.cob", "target.cob"}));
}

// Nothing but a regular file is ever replaced: not a device (as root,
// /dev/null would go), not a pipe, not a link that points round.
TEST(CobtoolConvert, RefusesToReplaceDevicesPipesAndLinkLoops) {
  namespace fs = std::filesystem;
  ScratchFolder folder;
  const std::string in = folder.Write("in.cob", DemoCube());
  const std::string device = folder.File("null.cob");
  // The device is reached through a link, so the check has to look at what the link leads to; the
  // link itself is harmless to replace.
  fs::create_symlink("/dev/null", device);
  const std::string fifo = folder.File("pipe.cob");
  // Opening a pipe for writing normally waits until someone reads from it. The refusal therefore
  // has to come from looking at the path, or this test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string loop = folder.File("loop.cob");
  // The link names itself, so following it never ends at a file.
  fs::create_symlink("loop.cob", loop);
  struct Case {
    std::string out;
    std::string error;
  };
  const Case cases[] = {
      {device, device + ": is a device or pipe, not a file (- writes to standard output)"},
      {fifo, fifo + ": is a device or pipe, not a file (- writes to standard output)"},
      {loop, loop + ": its symbolic links go round or cannot be read"},
  };
  for (const Case& c : cases) {
    const CobtoolRun run = RunHere({"convert", in, c.out});
    EXPECT_EQ(run.status, kExitFileError) << c.out;
    EXPECT_EQ(run.err, "cobtool: " + c.error + "; " + c.out + " is left as it was\n");
  }
  // The checks on the paths themselves show that the device and the pipe are still what they were,
  // which the error messages alone wouldn't prove.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_fifo(fifo));
  // in.cob, null.cob, pipe.cob and loop.cob: nothing was added and nothing removed.
  EXPECT_EQ(folder.Names().size(), 4u);
}
#endif

}  // namespace
