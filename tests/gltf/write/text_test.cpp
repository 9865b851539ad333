#include <gtest/gtest.h>

#include "gltf/write/text.h"

namespace {

TEST(GltfText, NamesBecomeUtf8AndFileNamesUris) {
  struct Case {
    const char* text;
    std::string utf8, fromSystem, fileName, uri;
  } cases[] = {
      {"Cube", "Cube", "Cube", "Cube", "Cube"},
      {"C:\\maps\\Caf\xe9 \x80.bmp", "C:\\maps\\Caf\xc3\xa9 \xe2\x82\xac.bmp",
       "C:\\maps\\Caf\xc3\xa9 \xe2\x82\xac.bmp", "Caf\xe9 \x80.bmp", "Caf%C3%A9%20%E2%82%AC.bmp"},
      // Already UTF-8: kept as it is where the text is this system's own.
      {"textures/caf\xc3\xa9.png", "textures/caf\xc3\x83\xc2\xa9.png", "textures/caf\xc3\xa9.png",
       "caf\xc3\xa9.png", "caf%C3%83%C2%A9.png"},
      // An overlong form and a lone continuation byte are not UTF-8.
      {"a\xc0\xaf\x81", "a\xc3\x80\xc2\xaf\xc2\x81", "a\xc3\x80\xc2\xaf\xc2\x81", "a\xc0\xaf\x81",
       "a%C3%80%C2%AF%C2%81"},
      {"dir/", "dir/", "dir/", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utf8FromWindows1252(c.text), c.utf8);
    EXPECT_EQ(Utf8Text(c.text), c.fromSystem);
    EXPECT_EQ(FileNameOfPath(c.text), c.fileName);
    EXPECT_EQ(UriOfFileName(FileNameOfPath(c.text)), c.uri);
  }
}

TEST(GltfText, PathsBecomeUrisAndNamesFoldTheirCase) {
  EXPECT_EQ(UriOfPath("../maps/Dwarf Hat#1.jpg"), "../maps/Dwarf%20Hat%231.jpg");
  EXPECT_EQ(UriOfPath("caf\xc3\xa9/x%.png"), "caf%C3%A9/x%25.png");
  // ASCII and Latin-1 letters; the multiplication sign and other bytes as they are.
  EXPECT_EQ(FoldedCase("MAPS/Caf\xc3\x89 \xc3\x97\xc3\x9e.JPG"),
            "maps/caf\xc3\xa9 \xc3\x97\xc3\xbe.jpg");
  EXPECT_EQ(FoldedCase("\xc3"), "\xc3");
}

}  // namespace
