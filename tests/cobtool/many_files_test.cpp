// cobtool over many files: info and convert on files and walked folders,
// help on every command, the JSON error object, a missing output folder,
// and settings' help and letter case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/settings.h"
#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/help_text.h"
#include "tools/cobtool/files/inputs.h"
#include "common/json_writer.h"
#include "tools/cobtool/files/output_names.h"
#include "tools/cobtool/files/settings_file.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(COB_FIXTURES_DIR) + "/" + name);
}

// A nested folder as users keep them: two models of one name in two forms,
// a subfolder with an upper-case extension, a damaged file further down and
// a file that is no model.
struct ModelFolder {
  // Makes the root, "sub" and "deep" in one call, before Put writes into them. The root is set
  // ahead of the body because Put builds each path from it.
  explicit ModelFolder(const ScratchFolder& scratch) : root(scratch.File("models")) {
    fs::create_directories(fs::path(root) / "sub" / "deep");
    cube = Put({"scene_a.cob"}, Fixture("demo_cube.cob"));
    scene = Put({"scene_a.scn"}, Fixture("lights_cameras.scn"));
    hand = Put({"sub", "HAND.COB"}, Fixture("animated_hand.cob"));
    // The first 500 bytes end inside the chunk that begins at offset 32, which is the stop
    // kDamagedStatus words. Another length, or another fixture, needs that text checked again.
    damaged = Put({"sub", "deep", "broken.cob"}, Fixture("demo_cube.cob").substr(0, 500));
    // No member keeps this path: a walk has to pass the file by, and a conversion has to count it
    // as skipped.
    Put({"notes.txt"}, "not a model\n");
  }
  // The path as the walk names it, in the system's own separators.
  std::string Put(std::initializer_list<const char*> parts, const std::string& bytes) const {
    // Joining part by part gives the separators the tests need, since they compare whole lines of
    // output with these paths.
    fs::path path(root);
    for (const char* part : parts) path /= part;
    ScratchFolder::WriteAt(path.string(), bytes);
    return path.string();
  }
  std::string root, cube, scene, hand, damaged;
};

// What cobtool says of a file that is not there, in the system's words.
std::string CannotOpen(const std::string& path) {
  // Runs info on the path and strips the leading "cobtool: " and the final newline, which leaves
  // "PATH: cannot open: REASON". The path must be one that fails to open, since pop_back needs
  // text to work on.
  std::string said = RunHere({"info", path}).err;
  said.erase(0, std::string("cobtool: ").size());
  said.pop_back();
  return said;
}

// Builds a path the way ModelFolder::Put does, but writes nothing, so it can also name files that
// should not exist.
std::string Under(const std::string& dir, std::initializer_list<const char*> parts) {
  fs::path path(dir);
  for (const char* part : parts) path /= part;
  return path.string();
}

// Starts right after the file name, so a test puts the path in front to get the whole line,
// newline included.
const std::string kCubeLine =
    ": ascii object, 1 object, 6 faces, 1 material, 0 keys, 0 messages, box -1 -1 -1 to 1 1 1: "
    "ok\n";
// The hand's vertices lie in 0 to 1 in its own space; its transform puts
// them here in the world.
const std::string kHandLine =
    ": ascii object, 3 objects, 1 face, 1 material, 14 keys, 0 messages, box 0.267949 5 1 to 2.5 "
    "6.866025 1: ok\n";
// Has neither prefix nor newline because the same words are expected in the info line, in the JSON
// status and on standard error.
const std::string kDamagedStatus =
    "import stopped: the chunk at offset 32 runs past the end of the file";

