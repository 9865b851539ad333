// The DLL's entry function and its registration records, as a host on
// Windows sees them.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/module.h"
#include "refhost/module_loader.h"
#include "tests/wine/loaded_dll.h"

namespace {

// Calls the DLL's entry function before and after a host has initialised it, then checks what it
// registered: one icon and two file types. The file type records are compared as raw bytes at
// fixed offsets, not through the descriptor's fields, so a change of layout or packing shows up.
// Pointers in a record are 32-bit words, which is why the test builds only where a pointer has 4
// bytes.
static_assert(sizeof(void*) == 4, "the records are checked as the 32-bit host sees them");

// Copies the word out, so the offset need not be aligned; offset + 4 must lie within the record.
uint32_t WordAt(const RecordBytes& record, size_t offset) {
  uint32_t word;
  std::memcpy(&word, record.data() + offset, sizeof word);
  return word;
}

std::vector<uint8_t> BytesAt(const RecordBytes& record, size_t offset, size_t count) {
  return {record.begin() + offset, record.begin() + offset + count};
}

std::vector<uint8_t> BytesOf(const HostGuid& id) {
  return {std::begin(id.bytes), std::end(id.bytes)};
}

// The record holds only the text's address, so the text must still be in memory when this is read.
const char16_t* Text16At(const RecordBytes& record, size_t offset) {
  return reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(WordAt(record, offset)));
}

const char* Text8At(const RecordBytes& record, size_t offset) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(WordAt(record, offset)));
}

TEST(DllEntry, AnswersWithoutInitialisation) {
  // Opening a DLL that is still loaded gives the same module with the state it has, and the
  // answers below are those of an entry that has met no host.
  ASSERT_EQ(GetModuleHandleA("cobfilter.dll"), nullptr) << "another test kept the DLL loaded";
  std::string error;
  void* module = moduleloader::Open(PluginDllPath(), &error);
  ASSERT_NE(module, nullptr) << error;
  auto entry = reinterpret_cast<EntryFunction>(moduleloader::FindSymbol(module, kEntryName));
  ASSERT_NE(entry, nullptr);

  EXPECT_EQ(entry(kCommandMagic, 0, 0), 134);
  // The filler shows that a refused command leaves the buffer as it was.
  char16_t buffer[64] = u"untouched";
  // No host has been kept yet to ask for the description.
  EXPECT_EQ(entry(kCommandDescription, reinterpret_cast<intptr_t>(buffer), 0), 0);
  EXPECT_EQ(std::u16string(buffer), u"untouched");
  EXPECT_EQ(entry(kCommandVersion, reinterpret_cast<intptr_t>(buffer), 0), 1);
  EXPECT_EQ(std::u16string(buffer), u"2.00");
  // The same numbers are tried again once a host is there, and the answer stays 0.
  for (intptr_t command : {0, 2, 15, 17, 31, 34}) {
    EXPECT_EQ(entry(command, 0, 0), 0) << "command " << command;
  }
  moduleloader::Close(module);
}

TEST_F(LoadedDll, AnswersEveryCommandOnceInitialised) {
  EXPECT_EQ(library->initialiseResult(), 5);
  EXPECT_EQ(library->Call(kCommandMagic), 134);
  char16_t buffer[64] = {};
  EXPECT_EQ(library->Call(kCommandVersion, reinterpret_cast<intptr_t>(buffer)), 1);
  EXPECT_EQ(std::u16string(buffer), u"2.00");
  // The command that gave 0 without a host now gives 1 and fills the buffer.
  EXPECT_EQ(library->Call(kCommandDescription, reinterpret_cast<intptr_t>(buffer)), 1);
  EXPECT_EQ(std::u16string(buffer), u"trueSpace import/export filter");
  for (intptr_t command : {0, 2, 15, 17, 31, 34}) {
    EXPECT_EQ(library->Call(command), 0) << "command " << command;
  }
}

TEST_F(LoadedDll, RegistersItsIconFromItsOwnModule) {
  ASSERT_EQ(services.icons().size(), 1u);
  EXPECT_EQ(services.icons()[0].moduleInstance, library->moduleInstance());
  EXPECT_EQ(services.icons()[0].resource, 101);
  EXPECT_EQ(BytesOf(services.icons()[0].iconId), BytesOf(kIconId));
}

struct ExpectedRecord {
  const char16_t* extension;
  const char16_t* description;
  uint32_t flags;
  const HostGuid* primaryId;
  const HostGuid* secondaryId;  // null: sixteen zero bytes
};

// The checks cover the 82 bytes without a gap: words at 0 to 12, the icon's id at 16, words at 32,
// 36 and 40, two ids at 44 and 60, and six zero bytes from 76 to the end.
TEST_F(LoadedDll, RegistersTheTwoFileTypesByteByByte) {
  const ExpectedRecord expected[] = {
      {u"cob", u"trueSpace Object", 0x27C01, &kPluginId, nullptr},
      {u"scn", u"trueSpace Scene", 0x25801, &kSceneTypeId, &kPluginId},
  };
  ASSERT_EQ(services.records().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const RecordBytes& record = services.records()[i];
    const ExpectedRecord& want = expected[i];
    SCOPED_TRACE(testing::Message() << "record " << i);
    EXPECT_EQ(WordAt(record, 0), 82u);
    EXPECT_EQ(WordAt(record, 4), want.flags);
    EXPECT_EQ(std::u16string(Text16At(record, 8)), want.extension);
    EXPECT_EQ(std::u16string(Text16At(record, 12)), want.description);
    EXPECT_EQ(BytesAt(record, 16, 16), BytesOf(kIconId));
    EXPECT_EQ(WordAt(record, 32), static_cast<uint32_t>(library->moduleInstance()));
    EXPECT_STREQ(Text8At(record, 36), "#signature {\"Caligari V00.01ALH\"}");
    // The callback is code of the DLL itself, the same for both types.
    MEMORY_BASIC_INFORMATION region = {};
    // For an address inside a loaded module, VirtualQuery gives the module's base as the
    // allocation base, which equals its handle; it returns 0 when it fails.
    ASSERT_NE(VirtualQuery(reinterpret_cast<void*>(static_cast<uintptr_t>(WordAt(record, 40))),
                           &region, sizeof region),
              0u);
    EXPECT_EQ(region.AllocationBase, static_cast<void*>(module()));
    // Record 0 is compared with itself here; the check tells something for record 1.
    EXPECT_EQ(WordAt(record, 40), WordAt(services.records()[0], 40));
    EXPECT_EQ(BytesAt(record, 44, 16), BytesOf(*want.primaryId));
    EXPECT_EQ(BytesAt(record, 60, 16),
              want.secondaryId ? BytesOf(*want.secondaryId) : std::vector<uint8_t>(16, 0));
    EXPECT_EQ(BytesAt(record, 76, 6), std::vector<uint8_t>(6, 0));
  }
}

}  // namespace
