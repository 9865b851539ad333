// cobtool's settings file: settings listed, stored and reset; broken files;
// where the file is; and the stored keys at work in convert.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <string>
#include <vector>

#include "base/settings.h"
#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/files/settings_file.h"

namespace {

// Runs the settings, info and convert commands against a settings file in a scratch folder and
// checks their messages, their status and the bytes left on disk. The fixture directs cobtool to
// that file, so the runs of one test meet there: one stores a value and a later one lists it or
// works by it. Other tests write the file by hand, or put a folder, a FIFO or a device in its
// place, to see what a reader reports and which defaults hold. The tests without the fixture cover
// the search for the path and the options command.
constexpr char kCube[] = COB_FIXTURES_DIR "/demo_cube.cob";

class CobtoolSettings : public ::testing::Test {
 protected:
  CobtoolSettings() : path_(folder_.File("settings.ini")), settings_(path_) {}

  // The listing's row of one key: its value column and its default.
  static std::string RowOf(const std::string& listing, const std::string& key) {
    // The newline before and the blank after make the key match as a whole: "Scale" would not find
    // the ScaleValue row. The listing's first line can't be found this way, but it holds the
    // file's path and no key.
    const size_t at = listing.find("\n" + key + " ");
    if (at == std::string::npos) return "";
    const size_t end = listing.find('\n', at + 1);
    // Without a closing newline end is npos, and substr then stops at the end of the listing.
    std::string row = listing.substr(at + 1, end - at - 1);
    // Columns apart by single blanks, for comparing.
    std::string squeezed;
    for (char c : row) {
      // A blank is kept only after a character that is not one, so "ascii    1   0" becomes "ascii
      // 1 0" and blanks at the start vanish.
      if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed.push_back(c);
    }
    return squeezed;
  }