// The total is the sum of the lines above it: objects 3 + 1 + 1 = 5, faces 1 + 0 + 6 = 7,
// materials 1 + 0 + 1 = 2. The missing file counts among the 4 files and the 2 failed but adds
// nothing else. The box is the union of the three, so its minimum comes from the cube and its
// largest x and y from the hand.
TEST(CobtoolInfoMany, ListsEachFileInTheOrderGivenWithATotal) {
  ScratchFolder scratch;
  const ModelFolder models(scratch);
  const std::string missing = scratch.File("missing.cob");
  const std::string cannotOpen = CannotOpen(missing);
  // rfind with position 0 tests for a prefix. It stops the test here if CannotOpen returned
  // something else, before that text becomes part of the expected output.
  ASSERT_EQ(cannotOpen.rfind(missing + ": cannot open", 0), 0u) << cannotOpen;
  // One job and eight, more than the four files, must give the same text, so the order in which
  // jobs finish may not show in the output.
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(jobs);
    const CobtoolRun run =
        RunHere({"info", "--jobs", jobs, models.hand, models.damaged, missing, models.cube});
    EXPECT_EQ(run.status, kExitFileError);
    // The damaged file still gets a line with what was read before the stop, and the missing one
    // has its reason in place of a line, so standard output accounts for all four inputs.
    EXPECT_EQ(run.out, models.hand + kHandLine + models.damaged +
                           ": ascii object, 1 object, 0 faces, 0 materials, 0 keys, 1 message, "
                           "box -1 -1 -1 to 1 1 1: " +
                           kDamagedStatus + "\n" + cannotOpen + "\n" + models.cube + kCubeLine +
                           "total: 4 files, 2 failed; 5 objects, 7 faces, 2 materials, 14 keys, 1 "
                           "message, box -1 -1 -1 to 2.5 6.866025 1\n");
    EXPECT_EQ(run.err, "cobtool: " + models.damaged + ": " + kDamagedStatus +
                           "\ncobtool: " + missing + ": cannot open: No such file or directory\n");
  }
}

TEST(CobtoolInfoMany, WalksFoldersForModelsInAnyLetterCaseOnlyWithR) {
  ScratchFolder scratch;
  const ModelFolder models(scratch);
  const CobtoolRun walked = RunHere({"info", "-r", models.root});
  const std::vector<std::string> order = {models.cube, models.scene, models.hand, models.damaged};
  size_t at = 0;
  for (const std::string& file : order) {
    // Each search starts just past the previous hit, so a file listed too early is not found and
    // the test fails. This checks the order as well as the presence of the four files.
    const size_t found = walked.out.find(file + ": ", at);
    ASSERT_NE(found, std::string::npos) << file << "\n" << walked.out;
    at = found + 1;
  }
  EXPECT_EQ(walked.out.find("notes.txt"), std::string::npos);
  EXPECT_NE(walked.out.find("total: 4 files, 1 failed;"), std::string::npos) << walked.out;

  // Without -r the folder is refused on standard error and stays out of the total, which says 1
  // file and 0 failed. The exit status still reports the failure, so the two must not be derived
  // from each other.
  const CobtoolRun unwalked = RunHere({"info", models.cube, models.root});
  EXPECT_EQ(unwalked.status, kExitFileError);
  EXPECT_EQ(unwalked.out, models.cube + kCubeLine +
                              "total: 1 file, 0 failed; 1 object, 6 faces, 1 material, 0 keys, 0 "
                              "messages, box -1 -1 -1 to 1 1 1\n");
  EXPECT_EQ(unwalked.err, "cobtool: " + models.root +
                              ": is a folder (-r takes the .cob, .scn, .gltf or .glb files in it "
                              "and its subfolders)\n");
}

TEST(CobtoolInfoMany, JsonIsOneDocumentAndJsonLinesOneLineAFile) {
  ScratchFolder scratch;
  const ModelFolder models(scratch);
  // JsonQuoted is needed for the path because it may hold characters JSON escapes, such as the
  // backslashes of a Windows path.
  const std::string cube =
      "{\"file\": " + JsonQuoted(models.cube) +
      ", \"ok\": true, \"status\": \"ok\", \"form\": \"ascii\", \"kind\": \"object\", "
      "\"objects\": 1, \"faces\": 6, \"materials\": 1, \"keys\": 0, \"messages\": 0, "
      "\"boundingBox\": {\"min\": [-1, -1, -1], \"max\": [1, 1, 1]}}";
  const std::string damaged =
      "{\"file\": " + JsonQuoted(models.damaged) + ", \"ok\": false, \"status\": \"" +
      kDamagedStatus +
      "\", \"form\": \"ascii\", \"kind\": \"object\", \"objects\": 1, \"faces\": 0, "
      "\"materials\": 0, \"keys\": 0, \"messages\": 1, \"boundingBox\": {\"min\": [-1, -1, -1], "
      "\"max\": [1, 1, 1]}}";
  const std::string summary =
      "{\"files\": 2, \"failed\": 1, \"objects\": 2, \"faces\": 6, \"materials\": 1, \"keys\": 0, "
      "\"messages\": 1, \"boundingBox\": {\"min\": [-1, -1, -1], \"max\": [1, 1, 1]}}";
  // Both forms are built from the same three objects: --json wraps them in one document, while
  // --jsonl puts each file on its own line and the summary last.
  const CobtoolRun json = RunHere({"info", "--json", models.cube, models.damaged});
  EXPECT_EQ(json.status, kExitFileError);
  EXPECT_EQ(json.out,
            "{\"files\": [" + cube + ", " + damaged + "], \"summary\": " + summary + "}\n");
  const CobtoolRun lines = RunHere({"info", "--jsonl", models.cube, models.damaged});
  EXPECT_EQ(lines.status, kExitFileError);
  EXPECT_EQ(lines.out, cube + "\n" + damaged + "\n{\"summary\": " + summary + "}\n");
}

