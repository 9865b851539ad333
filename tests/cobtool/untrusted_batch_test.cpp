// Batches over files cobtool cannot trust: a walked file turned into a FIFO,
// threads that cannot start, an import that runs out of memory, names that
// would drive the terminal, and each file's lines handed over as it is done.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <atomic>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/cobtool_test_support.h"
#include "refhost/memory_stream.h"
#include "tools/cobtool/commands/batch_threads.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/files/input_file.h"
#include "tools/cobtool/files/inputs.h"
#include "tools/cobtool/hosting/plugin_host.h"
#include "tools/cobtool/hosting/scene_import.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

namespace fs = std::filesystem;

std::string Cube() { return ReadBytes(COB_FIXTURES_DIR "/demo_cube.cob"); }

#if !defined(_WIN32)
// The walk took the file as regular; by its turn a FIFO stands there, and
// no writer will ever come.
TEST(CobtoolWalkedInput, AFifoInAWalkedFilesPlaceIsRefusedAtOnce) {
  ScratchFolder folder;
  const std::string fifo = folder.File("turned.cob");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string errors;
  EXPECT_FALSE(OpenInputFile(fifo, &errors, InputKind::kWalked));
  EXPECT_EQ(errors, "cobtool: " + fifo + ": is not a regular file\n");

  const std::string cube = folder.Write("cube.cob", Cube());
  errors.clear();
  InputStream stream = OpenInputFile(cube, &errors, InputKind::kWalked);
  ASSERT_TRUE(stream) << errors;
  std::string read(Cube().size(), '\0');
  EXPECT_EQ(stream->Read(read.data(), static_cast<int32_t>(read.size())),
            static_cast<int32_t>(read.size()));
  EXPECT_EQ(read, Cube());
}

TEST(CobtoolWalkedInput, TheWalkTakesRegularFilesAndMarksThemWalked) {
  ScratchFolder folder;
  const std::string root = folder.File("models");
  fs::create_directories(root);
  const std::string cube = (fs::path(root) / "a.cob").string();
  ScratchFolder::WriteAt(cube, Cube());
  ASSERT_EQ(mkfifo((fs::path(root) / "b.cob").c_str(), 0600), 0);
  const std::string named = folder.Write("named.cob", Cube());
  Inputs inputs;
  std::string errors;
  ASSERT_EQ(CollectInputs({root, named}, FolderTaking::kWithSubfolders, kConvertInputExtensions,
                          &inputs, &errors),
            0u)
      << errors;
  ASSERT_EQ(inputs.files.size(), 2u);
  EXPECT_EQ(inputs.files[0].path, cube);
  EXPECT_EQ(inputs.files[0].kind, InputKind::kWalked);
  EXPECT_EQ(inputs.files[1].path, named);
  EXPECT_EQ(inputs.files[1].kind, InputKind::kNamed);
}
#endif

// Each start that fails leaves its share of the work to the threads that
// did start, down to the calling thread alone.
TEST(CobtoolBatchThreads, AThreadThatCannotStartLeavesItsShareToTheOthers) {
  for (const size_t startable : {size_t{0}, size_t{1}, size_t{3}}) {
    SCOPED_TRACE(startable);
    size_t started = 0;
    const ThreadStart start = [&](const std::function<void()>& work) {
      if (started == startable) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      ++started;
      return std::thread(work);
    };
    constexpr size_t kItems = 100;
    std::atomic<size_t> next = 0, done = 0;
    const auto work = [&] {
      while (next++ < kItems) ++done;
    };
    EXPECT_EQ(RunOnThreads(8, work, start), startable + 1);
    EXPECT_EQ(done, kItems);
  }
  EXPECT_EQ(BatchThreadCount(8, 3), 3u);
  EXPECT_EQ(BatchThreadCount(2, 0), 1u);
  EXPECT_GE(BatchThreadCount(0, 5), 1u);
}

// The host's exception must pass through the plug-in's frames to its
// boundary: the Windows DLL unwinds with a runtime of its own, so there the
// case cannot be made this way.
#if !defined(_WIN32)
// A stream whose reads past the header run out of memory, as a host's
// would whose file needs more than there is.
class MemoryFailingStream : public MemoryStream {
 public:
  explicit MemoryFailingStream(const std::string& bytes) : MemoryStream(bytes) {}
  int32_t Read(void* buffer, int32_t count) override {
    FailPastHeader();
    return MemoryStream::Read(buffer, count);
  }
  int ReadLine(char* buffer, int32_t capacity) override {
    FailPastHeader();
    return MemoryStream::ReadLine(buffer, capacity);
  }

 private:
  static constexpr int64_t kHeaderSize = 32;
  void FailPastHeader() const {
    if (Tell() >= kHeaderSize) throw std::bad_alloc();
  }
};

TEST(CobtoolImportMemory, AnImportOutOfMemoryIsNotCalledAFileOfAnotherKind) {
  std::string errors;
  std::unique_ptr<PluginHost> host =
      PluginHost::Start(PluginPathBeside(ExecutablePath("")), &errors);
  ASSERT_NE(host, nullptr) << errors;
  struct Case {
    std::string bytes;
    bool failing, headerFailed, outOfMemory;
  } cases[] = {
      {Cube(), true, false, true},
      {Cube(), false, false, false},
      {"not a model at all, nor anything like one\n", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20) + (c.failing ? " failing" : ""));
    MemoryFailingStream failing(c.bytes);
    MemoryStream plain(c.bytes);
    SceneImport import;
    ImportStream(*host, c.failing ? static_cast<HostStream&>(failing) : plain, &import);
    EXPECT_EQ(import.HeaderFailed(), c.headerFailed);
    EXPECT_EQ(import.RanOutOfMemory(), c.outOfMemory);
  }
}

