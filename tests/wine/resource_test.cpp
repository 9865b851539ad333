// The string table in the DLL's resource section: where a Windows host
// looks for it, in the one language, and the very bytes of strings.lng.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine/loaded_dll.h"

namespace {

BOOL CALLBACK KeepLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

TEST_F(LoadedDll, CarriesTheStringTableInNewZealandEnglishOnly) {
  std::vector<WORD> languages;
  EnumResourceLanguagesA(module(), "LNG", "ENG", KeepLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages, std::vector<WORD>{0x1409});
}

TEST_F(LoadedDll, CarriesStringsLngByteForByte) {
  HRSRC found = FindResourceExA(module(), "LNG", "ENG", 0x1409);
  ASSERT_NE(found, nullptr);
  HGLOBAL loaded = LoadResource(module(), found);
  ASSERT_NE(loaded, nullptr);
  const std::string table(static_cast<const char*>(LockResource(loaded)),
                          SizeofResource(module(), found));
  const std::string source = ReadWholeFile(COB_STRINGS_LNG);
  ASSERT_FALSE(source.empty()) << COB_STRINGS_LNG;
  EXPECT_EQ(table, source);
}

}  // namespace