  // The order of these members matters: path_ is made from folder_, and settings_ from path_. They
  // are destroyed the other way round, so settings_ goes while the folder is still there.
  ScratchFolder folder_;
  std::string path_;
  ScopedSettingsFile settings_;
};

TEST_F(CobtoolSettings, EveryKeyRoundTripsThroughTheFile) {
  // Keep these in the order of kSettingsTable, because the loop below pairs the two by index.
  const std::vector<std::string> assignments = {"ascii=1",    "Rescale=0",        "ScaleValue=12.5",
                                                "MoveAxis=1", "DoublePolygons=2", "JoinMaterials=0",
                                                "ReadAnim=0", "SaveTextures=1",   "anim\\enable=1"};
  std::vector<std::string> arguments = {"settings"};
  arguments.insert(arguments.end(), assignments.begin(), assignments.end());
  const CobtoolRun stored = RunHere(arguments);
  EXPECT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(stored.err, "");
  // The exact list also shows that storing leaves no helper file behind.
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"settings.ini"});

  const CobtoolRun listed = RunHere({"settings"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  // rfind from position 0 can match only at the start, so this asks whether the listing begins
  // with the path line.
  EXPECT_EQ(listed.out.rfind("settings file: " + path_ + "\n", 0), 0u) << listed.out;
  // Stops the test before the loop could index past the end of the shorter list when a key is
  // added to the table alone.
  ASSERT_EQ(std::size(kSettingsTable), assignments.size());
  for (size_t i = 0; i < assignments.size(); ++i) {
    const SettingEntry& entry = kSettingsTable[i];
    const std::string value = assignments[i].substr(assignments[i].find('=') + 1);
    EXPECT_EQ(RowOf(listed.out, entry.key),
              std::string(entry.key) + " " + value + " " + DefaultValueText(entry));
  }
  std::string errors;
  // Reads the file directly as well, so that nine values are known to be stored and not just
  // shown.
  const StoredSettings read = ReadSettingsFile(path_, &errors);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(read.values.size(), assignments.size());

  const CobtoolRun reset = RunHere({"settings", "--reset"});
  EXPECT_EQ(reset.status, 0) << reset.err;
  const CobtoolRun empty = RunHere({"settings"});
  // The dash stands for no stored value; the default follows it.
  EXPECT_EQ(RowOf(empty.out, "ascii"), "ascii - 0");
  EXPECT_EQ(RowOf(empty.out, "ScaleValue"), "ScaleValue - 20");
  EXPECT_TRUE(ReadSettingsFile(path_, &errors).values.empty());
}

// cobtool's own key: stored, listed and reset with the plug-in's, never
// handed to the plug-in.
TEST_F(CobtoolSettings, TheTexturePathIsStoredBesideThePluginsKeys) {
  // The doubled separator makes an empty entry between the two folders. It stays in the stored
  // text and in the listing, but StoredTextureFolders gives back two folders, not three.
  const std::string folders =
      std::string("/srv/maps") + kFolderListSeparator + kFolderListSeparator + "my textures";
  const CobtoolRun stored = RunHere({"settings", "texturepath=" + folders, "MoveAxis=1"});
  EXPECT_EQ(stored.status, 0) << stored.err;
  // The key was typed as "texturepath" and is reported in the table's spelling. MoveAxis comes
  // first although it was given second.
  EXPECT_EQ(stored.out, "stored in " + path_ + ": MoveAxis=1 TexturePath=" + folders + "\n");
  EXPECT_NE(ReadBytes(path_).find("\nTexturePath=" + folders + "\n"), std::string::npos);
  std::string errors;
  const StoredSettings read = ReadSettingsFile(path_, &errors);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(StoredTextureFolders(read), (std::vector<std::string>{"/srv/maps", "my textures"}));
  const std::string listing = RunHere({"settings"}).out;
  EXPECT_EQ(RowOf(listing, "TexturePath"), "TexturePath " + folders + " none");
  EXPECT_EQ(RowOf(listing, "MoveAxis"), "MoveAxis 1 0");
  // The plug-in's keys are all there are for the info the plug-in reads.
  EXPECT_EQ(RunHere({"info", kCube}).err, "");
  ASSERT_EQ(RunHere({"settings", "--reset"}).status, 0);
  EXPECT_EQ(RowOf(RunHere({"settings"}).out, "TexturePath"), "TexturePath - none");
  EXPECT_NE(RunHere({"settings", "--help"}).out.find("\nTexturePath "), std::string::npos);
}

TEST_F(CobtoolSettings, LaterAssignmentsKeepWhatIsStored) {
  ASSERT_EQ(RunHere({"settings", "ascii=1", "ScaleValue=50"}).status, 0);
  // Names only ScaleValue, so ascii has to be carried over from the file while 50 gives way to
  // 2.5.
  ASSERT_EQ(RunHere({"settings", "ScaleValue=2.5"}).status, 0);
  const std::string listing = RunHere({"settings"}).out;
  EXPECT_EQ(RowOf(listing, "ascii"), "ascii 1 0");
  EXPECT_EQ(RowOf(listing, "ScaleValue"), "ScaleValue 2.5 20");
  // A key that was never assigned stays without a stored value; its default is not written in for
  // it.
  EXPECT_EQ(RowOf(listing, "Rescale"), "Rescale - 1");
}

// What the file could not be read back from is refused, and what it held
// stays.
TEST_F(CobtoolSettings, ASettingTooLongToReadBackIsRefusedAndNothingIsWritten) {
  ASSERT_EQ(RunHere({"settings", "ascii=1"}).status, 0);
  const std::string before = ReadBytes(path_);
  // 70000 characters are more than the 65536 bytes of 64 KiB, so this one value is already too
  // much.
  const CobtoolRun refused = RunHere({"settings", "TexturePath=" + std::string(70000, 'm')});
  EXPECT_EQ(refused.status, kExitFileError);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("cobtool: " + path_ + ": the settings would take "), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("KiB a settings file may hold; nothing written\n"), std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadBytes(path_), before);
  const CobtoolRun listed = RunHere({"settings"});
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(RowOf(listed.out, "ascii"), "ascii 1 0");
}

