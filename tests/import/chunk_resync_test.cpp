#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cob_builder.h"
#include "tests/support/import_support.h"

namespace {

// A body edited by hand without its size (as in molecule_ascii.cob): the
// reader reads the whole body, past the stated end, up to the next header.
TEST(ImportChunkResync, GoesOnAfterAShortAsciiSizeWhereTheReaderStopped) {
  CobObjectBlocks first;
  first.name = "First";
  CobObjectBlocks second;
  second.name = "Second";
  CobBody body(true);
  WriteObjectBlocks(body, first);
  const long shortSize = static_cast<long>(body.data().size()) + 1 - 6;
  CobBuilder file;
  file.ascii().group(1, 0, first).sizeField(shortSize).group(2, 0, second).end();
  auto imported = Import(file.text());
  EXPECT_TRUE(imported->messages().empty());
  ASSERT_EQ(imported->objectCount(), 2);
  EXPECT_EQ(NameOf(imported->object(1)), "Second");
}

// Without a header line where the reader stopped, the size field decides.
TEST(ImportChunkResync, KeepsToTheSizeFieldOtherwise) {
  for (bool ascii : {true, false}) {
    CobBuilder file;
    if (ascii) file.ascii();
    file.chunk("Grou", 0, 1, 1, 0, [](CobBody& b) {
      WriteObjectBlocks(b, CobObjectBlocks{});
      b.line("a line the reader does not read");
    });
    file.sizeField(30).group(2, 0, CobObjectBlocks{}).end();
    auto imported = Import(file.text());
    EXPECT_EQ(imported->messages(), std::vector<std::string>{"File read error."}) << ascii;
  }
}

}  // namespace
