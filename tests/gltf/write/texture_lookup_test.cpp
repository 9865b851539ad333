#include "gltf/write/texture_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cobtool_test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(TextureLookup, ANameIsLookedForByTheTailsOfItsPathLongestFirst) {
  struct Case {
    const char* name;
    std::vector<std::string> tails;
  } cases[] = {
      {"dwarf.jpg", {"dwarf.jpg"}},
      {"maps\\dwarf.jpg", {"maps/dwarf.jpg", "dwarf.jpg"}},
      {"C:\\ts\\maps\\DWARF.JPG", {"ts/maps/DWARF.JPG", "maps/DWARF.JPG", "DWARF.JPG"}},
      {"C:dwarf.jpg", {"dwarf.jpg"}},
      {"/home/me//./maps/dwarf.jpg",
       {"home/me/maps/dwarf.jpg", "me/maps/dwarf.jpg", "maps/dwarf.jpg", "dwarf.jpg"}},
      // Nothing before a step up can be below the folder searched.
      {"maps\\..\\..\\up\\dwarf.jpg", {"up/dwarf.jpg", "dwarf.jpg"}},
      {"maps\\..", {}},
      {"maps\\", {"maps"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PathTails(c.name), c.tails);
  }
}

TEST(TextureLookup, FindsAFileOnlyBelowTheFoldersMatchingEachPartInAnyCase) {
  ScratchFolder folder;
  for (const char* made : {"one/maps/dwarf.jpg", "one/Maps", "two/Dwarf.jpg", "two/dwarf.jpg",
                           "two/caf\xc3\xa9.png", "three/hat.png"}) {
    const fs::path path = folder.File(made);
    fs::create_directories(path.parent_path());
    // The last part of each is a file, except the folder of that name.
    if (path.filename() != "Maps") ScratchFolder::WriteAt(path.string(), "x");
  }
  fs::create_directories(folder.File("one/Maps"));
  fs::create_directories(folder.File("four/elf.png"));
  fs::create_directories(folder.File("five"));
  ScratchFolder::WriteAt(folder.File("five/elf.png"), "x");
  const std::string one = folder.File("one"), two = folder.File("two"),
                    three = folder.File("three");
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    std::string found;  // below the scratch folder; empty: none
  } cases[] = {
      // "Maps" holds no dwarf.jpg; "maps" does.
      {"MAPS\\DWARF.JPG", {one}, "one/maps/dwarf.jpg"},
      // The same letter case first; else the first by name.
      {"dwarf.jpg", {two}, "two/dwarf.jpg"},
      {"Dwarf.jpg", {two}, "two/Dwarf.jpg"},
      {"DWARF.JPG", {two}, "two/Dwarf.jpg"},
      {"x\\dwarf.jpg", {three, two}, "two/dwarf.jpg"},
      // The files' Windows-1252 as this system's UTF-8.
      {"CAF\xc9.PNG", {two}, "two/caf\xc3\xa9.png"},
      {"caf\xc3\xa9.png", {two}, "two/caf\xc3\xa9.png"},
      // A folder of the name is no image; the next folder's file is.
      {"elf.png", {folder.File("four"), folder.File("five")}, "five/elf.png"},
      {"..\\three\\hat.png", {two}, ""},
      {"hat.png", {folder.File("absent"), three}, "three/hat.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextureSearch search = FindTexture(c.name, c.folders);
    EXPECT_EQ(search.found, c.found.empty() ? fs::path() : fs::path(folder.File(c.found)));
  }
}

// Two links back to the folder itself would double the folders to try with
// each part of the name; each real folder is tried once for each part.
TEST(TextureLookup, LinksBackToAFolderAreFollowedOnce) {
  ScratchFolder folder;
  const fs::path root = folder.File("maps");
  fs::create_directories(root);
  fs::create_directory_symlink(".", root / "a");
  fs::create_directory_symlink(".", root / "A");
  ScratchFolder::WriteAt((root / "hat.png").string(), "x");
  std::string deep;
  for (int i = 0; i < 48; ++i) deep += i % 2 == 0 ? "a\\" : "A\\";
  const TextureSearch missing = FindTexture(deep + "missing.png", {root.string()});
  EXPECT_TRUE(missing.found.empty()) << missing.found;
  const TextureSearch found = FindTexture(deep + "hat.png", {root.string()});
  ASSERT_FALSE(found.found.empty());
  EXPECT_TRUE(fs::equivalent(found.found, root / "hat.png")) << found.found;
}

}  // namespace