TEST_F(CobtoolSettings, AWrongKeyOrValueIsAUsageErrorAndStoresNothing) {
  folder_.Write("settings.ini", "ascii=1\n");
  // Among these, 0.99 and 200.01 lie just outside the range of ScaleValue. MoveAxis=1 is right by
  // itself but must not be stored when the Rescale beside it is wrong. The newline in the texture
  // path would otherwise add a line of its own to the file and change ascii.
  const std::vector<std::vector<std::string>> lines = {
      {"settings", "ascii=yes"},
      {"settings", "ascii=2"},
      {"settings", "ascii="},
      {"settings", "DoublePolygons=3"},
      {"settings", "DoublePolygons=-1"},
      {"settings", "ScaleValue=abc"},
      {"settings", "ScaleValue=nan"},
      {"settings", "ScaleValue=1e99"},
      {"settings", "ScaleValue=-5"},
      {"settings", "ScaleValue=0.99"},
      {"settings", "ScaleValue=200.01"},
      {"settings", "MoveAxis=1", "Rescale=on"},
      {"settings", "ascii"},
      {"settings", "--reset", "ascii=0"},
      {"settings", "--force"},
      {"settings", "TexturePath=/maps\nascii=0"},
  };
  for (const std::vector<std::string>& line : lines) {
    SCOPED_TRACE(::testing::PrintToString(line));
    const CobtoolRun run = RunHere(line);
    // 2 is for a wrong command line; a settings file that can't be written gives 1 in the tests
    // below.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("cobtool: ", 0), 0u) << run.err;
    // Compares the whole file, so a rewrite that kept the value but changed the text would fail
    // too.
    EXPECT_EQ(ReadBytes(path_), "ascii=1\n");
  }
  // Keys match in any case but not in part, so a missing letter is an unknown key.
  EXPECT_EQ(RunHere({"settings", "Asci=1"}).err, "cobtool: no setting 'Asci'\n");
  EXPECT_EQ(RunHere({"settings", "DoublePolygons=3"}).err,
            "cobtool: DoublePolygons takes 0, 1 or 2, not '3'\n");
  EXPECT_EQ(RunHere({"settings", "ScaleValue=-5"}).err,
            "cobtool: ScaleValue takes a number from 1 to 200, not '-5'\n");
}

TEST_F(CobtoolSettings, TheScaleValueIsStoredOnlyWhereTheExportTakesIt) {
  // Both ends of the range are allowed, and each value is listed just as it was typed.
  for (const char* value : {"1", "200", "37.5"}) {
    const CobtoolRun run = RunHere({"settings", std::string("ScaleValue=") + value});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(RowOf(RunHere({"settings"}).out, "ScaleValue"),
              std::string("ScaleValue ") + value + " 20");
  }
  // Written by hand to get past the command's check, so the reader has to test the range itself.
  // 250 is dropped for the default of 20, not cut down to 200.
  folder_.Write("settings.ini", "ScaleValue=250\n");
  const CobtoolRun listed = RunHere({"settings"});
  EXPECT_EQ(listed.err, "cobtool: " + path_ +
                            ": line 1: ScaleValue takes a number from 1 to 200, not '250'; "
                            "passed over\n");
  EXPECT_EQ(RowOf(listed.out, "ScaleValue"), "ScaleValue - 20");
}

struct BrokenFileCase {
  const char* name;
  std::string bytes;
  std::string messages;  // after "cobtool: PATH: "
  std::string asciiRow;
};

