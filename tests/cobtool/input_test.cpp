// What cobtool reads: files and pipes, never a device.
#include <gtest/gtest.h>

#include <string>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#endif

#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"

namespace {

#if !defined(_WIN32)

TEST(CobtoolInput, RefusesADeviceAndReadsAPipe) {
  const CobtoolRun device = RunHere({"info", "/dev/zero"});
  EXPECT_EQ(device.status, kExitFileError);
  EXPECT_EQ(device.err, "cobtool: /dev/zero: is a device, not a file\n");

  ScratchFolder folder;
  const std::string cube = ReadBytes(COB_FIXTURES_DIR "/demo_cube.cob");
  const std::string file = folder.Write("cube.cob", cube);
  const std::string pipe = folder.File("pipe.cob");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer([&] { ScratchFolder::WriteAt(pipe, cube); });
  const CobtoolRun fromPipe = RunHere({"info", "--json", pipe});
  writer.join();
  const CobtoolRun fromFile = RunHere({"info", "--json", file});
  EXPECT_EQ(fromPipe.status, kExitDone) << fromPipe.err;
  const auto withoutName = [](std::string text, const std::string& name) {
    return text.replace(text.find(name), name.size(), "IN");
  };
  EXPECT_EQ(withoutName(fromPipe.out, pipe), withoutName(fromFile.out, file));
}

// Where a cut file stops is found again in what the pipe gave.
TEST(CobtoolInput, SaysWhereAFileFromAPipeStopped) {
  ScratchFolder folder;
  const std::string cube = ReadBytes(COB_FIXTURES_DIR "/demo_cube.cob");
  const std::string cut = cube.substr(0, cube.size() / 2);
  const std::string pipe = folder.File("pipe.cob");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer([&] { ScratchFolder::WriteAt(pipe, cut); });
  const CobtoolRun fromPipe = RunHere({"info", pipe});
  writer.join();
  const CobtoolRun fromFile = RunHere({"info", folder.Write("cut.cob", cut)});
  EXPECT_EQ(fromPipe.status, kExitFileError);
  EXPECT_EQ(fromFile.status, kExitFileError);
  const auto stop = [](const std::string& err) { return err.substr(err.find(": import ")); };
  EXPECT_EQ(stop(fromPipe.err), stop(fromFile.err));
  EXPECT_NE(fromPipe.err.find("at offset"), std::string::npos) << fromPipe.err;
}

// The peak memory, in MiB, of one cobtool run in a process of its own, and
// its exit status; input goes to its standard input when given.
struct MeasuredRun {
  int status;
  long peakMiB;
};
MeasuredRun RunMeasured(const std::vector<std::string>& arguments, int input = -1) {
  const pid_t child = fork();
  if (child == 0) {
    if (input >= 0) dup2(input, STDIN_FILENO);
    _exit(RunHere(arguments).status);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss / 1024};
}

// Memory follows the scene, never the input: a file far larger than its
// chunks, or a pipe that never ends, is read only as far as the chunks go.
TEST(CobtoolInput, AHugeTailOrAnEndlessPipeTakesNoMoreMemory) {
  constexpr long kMostMiB = 256;
  ScratchFolder folder;
  const std::string cube = ReadBytes(COB_FIXTURES_DIR "/demo_cube.cob");
  const std::string huge = folder.Write("huge.cob", cube);
  ASSERT_EQ(truncate(huge.c_str(), off_t{1} << 30), 0);  // a sparse gigabyte after END
  const MeasuredRun tail = RunMeasured({"info", huge});
  EXPECT_EQ(tail.status, kExitDone);
  EXPECT_LT(tail.peakMiB, kMostMiB);

  int zeros[2];
  ASSERT_EQ(pipe(zeros), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    close(zeros[0]);
    const std::string block(1 << 16, '\0');
    while (write(zeros[1], block.data(), block.size()) > 0) {
    }
    _exit(0);
  }
  close(zeros[1]);
  const MeasuredRun endless = RunMeasured({"info", "/dev/stdin"}, zeros[0]);
  close(zeros[0]);
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(endless.status, kExitFileError);  // the header test fails
  EXPECT_LT(endless.peakMiB, kMostMiB);
}

#endif

}  // namespace
