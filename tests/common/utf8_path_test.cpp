#include "common/utf8_path.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct NameCase {
  const char* label;
  std::string_view utf8;
  std::wstring_view wide;  // the name Windows is given
};

const NameCase kNames[] = {
    {"ascii", "maps/dwarf.cob", L"maps/dwarf.cob"},
    {"accented", "donn\xC3\xA9\x65s/caf\xC3\xA9.cob", L"donn\u00E9es/caf\u00E9.cob"},
    {"cyrillic", "\xD0\xBC\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C.cob",
     L"\u043C\u043E\u0434\u0435\u043B\u044C.cob"},
    {"chinese", "\xE6\xA8\xA1\xE5\x9E\x8B.cob", L"\u6A21\u578B.cob"},
};

class PathOfUtf8Test : public testing::TestWithParam<NameCase> {};

TEST_P(PathOfUtf8Test, NamesTheFileTheTextNames) {
  const NameCase& name = GetParam();
#if defined(_WIN32)
  EXPECT_EQ(PathOfUtf8(name.utf8).native(), name.wide);
#else
  EXPECT_EQ(PathOfUtf8(name.utf8).native(), name.utf8);
#endif
}

TEST_P(PathOfUtf8Test, GivesBackTheUtf8ItWasMadeOf) {
  const NameCase& name = GetParam();
  const std::u8string back = PathOfUtf8(name.utf8).u8string();
  EXPECT_EQ(std::string(back.begin(), back.end()), name.utf8);
}

INSTANTIATE_TEST_SUITE_P(Names, PathOfUtf8Test, testing::ValuesIn(kNames),
                         [](const auto& name) { return std::string(name.param.label); });

// An older Windows hands arguments over in its own code page (here
// Windows-1252's é): such a name is read as a plain char text is.
TEST(PathOfUtf8, TakesOtherBytesAsAPlainText) {
  const std::string name = "caf\xE9.cob";
  EXPECT_EQ(PathOfUtf8(name), std::filesystem::path(name));
}

}  // namespace
