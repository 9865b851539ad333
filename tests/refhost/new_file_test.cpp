// New files made only where nothing is: never over a file, never through
// a link planted at the name, and moved only to a free name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "refhost/file_stream.h"
#include "refhost/new_file.h"
#include "tests/support/cobtool_test_support.h"

namespace {

namespace fs = std::filesystem;

// kLinkToNothing differs from kLink in that the link's target does not exist. A check that follows
// links, as fs::exists does, finds nothing at such a name although the name is taken.
enum class AtTheName { kNothing, kFile, kLink, kLinkToNothing };

struct NewFileCase {
  // Used as the suffix of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* name;
  AtTheName there;
};

class NewFileTest : public ::testing::TestWithParam<NewFileCase> {};

// Puts what the case says at folder/name (its link leading to target.txt).
void Plant(const ScratchFolder& folder, AtTheName there) {
  const fs::path name = folder.File("name");
  std::error_code error;
  switch (there) {
    case AtTheName::kNothing:
      return;
    case AtTheName::kFile:
      folder.Write("name", "the file there");
      return;
    case AtTheName::kLink:
      folder.Write("target.txt", "the link's target");
      fs::create_symlink("target.txt", name, error);
      break;
    case AtTheName::kLinkToNothing:
      // target.txt is deliberately not written here. The relative target resolves against the
      // link's own folder, so a file made through the link would appear as folder/target.txt,
      // where ExpectAsPlanted looks for it.
      fs::create_symlink("target.txt", name, error);
      break;
  }
  // The skip returns from Plant alone; each test must ask IsSkipped afterwards or it would run on
  // without its link.
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
}

// What Plant put there is as it was, and nothing came through a link.
void ExpectAsPlanted(const ScratchFolder& folder, AtTheName there) {
  switch (there) {
    case AtTheName::kNothing:
      break;
    case AtTheName::kFile:
      EXPECT_EQ(ReadBytes(folder.File("name")), "the file there");
      break;
    case AtTheName::kLink:
      EXPECT_TRUE(fs::is_symlink(folder.File("name")));
      EXPECT_EQ(ReadBytes(folder.File("target.txt")), "the link's target");
      break;
    case AtTheName::kLinkToNothing:
      EXPECT_TRUE(fs::is_symlink(folder.File("name")));
      EXPECT_FALSE(fs::exists(folder.File("target.txt")));
      break;
  }
}

TEST_P(NewFileTest, IsMadeOnlyWhereNothingIs) {
  ScratchFolder folder;
  const AtTheName there = GetParam().there;
  Plant(folder, there);
  if (::testing::Test::IsSkipped()) return;
  std::string error;
  std::unique_ptr<FileStream> stream =
      FileStream::Open(folder.File("name"), FileStream::Mode::kCreateNew, &error);
  // Both directions at once: a free name must give a stream, and each of the other three cases
  // must give null.
  ASSERT_EQ(stream != nullptr, there == AtTheName::kNothing) << error;
  if (stream) {
    ASSERT_EQ(stream->Write("new", 3), 3);
    // Closed before the file is read back, so the check does not depend on what an open stream has
    // written out so far.
    ASSERT_TRUE(stream->Close(&error)) << error;
    EXPECT_EQ(ReadBytes(folder.File("name")), "new");
  }
  ExpectAsPlanted(folder, there);
}

TEST_P(NewFileTest, IsMovedOnlyToAFreeName) {
  ScratchFolder folder;
  const AtTheName there = GetParam().there;
  Plant(folder, there);
  if (::testing::Test::IsSkipped()) return;
  const std::string moved = folder.Write("moved", "moved bytes");
  const bool free = there == AtTheName::kNothing;
  EXPECT_EQ(MoveToFreeName(moved, folder.File("name")), free);
  // A refused move must leave the source in place, and a move that was made must not leave a copy
  // behind.
  EXPECT_EQ(fs::exists(moved), !free);
  if (free) {
    EXPECT_EQ(ReadBytes(folder.File("name")), "moved bytes");
  }
  ExpectAsPlanted(folder, there);
}

INSTANTIATE_TEST_SUITE_P(AtTheName, NewFileTest,
                         ::testing::Values(NewFileCase{"Nothing", AtTheName::kNothing},
                                           NewFileCase{"File", AtTheName::kFile},
                                           NewFileCase{"Link", AtTheName::kLink},
                                           NewFileCase{"LinkToNothing", AtTheName::kLinkToNothing}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
