// A file being replaced is made only once the work that fills it is done,
// so a run stopped while it works leaves nothing in the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/support/cobtool_test_support.h"
#include "host/stream.h"
#include "tools/cobtool/files/replace_file.h"

namespace {

// Runs ReplaceFile with writers that look at the folder or die in the middle of their work, to pin
// down when the folder changes. One writer lists the names after writing its bytes, and the other
// kills its own process at that point. The contents are then compared with the old or the new
// bytes.
constexpr char kOldBytes[] = "the file as it was";
constexpr char kNewBytes[] = "the new bytes";

// Writes the new bytes and notes what the folder holds meanwhile.
StreamWriter WritingAndLooking(const ScratchFolder& folder, std::vector<std::string>* seen) {
  return [&folder, seen](HostStream& stream, std::string*) {
    // The closing zero is left off, so the file compares equal to the string.
    stream.Write(kNewBytes, sizeof kNewBytes - 1);
    *seen = folder.Names();
    return true;
  };
}

TEST(CobtoolReplaceFileTiming, NothingIsInTheFolderWhileTheWriterWorks) {
  ScratchFolder folder;
  std::vector<std::string> seen;
  std::string error;
  ASSERT_TRUE(ReplaceFile(folder.File("new.cob"), WritingAndLooking(folder, &seen), &error))
      << error;
  EXPECT_TRUE(seen.empty()) << ::testing::PrintToString(seen);
  EXPECT_EQ(ReadBytes(folder.File("new.cob")), kNewBytes);

  const std::string old = folder.Write("old.cob", kOldBytes);
  ASSERT_TRUE(ReplaceFile(old, WritingAndLooking(folder, &seen), &error)) << error;
  std::sort(seen.begin(), seen.end());
  // Here new.cob is left from the first replacement; no third name may show.
  EXPECT_EQ(seen, (std::vector<std::string>{"new.cob", "old.cob"}));
  EXPECT_EQ(ReadBytes(old), kNewBytes);
}

#if !defined(_WIN32)
TEST(CobtoolReplaceFileTiming, ARunKilledWhileTheWriterWorksLeavesTheFolderAsItWas) {
  ScratchFolder folder;
  const std::string path = folder.Write("out.cob", kOldBytes);
  const pid_t child = fork();
  if (child == 0) {
    std::string error;
    ReplaceFile(
        path,
        [](HostStream& stream, std::string*) {
          stream.Write(kNewBytes, sizeof kNewBytes - 1);
          // SIGKILL cannot be caught, so no cleanup code runs in the child.
          raise(SIGKILL);
          return true;
        },
        &error);
    // Reached only if the kill failed; WIFSIGNALED is then false in the parent.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.cob"});
  EXPECT_EQ(ReadBytes(path), kOldBytes);
}
#endif

}  // namespace