TEST(CobtoolInfoMany, OneFileKeepsItsOwnListing) {
  const std::string path = std::string(COB_FIXTURES_DIR) + "/demo_cube.cob";
  const CobtoolRun run = RunHere({"info", path});
  EXPECT_EQ(run.status, kExitDone);
  // A lone file gets the longer listing, of which the first line is checked. In the walking test
  // the cube is given beside a refused folder and gets the one-line form with a total instead.
  EXPECT_EQ(
      run.out.rfind(path + ": ascii form, document \"Caligari Object\", import result 1\n", 0), 0u)
      << run.out;
}

TEST(CobtoolConvertMany, WritesEveryFormKeepingFoldersAndEveryName) {
  ScratchFolder scratch;
  const ModelFolder models(scratch);
  for (const std::string form : {"cob", "scn"}) {
    SCOPED_TRACE(form);
    const std::string dir = scratch.File("out-" + form);
    const CobtoolRun run =
        RunHere({"convert", "-r", models.root, "--to", form, "--out-dir", dir, "--jobs", "3"});
    EXPECT_EQ(run.status, kExitFileError);
    const std::string ext = "." + form;
    // Both scene_a files would end as one name, so each takes its old extension into its stem:
    // scene_a_cob and scene_a_scn. HAND collides with nothing and keeps its stem, its letter case
    // and its subfolder. The temporary strings behind c_str() live until the call to Under
    // returns.
    const std::string cube = Under(dir, {("scene_a_cob" + ext).c_str()});
    const std::string scene = Under(dir, {("scene_a_scn" + ext).c_str()});
    const std::string hand = Under(dir, {"sub", ("HAND" + ext).c_str()});
    // The lines follow the order of the walk although three jobs share the work. The 4 files are
    // the models found; notes.txt is counted apart as skipped. The hand reports 8 keys written
    // here, against the 14 info reads from the fixture.
    EXPECT_EQ(run.out, "wrote " + cube + " (ascii form): 1 object, 1 material, 0 keys\nwrote " +
                           scene + " (binary form): 2 objects, 1 material, 0 keys\nwrote " + hand +
                           " (ascii form): 3 objects, 1 material, 8 keys\nconverted 3 of 4 files "
                           "into " +
                           dir + ": 3 written, 1 failed, 1 skipped (not .cob, .scn, .gltf or .glb)\n");
    EXPECT_NE(
        run.err.find("cobtool: " + models.damaged + ": the import stopped early; nothing written"),
        std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(Under(dir, {"sub", "deep", ("broken" + ext).c_str()})));
    // Each conversion starts from the stored settings: the binary scene
    // stays binary after the ASCII cube, the hand keeps its keys.
    EXPECT_EQ(RunHere({"info", hand}).status, kExitDone);
    // The header's first 18 characters end in BLH for the binary form; an ASCII file has ALH
    // there.
    EXPECT_EQ(ReadBytes(scene).substr(0, 18), "Caligari V00.01BLH");
  }
}

TEST(CobtoolConvertMany, ShowsEachFailureAsItHappensAndCountsOnlyForward) {
  ScratchFolder scratch;
  const ModelFolder models(scratch);
  CobtoolOutput output;
  std::vector<std::string> progress, notices;
  // Both callbacks append to plain vectors without a lock, so the test relies on RunCobtool
  // calling them one at a time even with four jobs.
  output.progress = [&progress](const std::string& line) { progress.push_back(line); };
  // Each notice is stored behind the number of progress lines seen so far, as in "2 cobtool: ...".
  // That is why the search below looks for the path anywhere in the string and not at its start.
  output.notice = [&notices, &progress](const std::string& lines) {
    notices.push_back(std::to_string(progress.size()) + " " + lines);
  };
  const std::string dir = scratch.File("out");
  // Calls RunCobtool directly because the callbacks have to be set on the output object before the
  // run starts.
  const int status =
      RunCobtool({"convert", "-r", models.root, "--to", "cob", "--out-dir", dir, "--jobs", "4"},
                 ExecutablePath(""), &output);
  EXPECT_EQ(status, kExitFileError);
  ASSERT_EQ(progress.size(), 4u);
  for (size_t i = 0; i < progress.size(); ++i) {
    // With four jobs the files may finish in any order, but the count must still read 1, 2, 3, 4.
    // The damaged file takes a step too; notes.txt does not.
    EXPECT_EQ(progress[i].rfind("converted " + std::to_string(i + 1) + " of 4, ", 0), 0u)
        << progress[i];
  }
  const auto named = std::find_if(notices.begin(), notices.end(), [&](const std::string& notice) {
    return notice.find(models.damaged + ": the import stopped early") != std::string::npos;
  });
  EXPECT_NE(named, notices.end());
  // Shown once, as it happened, not again at the end.
  EXPECT_EQ(output.err.find(models.damaged), std::string::npos) << output.err;
}

