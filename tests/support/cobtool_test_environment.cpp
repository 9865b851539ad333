// No cobtool run of the tests reads or writes the settings of the person
// running them: unless a test chooses its own, the settings file is one
// that does not exist.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cobtool_test_support.h"

namespace {

class NoPersonalSettings : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::filesystem::path absent =
        std::filesystem::temp_directory_path() / "cobtool_tests_no_such_folder" / "settings.ini";
    SetEnvironment(ScopedSettingsFile::kVariable, absent.string());
  }
};

const ::testing::Environment* const kNoPersonalSettings =
    ::testing::AddGlobalTestEnvironment(new NoPersonalSettings);

}  // namespace
