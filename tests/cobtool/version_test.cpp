// cobtool --version, and where cobtool looks for its plug-in when told
// nothing: beside itself as built, in ../lib/cobfilter/ as installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/help_text.h"
#include "tools/cobtool/hosting/plugin_host.h"

namespace {

// The plug-in's line must name the same path that PluginPathBeside gives for the running test
// executable.
TEST(CobtoolVersion, TellsCobtoolsVersionThenThePluginsAsItReportsIt) {
  const CobtoolRun run = RunHere({"--version"});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string plugin = PluginPathBeside(ExecutablePath(""));
  // At least two numeric parts are required: "cobtool 2.0" and "cobtool 2.0.1" match, "cobtool 2"
  // does not.
  EXPECT_TRUE(std::regex_search(run.out, std::regex("^cobtool [0-9]+\\.[0-9]+(\\.[0-9]+)*\n")))
      << run.out;
  // The leading newline ties the match to the start of a line after the first, so the plug-in
  // comes below cobtool's own version.
  EXPECT_NE(run.out.find("\nplug-in 2.00 \"trueSpace import/export filter\", " + plugin + "\n"),
            std::string::npos)
      << run.out;
}

// Holds for builds with and without glTF output: the usage text tells which one this is, and the
// list of libraries must agree with it.
TEST(CobtoolVersion, NamesTheLibrariesBuiltInOnlyWhenThereAreAny) {
  const CobtoolRun run = RunHere({"--version"});
  const bool listed = run.out.find("\nbuilt in: tinygltf ") != std::string::npos;
  // The glTF output and the libraries under it come together.
  const bool writesGltf = std::string(UsageText()).find("OUT.glb") != std::string::npos;
  EXPECT_EQ(listed, writesGltf) << run.out;
}

TEST(CobtoolVersion, AMissingPluginStillShowsCobtoolsVersionAndFails) {
  ScratchFolder folder;
  // Takes the extension from a real plug-in path, so the missing file is named as a plug-in is on
  // this platform.
  const std::string missing =
      folder.File("none" + std::filesystem::path(PluginPathBeside("x")).extension().string());
  const CobtoolRun run = RunHere({"--version", "--plugin", missing});
  EXPECT_EQ(run.status, kExitFileError);
  // The version still goes to standard output although the run fails; the reason goes to the error
  // stream.
  EXPECT_EQ(run.out.rfind("cobtool ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nplug-in not loaded, " + missing + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("cannot load the plug-in"), std::string::npos) << run.err;
}

TEST(CobtoolVersion, TakesNoFiles) {
  CommandLine line;
  std::string error;
  EXPECT_FALSE(ParseCommandLine({"--version", "a.cob"}, &line, &error));
  EXPECT_EQ(error, "--version takes no files");
  // The same error string is passed again, and the exact comparison below shows that the second
  // message replaces the first.
  EXPECT_FALSE(ParseCommandLine({"--version", "--json"}, &line, &error));
  EXPECT_EQ(error, "unknown option '--json' for --version");
}

// A program in FOLDER/bin/ with the plug-in placed as each case says.
struct PluginPlaceCase {
  const char* name;
  // Whether an empty file is put at the path beside the program.
  bool beside;
  // Whether an empty file is put at the installed path.
  bool installed;
  // True when the installed path is expected, false when the one beside the program is.
  bool installedChosen;
};

// With neither file present the path beside the program is still returned, so the choice always
// yields a path that an error can name.
TEST(CobtoolPluginPath, BesideFirstThenInstalledThenBesideForTheError) {
  const PluginPlaceCase cases[] = {
      {"beside only", true, false, false},
      {"installed only", false, true, true},
      {"both", true, true, false},
      {"neither", false, false, false},
  };
  for (const PluginPlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that files placed for one case cannot decide the next.
    ScratchFolder folder;
    const std::filesystem::path program = std::filesystem::path(folder.File("bin")) / "cobtool";
    const std::string beside = PluginPathBeside(program.string());
    const std::string installed = PluginPathInstalled(program.string());
    // Both folders are made in each case, which leaves the plug-in file itself as the one
    // difference.
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::create_directories(std::filesystem::path(installed).parent_path());
    // An empty file will do, because the choice looks for the file and this test never loads it.
    if (c.beside) ScratchFolder::WriteAt(beside, "");
    if (c.installed) ScratchFolder::WriteAt(installed, "");
    // For bin/cobtool this gives lib/cobfilter/ with the same file name. Comparing as paths keeps
    // differences in separators out of it.
    EXPECT_EQ(std::filesystem::path(installed), std::filesystem::path(folder.File("lib")) /
                                                    "cobfilter" /
                                                    std::filesystem::path(beside).filename());
    EXPECT_EQ(ChosenPluginPath("", program.string()), c.installedChosen ? installed : beside);
    // A path given outright wins over both places, though this test puts no file there.
    EXPECT_EQ(ChosenPluginPath("/elsewhere/p", program.string()), "/elsewhere/p");
  }
}

}  // namespace