// A name no other input maps to is kept first; the colliding ones then take
// their extension, and a number where that is taken too.
TEST(CobtoolOutputNames, CollidingOutputsTakeTheirExtensionAndThenANumber) {
  // The second field is the folder below "out": "deep" keeps the two y files apart, while a/, b/
  // and the other source folders are dropped.
  const std::vector<InputFile> inputs = {{"a/x.cob", ""},     {"b/x.scn", ""},     {"c/X.COB", ""},
                                         {"d/x_cob.cob", ""}, {"e/y.cob", "deep"}, {"f/y.cob", ""}};
  std::vector<std::string> generic;
  for (const std::string& path : OutputPaths(inputs, "out", ".glb")) {
    generic.push_back(fs::path(path).generic_string());
  }
  // Names are compared without regard to letter case, so x.cob, x.scn and X.COB all collide on x.
  // The fourth input owns x_cob.glb outright, so x.cob moves on to x_cob-2. X.COB then finds X_COB
  // and X_COB-2 taken and gets -3.
  EXPECT_EQ(generic,
            (std::vector<std::string>{"out/x_cob-2.glb", "out/x_scn.glb", "out/X_COB-3.glb",
                                      "out/x_cob.glb", "out/deep/y.glb", "out/y.glb"}));
}

TEST(CobtoolHelp, EveryCommandHasItsHelpByEitherWay) {
  // The rows are written by hand, so a new command is tested once it is added here.
  struct Case {
    const char* name;
    CobtoolCommand command;
  } cases[] = {{"dump", CobtoolCommand::kDump},
               {"info", CobtoolCommand::kInfo},
               {"convert", CobtoolCommand::kConvert},
               {"settings", CobtoolCommand::kSettings},
               {"options", CobtoolCommand::kOptions}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CobtoolRun asked = RunHere({"help", c.name});
    EXPECT_EQ(asked.status, kExitDone);
    EXPECT_EQ(asked.out, CommandHelp(c.command));
    EXPECT_EQ(asked.out.rfind("usage: cobtool " + std::string(c.name), 0), 0u) << asked.out;
    EXPECT_NE(asked.out.find("--plugin PATH"), std::string::npos);
    const CobtoolRun flag = RunHere({c.name, "--help"});
    EXPECT_EQ(flag.status, kExitDone);
    EXPECT_EQ(flag.out, asked.out);
    // A wrong option gives the short usage and a pointer to --help, not the full help text.
    const CobtoolRun wrong = RunHere({c.name, "--no-such-option"});
    EXPECT_EQ(wrong.status, kExitUsage);
    EXPECT_EQ(wrong.err, "cobtool: unknown option '--no-such-option' for " + std::string(c.name) +
                             "\n" + CommandUsage(c.command) + "'cobtool " + c.name +
                             " --help' says the rest\n");
  }
  EXPECT_EQ(RunHere({"help"}).out, UsageText());
  EXPECT_EQ(RunHere({"frobnicate"}).err, "cobtool: unknown command 'frobnicate'\n" +
                                             CommandUsage(CobtoolCommand::kHelp) +
                                             "'cobtool help' says the rest\n");
}

