// A standard output that does not take the run's output turns a done run
// into a failed one, whatever the command.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/output/standard_streams.h"

namespace {

// COB_FIXTURES_DIR is a string literal that the build defines, joined here to the file name by
// literal concatenation.
constexpr char kCube[] = COB_FIXTURES_DIR "/demo_cube.cob";
// Just the start of the message. The reason that follows depends on how the write failed, so the
// in-process test compares this prefix and the full-device test adds the exact reason.
constexpr char kFailed[] = "cobtool: standard output could not be written";

// Each command here succeeds and has something for standard output, so a stream that refuses bytes
// must show up in its status. The tests run the list more than once, so a command added here must
// give the same output when repeated.
const std::vector<std::vector<std::string>> kCommands = {
    {"dump", kCube},
    {"dump", "--json", kCube},
    {"info", kCube},
    {"info", "--json", kCube},
    {"convert", kCube, "-"},
    {"settings"},
    {"--help"},
};

// Runs the command in process and hands its output to out.
struct Delivered {
  // The status after delivery, which may differ from the status the command itself returned.
  int status;
  // What delivery itself added to the error stream, without the command's own messages.
  std::string err;
};
// Runs and delivers in two steps, as the program would, with a temporary file for the error
// stream. The command's own status goes to ran before delivery starts, so a test can tell a failed
// command from a failed delivery.
Delivered Deliver(const std::vector<std::string>& arguments, std::FILE* out, int* ran) {
  CobtoolOutput output;
  *ran = RunCobtool(arguments, ExecutablePath(""), &output);
  std::FILE* err = std::tmpfile();
  const int status = DeliverOutput(output, *ran, out, err);
  // The file was just written to, and the C library requires a repositioning before the same
  // stream may be read.
  std::rewind(err);
  std::string text;
  // c stays an int until it has been compared, since as a char the byte 0xFF could be mistaken for
  // EOF.
  for (int c = std::fgetc(err); c != EOF; c = std::fgetc(err)) text.push_back(static_cast<char>(c));
  std::fclose(err);
  // The command's own messages come first in the stream, so skipping their length leaves what
  // delivery added. If fewer characters had arrived, substr would throw.
  return {status, text.substr(output.err.size())};
}

class CobtoolStandardOutput : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  // Built from folder_, so it must stay declared after it; destruction runs in reverse, and the
  // folder outlives this member.
  ScopedSettingsFile settings_{folder_.File("settings.ini")};
};

TEST_F(CobtoolStandardOutput, AStreamThatTakesNothingFailsEveryCommand) {
  const std::string path = folder_.Write("read_only", "");
  for (const std::vector<std::string>& arguments : kCommands) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    // A stream opened for reading refuses writes, which gives a failing output on any platform.
    // Mode "rb" creates nothing, so the file has to exist beforehand.
    std::FILE* out = std::fopen(path.c_str(), "rb");
    int ran = -1;
    const Delivered delivered = Deliver(arguments, out, &ran);
    std::fclose(out);
    // The command itself was done, so the failing status below can come from delivery alone.
    EXPECT_EQ(ran, kExitDone);
    EXPECT_EQ(delivered.status, kExitFileError);
    EXPECT_EQ(delivered.err.rfind(kFailed, 0), 0u) << delivered.err;
  }
}

TEST_F(CobtoolStandardOutput, AStreamThatTakesAllKeepsTheStatus) {
  const std::string path = folder_.File("taken");
  for (const std::vector<std::string>& arguments : kCommands) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    // Mode "wb" empties the file for each command, and keeps newlines untranslated for the byte
    // comparison below.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    int ran = -1;
    const Delivered delivered = Deliver(arguments, out, &ran);
    // Closing flushes the stream, so it must come before the file is read back.
    std::fclose(out);
    EXPECT_EQ(delivered.status, kExitDone);
    EXPECT_EQ(delivered.err, "");
    EXPECT_EQ(ReadBytes(path), RunHere(arguments).out);
  }
}

TEST_F(CobtoolStandardOutput, AFailedRunKeepsItsStatus) {
  const std::string path = folder_.Write("read_only", "");
  std::FILE* out = std::fopen(path.c_str(), "rb");
  CobtoolOutput output;
  // Some text is needed here, or there would be no write to fail and the two statuses would not
  // compete.
  output.out = "text";
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(DeliverOutput(output, kExitUsage, out, err), kExitUsage);
  std::fclose(err);
  std::fclose(out);
}

#if !defined(_WIN32)
// The cobtool program itself, its standard output on /dev/full: the bytes
// fit the stream's buffer, and only the flush finds the device full.
TEST_F(CobtoolStandardOutput, TheProgramFailsOnAFullDevice) {
  const std::string program =
      (std::filesystem::path(ExecutablePath("")).parent_path() / "cobtool").string();
  const std::string errPath = folder_.File("err");
  for (const std::vector<std::string>& arguments : kCommands) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const pid_t child = fork();
    if (child == 0) {
      dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
      dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
      // execv wants pointers to non-const char. They point into program and arguments, which live
      // until the process image is replaced.
      std::vector<char*> argv = {const_cast<char*>(program.c_str())};
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // Reached only when execv fails. Unlike exit, _exit does not flush the stdio buffers copied
      // from the parent or run its exit handlers.
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WEXITSTATUS means something only for a child that exited normally, so a signal has to end
    // the test first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitFileError);
    EXPECT_EQ(ReadBytes(errPath), std::string(kFailed) + ": No space left on device\n");
  }
}
#endif

}  // namespace