#endif

TEST(CobtoolNames, ControlCharactersAndBytesOfNoUtf8AreEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain/name.cob", "plain/name.cob"},
      {"C:\\maps\\a.cob", "C:\\maps\\a.cob"},
      {"caf\xc3\xa9.cob", "caf\xc3\xa9.cob"},
      {"red\x1b[31m\n.cob", "red\\x1b[31m\\x0a.cob"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\xc2\\x9b2J"},
      {"bad\xff\xc3", "bad\\xff\\xc3"},
      {"del\x7f", "del\\x7f"},
      {"over\xed\xa0\x80", "over\\xed\\xa0\\x80"},
  };
  for (const auto& [name, shown] : cases) {
    SCOPED_TRACE(shown);
    EXPECT_EQ(EscapedName(name), shown);
  }
}

// Windows' file names hold no control characters.
#if !defined(_WIN32)
TEST(CobtoolNames, InputNamesReachTheTerminalEscaped) {
  ScratchFolder folder;
  const std::string cube = folder.Write("red\x1b[31m.cob", Cube());
  const std::string missing = folder.File("title\x1b]0;x\x07.cob");
  const CobtoolRun info = RunHere({"info", cube, missing});
  EXPECT_EQ(info.status, kExitFileError);
  EXPECT_EQ(info.out.find('\x1b'), std::string::npos) << info.out;
  EXPECT_EQ(info.err.find('\x1b'), std::string::npos) << info.err;
  EXPECT_NE(info.out.find(EscapedName(cube) + ": ascii object"), std::string::npos) << info.out;
  EXPECT_EQ(info.err.rfind("cobtool: " + EscapedName(missing) + ": cannot open", 0), 0u)
      << info.err;
  const CobtoolRun convert =
      RunHere({"convert", cube, missing, "--to", "cob", "--out-dir", folder.File("out")});
  EXPECT_EQ(convert.err.find('\x1b'), std::string::npos) << convert.err;
  EXPECT_EQ(convert.out.find('\x1b'), std::string::npos) << convert.out;
}

// Folders, the settings file and a stopped import name them escaped too.
TEST(CobtoolNames, FolderSettingsAndStoppedImportLinesNameThemEscaped) {
  ScratchFolder folder;
  const std::string cube = folder.Write("cube.cob", Cube());
  const std::string truncated = folder.Write("cut\x1b[2J.cob", Cube().substr(0, 200));
  const std::string walled = folder.File("walled\x1b[31m");
  fs::create_directory(walled);
  const std::string settings = folder.Write("set\x1b[5m.ini", "no line of settings\n");
  const struct {
    const char* what;
    std::vector<std::string> arguments;
  } cases[] = {
      {"no such output folder", {"convert", cube, folder.File("gone\x1b[31m/out.cob")}},
      {"a folder without -r", {"info", walled}},
      {"a stopped import", {"info", truncated}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CobtoolRun run = RunHere(c.arguments);
    EXPECT_NE(run.err, "");
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  }
  const ScopedSettingsFile kept(settings);
  const CobtoolRun passedOver = RunHere({"info", cube});
  EXPECT_NE(passedOver.err.find(EscapedName(settings) + ": line 1"), std::string::npos)
      << passedOver.err;
  EXPECT_EQ(passedOver.err.find('\x1b'), std::string::npos) << passedOver.err;
}
#endif

// Handed over file by file, as each is done: only the summary stays for
// the end.
TEST(CobtoolBatchOutput, EachFilesLinesAreHandedOverAsItIsDone) {
  ScratchFolder folder;
  const std::string cube = folder.Write("cube.cob", Cube());
  const std::string cut = folder.Write("cut.cob", Cube().substr(0, 500));
  const std::string scene =
      folder.Write("scene.scn", ReadBytes(COB_FIXTURES_DIR "/lights_cameras.scn"));
  const std::string dir = folder.File("out");
  CobtoolOutput output;
  std::vector<std::pair<std::string, std::string>> handed;
  output.fileDone = [&](const std::string& out, const std::string& err) {
    handed.emplace_back(out, err);
  };
  const int status =
      RunCobtool({"convert", cube, cut, scene, "--to", "cob", "--out-dir", dir, "--jobs", "2"},
                 ExecutablePath(""), &output);
  EXPECT_EQ(status, kExitFileError);
  EXPECT_EQ(output.out, "converted 2 of 3 files into " + dir +
                            ": 2 written, 1 failed, 0 skipped (not .cob, .scn, .gltf or .glb)\n");
  EXPECT_EQ(output.err, "");
  ASSERT_EQ(handed.size(), 3u);
  size_t written = 0, failed = 0;
  for (const auto& [out, err] : handed) {
    if (out.rfind("wrote " + dir, 0) == 0) ++written;
    if (err.find(cut + ": the import stopped early") != std::string::npos) ++failed;
  }
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(failed, 1u);
}

}  // namespace
