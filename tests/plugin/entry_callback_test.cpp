// The file-type callback as the host calls it after initialisation.
#include <gtest/gtest.h>

#include <string>

#include "base/module.h"
#include "plugin/entry.h"
#include "plugin/file_types.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_scene.h"
#include "refhost/ref_services.h"
#include "tests/support/cob_builder.h"

namespace {

// Starts each test from an initialised library. The module state is global and holds a pointer to
// services_, so TearDown clears it before that member is destroyed; otherwise the next test would
// begin with a dangling pointer.
class FileTypeCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Module() = ModuleState{};
    ASSERT_EQ(Q7DLLFunc(kCommandInitialise, reinterpret_cast<intptr_t>(&services_), 1), 5);
  }
  void TearDown() override { Module() = ModuleState{}; }

  intptr_t Run(MemoryStream& stream, intptr_t operation) {
    return FileTypeCallback(&stream, &scene_, nullptr, operation);
  }

  RefServices services_;
  RefScene scene_;
};

}  // namespace

TEST_F(FileTypeCallbackTest, ImportRefusesABadHeaderWithTheSceneUntouched) {
  // The signature begins with a capital C, so changing only the case of its first byte is enough
  // for the header to be refused.
  MemoryStream stream(CobBuilder().end().headerByte(0, 'c').text());
  EXPECT_EQ(Run(stream, kOperationImport), 0);
  EXPECT_EQ(scene_.documentName(), "");
  EXPECT_EQ(scene_.documentForm(), 0);
  ASSERT_EQ(services_.messages().size(), 2u);
  EXPECT_EQ(services_.messages()[0].text, "Caligari header NOT found!");
  EXPECT_EQ(services_.messages()[1].text, "Caligari header corrupted!");
}

// Once the header is accepted the answer is 1, even if a later chunk cannot be read. The damage is
// only reported as a message, and the document keeps its name and form.
TEST_F(FileTypeCallbackTest, ImportOfADamagedFileStillSucceeds) {
  CobBuilder file;
  file.ascii().lineChunk("Unit", 0, 1, 4, 3, {"Units 1"}).end();
  // Cuts the file 20 bytes into its only chunk, leaving the header whole.
  MemoryStream stream(file.text().substr(0, file.chunkOffset(0) + 20));
  EXPECT_EQ(Run(stream, kOperationImport), 1);
  EXPECT_EQ(scene_.documentName(), "Caligari Object");
  EXPECT_EQ(scene_.documentForm(), 1);
  ASSERT_EQ(services_.messages().size(), 1u);
  EXPECT_EQ(services_.messages()[0].text, "File read error.");
}

TEST_F(FileTypeCallbackTest, OtherOperationsTouchNeitherStreamNorScene) {
  const std::string file = CobBuilder().end().text();
  for (intptr_t operation : {0, 3, 4, 6, 7, 8, 10, 11, -1}) {
    MemoryStream stream(file);
    EXPECT_EQ(Run(stream, operation), 0) << operation;
    // A position of 0 shows that nothing was read, and the equal text below that nothing was
    // written.
    EXPECT_EQ(stream.Tell(), 0) << operation;
    EXPECT_EQ(stream.text(), file) << operation;
  }
  EXPECT_EQ(scene_.documentName(), "");
  EXPECT_EQ(scene_.Objects()->Count(), 0);
  EXPECT_TRUE(services_.messages().empty());
}

// Import and export need a stream even when the scene is given. The page operations are called
// with neither. All four must answer 0 before using the missing pointers.
TEST_F(FileTypeCallbackTest, OperationsWithoutTheirArgumentsAnswerZero) {
  for (intptr_t operation : {kOperationImport, kOperationExport}) {
    EXPECT_EQ(FileTypeCallback(nullptr, &scene_, nullptr, operation), 0);
  }
  for (intptr_t operation : {kOperationExportPage, kOperationImportPage}) {
    EXPECT_EQ(FileTypeCallback(nullptr, nullptr, nullptr, operation), 0);
  }
  EXPECT_EQ(scene_.documentName(), "");
}
