// What cobtool reads: files and pipes, never a device.
#include <gtest/gtest.h>

#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>

#include <thread>
#endif

#include "cobtool_test_support.h"
#include "tools/cobtool/command_line.h"

namespace {

#if !defined(_WIN32)

TEST(CobtoolInput, RefusesADeviceAndReadsAPipe) {
  // /dev/zero never reaches an end, so the refusal has to come before an attempt to read it whole.
  const CobtoolRun device = RunHere({"info", "/dev/zero"});
  EXPECT_EQ(device.status, kExitFileError);
  EXPECT_EQ(device.err, "cobtool: /dev/zero: is a device, not a file\n");

  ScratchFolder folder;
  const std::string cube = ReadBytes(COB_FIXTURES_DIR "/demo_cube.cob");
  const std::string file = folder.Write("cube.cob", cube);
  const std::string pipe = folder.File("pipe.cob");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader opens it, so the writer needs its own thread
  // while RunHere reads on this one.
  std::thread writer([&] { ScratchFolder::WriteAt(pipe, cube); });
  const CobtoolRun fromPipe = RunHere({"info", "--json", pipe});
  writer.join();
  const CobtoolRun fromFile = RunHere({"info", "--json", file});
  EXPECT_EQ(fromPipe.status, kExitDone) << fromPipe.err;
  // The two reports should differ just in the path they name, so its first occurrence becomes "IN"
  // in both. If the path were absent, replace would throw.
  const auto withoutName = [](std::string text, const std::string& name) {
    return text.replace(text.find(name), name.size(), "IN");
  };
  EXPECT_EQ(withoutName(fromPipe.out, pipe), withoutName(fromFile.out, file));
}

#endif

}  // namespace