TEST_F(CobtoolSettings, ABrokenFileIsToldLineByLineAndTheRestHolds) {
  // The first case also shows that blanks around key and value and a carriage return are ignored.
  // The last gives its length of 10 because the bytes end in a zero, which a string made from the
  // bare literal would lose.
  const BrokenFileCase cases[] = {
      {"comments and blanks", "# mine\n\n  ; old\r\nascii = 1 \r\n", "", "ascii 1 0"},
      {"unknown key", "colour=1\nascii=1\n", "line 1: no setting 'colour'; passed over\n",
       "ascii 1 0"},
      {"wrong value", "ascii=yes\nMoveAxis=1\n",
       "line 1: ascii takes 0 or 1, not 'yes'; passed over\n", "ascii - 0"},
      {"no equals sign", "ascii\n", "line 1: not KEY=VALUE; passed over\n", "ascii - 0"},
      {"bytes of no text", std::string("\x01\xff=\x02\n\x89PNG\0", 10),
       "line 1: no setting '\x01\xff'; passed over\nline 2: not KEY=VALUE; passed over\n",
       "ascii - 0"},
  };
  for (const BrokenFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write("settings.ini", c.bytes);
    const CobtoolRun run = RunHere({"settings"});
    EXPECT_EQ(run.status, 0);
    std::string expected;
    // Puts the common start before each message in turn. Every message in the table must end in a
    // newline, since that is where the loop moves on.
    for (size_t at = 0; at < c.messages.size();) {
      const size_t end = c.messages.find('\n', at);
      expected += "cobtool: " + path_ + ": " + c.messages.substr(at, end + 1 - at);
      at = end + 1;
    }
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(RowOf(run.out, "ascii"), c.asciiRow);
  }
}

TEST_F(CobtoolSettings, ManyBrokenLinesAreCounted) {
  std::string text;
  // Five of the eight lines are reported one by one and the other three only as a number.
  for (int i = 0; i < 8; ++i) text += "bad line\n";
  folder_.Write("settings.ini", text);
  const CobtoolRun run = RunHere({"info", kCube});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find(path_ + ": line 5: not KEY=VALUE; passed over\n"), std::string::npos);
  EXPECT_EQ(run.err.find("line 6"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(path_ + ": 3 more lines passed over\n"), std::string::npos) << run.err;
}

