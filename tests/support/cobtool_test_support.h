// Shared by the cobtool tests: a scratch folder, files in it, and cobtool
// runs with the plug-in of this build.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/files/executable_path.h"

// A fresh folder for one test, removed with everything in it afterwards. Its
// name is the test's and a random number, so that runs of the suite side by
// side (in two checkouts) do not share it.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            (std::string("cobtool_") + test->test_suite_name() + "_" + test->name() + "_" +
             std::to_string(std::random_device{}()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    WriteAt(File(name), bytes);
    return File(name);
  }
  static void WriteAt(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The names of the files in the folder.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

struct CobtoolRun {
  int status;
  std::string out;
  std::string err;
};

// cobtool run as if it were this test program: the build puts the plug-in
// module beside both.
inline CobtoolRun RunHere(const std::vector<std::string>& arguments) {
  CobtoolOutput output;
  const int status = RunCobtool(arguments, ExecutablePath(""), &output);
  return {status, output.out, output.err};
}

// Sets (or, with an empty value, removes) an environment variable.
inline void SetEnvironment(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  if (value.empty()) {
    unsetenv(name);
  } else {
    setenv(name, value.c_str(), 1);
  }
#endif
}

// cobtool's runs keep their settings in path while this lives.
class ScopedSettingsFile {
 public:
  explicit ScopedSettingsFile(const std::string& path) {
    const char* before = std::getenv(kVariable);
    before_ = before != nullptr ? before : "";
    SetEnvironment(kVariable, path);
  }
  ~ScopedSettingsFile() { SetEnvironment(kVariable, before_); }
  ScopedSettingsFile(const ScopedSettingsFile&) = delete;
  ScopedSettingsFile& operator=(const ScopedSettingsFile&) = delete;

  static constexpr const char* kVariable = "COBTOOL_SETTINGS";

 private:
  std::string before_;
};