// With --json the failure goes to both streams: an object on standard output for programs, the
// plain line on standard error for people. Without --json standard output stays empty.
TEST(CobtoolJsonErrors, AFailureThatPrintsNothingElseGivesAnErrorObject) {
  ScratchFolder scratch;
  const std::string missing = scratch.File("missing.cob");
  const std::string message = CannotOpen(missing);
  const std::string object = "{\"error\": " + JsonQuoted(message) +
                             ", \"status\": 1, \"messages\": [" + JsonQuoted(message) + "]}\n";
  for (const char* command : {"dump", "info"}) {
    SCOPED_TRACE(command);
    const CobtoolRun run = RunHere({command, "--json", missing});
    EXPECT_EQ(run.status, kExitFileError);
    EXPECT_EQ(run.out, object);
    EXPECT_EQ(run.err, "cobtool: " + message + "\n");
  }
  const CobtoolRun usage = RunHere({"info", "--json"});
  EXPECT_EQ(usage.status, kExitUsage);
  // Checks the beginning alone, up to the status, so the wording of the messages that follow is
  // left open.
  EXPECT_EQ(usage.out.rfind("{\"error\": \"info takes one or more files or folders\", "
                            "\"status\": 2, ",
                            0),
            0u)
      << usage.out;
  EXPECT_EQ(RunHere({"info", missing}).out, "");
}

TEST(CobtoolConvertFolder, AMissingFolderIsNamedAndMadeOnlyWithParents) {
  ScratchFolder scratch;
  const std::string in = scratch.Write("cube.cob", Fixture("demo_cube.cob"));
  // Two levels are missing, "no" and "such". The error names the folder that would hold the file,
  // and the check on "no" shows that the refusal left not even the upper level behind.
  const std::string out = Under(scratch.File("no"), {"such", "cube.cob"});
  const CobtoolRun refused = RunHere({"convert", in, out});
  EXPECT_EQ(refused.status, kExitFileError);
  EXPECT_EQ(refused.err, "cobtool: " + Under(scratch.File("no"), {"such"}) +
                             ": no such folder; nothing written (--parents makes it)\n");
  EXPECT_FALSE(fs::exists(scratch.File("no")));
  const CobtoolRun made = RunHere({"convert", in, out, "--parents"});
  EXPECT_EQ(made.status, kExitDone) << made.err;
  EXPECT_EQ(ReadBytes(out).substr(0, 18), "Caligari V00.01ALH");

  // In contrast to a single named output, --out-dir makes its missing folders without --parents.
  const std::string dir = Under(scratch.File("batch"), {"made", "here"});
  const CobtoolRun batch = RunHere({"convert", in, "--to", "cob", "--out-dir", dir});
  EXPECT_EQ(batch.status, kExitDone) << batch.err;
  EXPECT_TRUE(fs::is_regular_file(Under(dir, {"cube.cob"})));
}

TEST(CobtoolSettingsHelp, ListsEveryKeyWithItsValuesDefaultAndMeaning) {
  const CobtoolRun run = RunHere({"settings", "--help"});
  EXPECT_EQ(run.status, kExitDone);
  // Walks the table itself, so a setting added there without a row in the help fails here.
  for (const SettingEntry& entry : kSettingsTable) {
    const std::string key = entry.key;
    // The newline before and the space after tie the match to a whole key at the start of a line,
    // not to part of a longer key.
    const size_t row = run.out.find("\n" + key + " ");
    ASSERT_NE(row, std::string::npos) << key << "\n" << run.out;
    const std::string line = run.out.substr(row + 1, run.out.find('\n', row + 1) - row - 1);
    EXPECT_NE(line.find(SettingValueRule(entry)), std::string::npos) << line;
    // The spaces matter: in "1 to 200 20" a bare 20 would already be found inside 200.
    EXPECT_NE(line.find(" " + DefaultValueText(entry) + " "), std::string::npos) << line;
    // The meaning has no text to compare with, so a minimum length stands in for it.
    EXPECT_GT(line.size(), 50u) << line;
  }
  EXPECT_NE(run.out.find("ScaleValue      a number from 1 to 200 20       export: the scene's "
                         "size, percent of the workplace\n"),
            std::string::npos)
      << run.out;
}

TEST(CobtoolSettingsCase, KeysAreMatchedInAnyLetterCaseAndStoredAsThePlugInNamesThem) {
  ScratchFolder scratch;
  const std::string path = scratch.File("settings.ini");
  // Has to exist before the run so that the settings go to this file. Declared after the scratch
  // folder, it is destroyed before it.
  const ScopedSettingsFile settings(path);
  const CobtoolRun run = RunHere({"settings", "ASCII=1", "moveaxis=1", "Anim\\Enable=0"});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out, "stored in " + path + ": ascii=1 MoveAxis=1 anim\\enable=0\n");
  const std::string stored = ReadBytes(path);
  // The three lines must stand together in the order given, in the table's spelling: ASCII became
  // ascii and moveaxis became MoveAxis.
  EXPECT_NE(stored.find("\nascii=1\nMoveAxis=1\nanim\\enable=0\n"), std::string::npos) << stored;
}

}  // namespace