TEST_F(CobtoolSettings, AnUnreadableFileGivesTheDefaults) {
  // Makes a folder where the file should be.
  std::filesystem::create_directories(path_);
  const CobtoolRun info = RunHere({"info", kCube});
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.err,
            "cobtool: " + path_ + ": is a directory, not a settings file; the defaults hold\n");
  const CobtoolRun listed = RunHere({"settings"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(RowOf(listed.out, "Rescale"), "Rescale - 1");
  // Reading past the folder only warns, with status 0, but storing has nowhere to write and fails.
  const CobtoolRun stored = RunHere({"settings", "ascii=1"});
  EXPECT_EQ(stored.status, 1);
  EXPECT_NE(stored.err.find("is a folder, not a file"), std::string::npos) << stored.err;

  // The folder must go before a file can take its name; remove works here only while it is empty.
  std::filesystem::remove(path_);
  // One byte over the limit. The next file is exactly at it: 65527 signs and the 9 characters of
  // "\nascii=1\n" make 65536, and the long first line counts as a comment.
  folder_.Write("settings.ini", std::string(64 * 1024 + 1, '#'));
  EXPECT_EQ(RunHere({"settings"}).err,
            "cobtool: " + path_ + ": is larger than 64 KiB; the defaults hold\n");
  folder_.Write("settings.ini", std::string(64 * 1024 - 9, '#') + "\nascii=1\n");
  const CobtoolRun largest = RunHere({"settings"});
  EXPECT_EQ(largest.err, "");
  EXPECT_EQ(RowOf(largest.out, "ascii"), "ascii 1 0");
}

TEST_F(CobtoolSettings, TheFileIsWrittenInAFolderMadeForIt) {
  const std::string nested = folder_.File("config/cobtool/settings.ini");
  // Takes the place of the fixture's file until the test ends.
  ScopedSettingsFile there(nested);
  const CobtoolRun run = RunHere({"settings", "ReadAnim=0"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "stored in " + nested + ": ReadAnim=0\n");
  EXPECT_NE(ReadBytes(nested).find("\nReadAnim=0\n"), std::string::npos);

  // With a plain file where the folder should be, no folder can be made.
  folder_.Write("plain", "a file, not a folder");
  ScopedSettingsFile blocked(folder_.File("plain/settings.ini"));
  const CobtoolRun failed = RunHere({"settings", "ReadAnim=0"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("no new file can be made in its folder"), std::string::npos)
      << failed.err;
}

TEST_F(CobtoolSettings, ConvertUsesAStoredAsciiUnlessToldOtherwise) {
  const std::string binary = folder_.File("cube_binary.cob");
  // The input is made binary before ascii=1 is stored, so an ASCII result can come only from the
  // setting and not from the form of the input.
  ASSERT_EQ(RunHere({"convert", kCube, binary, "--binary"}).status, 0);
  ASSERT_EQ(RunHere({"settings", "ascii=1"}).status, 0);

  const std::string out = folder_.File("out.cob");
  const CobtoolRun stored = RunHere({"convert", binary, out});
  EXPECT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(stored.out, "wrote " + out + " (ascii form): 1 object, 1 material, 0 keys\n");
  // The first 15 characters are the same in both forms; the one after them, at index 15, is A for
  // ASCII or B for binary.
  EXPECT_EQ(ReadBytes(out).substr(0, 15), "Caligari V00.01");
  EXPECT_EQ(ReadBytes(out)[15], 'A');

  // Writes over the same file, so the B at index 15 shows that the option beats the setting.
  const CobtoolRun told = RunHere({"convert", binary, out, "--binary"});
  EXPECT_EQ(told.out, "wrote " + out + " (binary form): 1 object, 1 material, 0 keys\n");
  EXPECT_EQ(ReadBytes(out)[15], 'B');
}

#if !defined(_WIN32)
// A FIFO would hang the read and a device would never end it.
TEST_F(CobtoolSettings, OnlyARegularFileIsRead) {
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  for (const std::string& path : {path_, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    ScopedSettingsFile there(path);
    const CobtoolRun info = RunHere({"info", kCube});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.err, "cobtool: " + path + ": is not a regular file; the defaults hold\n");
    EXPECT_EQ(RowOf(RunHere({"settings"}).out, "Rescale"), "Rescale - 1");
  }
}

TEST(CobtoolSettingsPath, FollowsTheVariablesInTheirOrder) {
  struct Case {
    const char* chosen;
    const char* xdg;
    const char* home;
    const char* path;
  };
  // The chosen path wins, then the XDG folder, then the home folder. An empty value is passed
  // over, and so is an XDG folder that is not absolute. With nothing left the path is empty.
  const Case cases[] = {
      {"/c/s.ini", "/x", "/h", "/c/s.ini"},
      {"", "/x", "/h", "/x/cobtool/settings.ini"},
      {"", "", "/h", "/h/.config/cobtool/settings.ini"},
      {"", "relative", "/h", "/h/.config/cobtool/settings.ini"},
      {"", "", "", ""},
  };
  // In the order of the first three fields of Case.
  const char* names[] = {"COBTOOL_SETTINGS", "XDG_CONFIG_HOME", "HOME"};
  std::string before[3];
  // Copied into strings because getenv's pointer may not outlast a change to the environment. The
  // test for null is needed since a string can't be made from a null pointer.
  for (int i = 0; i < 3; ++i) before[i] = std::getenv(names[i]) ? std::getenv(names[i]) : "";
  for (const Case& c : cases) {
    SetEnvironment(names[0], c.chosen);
    SetEnvironment(names[1], c.xdg);
    SetEnvironment(names[2], c.home);
    EXPECT_EQ(SettingsFilePath(), c.path) << c.chosen << " " << c.xdg << " " << c.home;
  }
  // A failed EXPECT does not leave the test, so the old values are put back after a mismatch too.
  for (int i = 0; i < 3; ++i) SetEnvironment(names[i], before[i]);
}

TEST(CobtoolOptions, NeedsTheWindowsBuildOnADisplay) {
  const CobtoolRun run = RunHere({"options", "export"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "cobtool: options export shows the plug-in's own page, which needs the Windows build "
            "(cobtool.exe with cobfilter.dll on a display); this build has no display to show it "
            "on\n");
  // A word the command does not know is a usage error, not a missing display.
  EXPECT_EQ(RunHere({"options", "both"}).status, 2);
}
#endif

}  // namespace
