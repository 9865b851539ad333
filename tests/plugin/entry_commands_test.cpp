// The entry function and the registration records, called on the linked
// objects with the reference host's services.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/module.h"
#include "plugin/entry.h"
#include "plugin/file_types.h"
#include "refhost/ref_services.h"
#include "tests/support/linked_strings.h"

namespace {

// SetUp attaches the string table under this number and Initialise passes the same one; the tests
// then look for it in the icon and file type records.
constexpr intptr_t kModuleInstance = 0x4000;

// Answers true for a count of 0, as no byte then differs from zero.
bool AllZero(const void* bytes, size_t count) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) {
    if (at[i] != 0) return false;
  }
  return true;
}

bool SameGuid(const HostGuid& a, const HostGuid& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

class EntryCommands : public ::testing::Test {
 protected:
  // Every test starts with a library the host has not initialised yet.
  void SetUp() override {
    Module() = ModuleState{};
    services_.AttachModule(kModuleInstance, LinkedStringTable());
  }
  // The global state still points at services_ here, so it is cleared before the member is
  // destroyed.
  void TearDown() override { Module() = ModuleState{}; }

  // Hands the command's answer back instead of checking it, and is not called from SetUp, so a
  // test can look at the library both before and after initialisation.
  intptr_t Initialise() {
    return Q7DLLFunc(kCommandInitialise, reinterpret_cast<intptr_t>(&services_),
                     kModuleInstance);
  }

  RefServices services_;
};

}  // namespace

TEST_F(EntryCommands, UnknownCommandsAnswerZeroAndChangeNothing) {
  for (intptr_t command : {0, 2, 15, 17, 31, 34, 1000, -1}) {
    EXPECT_EQ(Q7DLLFunc(command, 0, 0), 0) << command;
  }
  // The unknown commands came before any initialisation, so a pointer here would mean that one of
  // them had stored something.
  EXPECT_EQ(Module().services, nullptr);
  ASSERT_EQ(Initialise(), 5);
  for (intptr_t command : {0, 2, 34}) {
    EXPECT_EQ(Q7DLLFunc(command, 0, 0), 0) << command;
  }
  // Initialisation registers two file types; a higher number would mean that an unknown command
  // had registered them again.
  EXPECT_EQ(services_.fileTypes().size(), 2u);
}

// This command needs no services, so a host may ask for the number before it initialises the
// library.
TEST_F(EntryCommands, AnswersTheFixedNumberBeforeAndAfterInitialisation) {
  EXPECT_EQ(Q7DLLFunc(kCommandMagic, 0, 0), 134);
  ASSERT_EQ(Initialise(), 5);
  EXPECT_EQ(Q7DLLFunc(kCommandMagic, 0, 0), 134);
}

TEST_F(EntryCommands, CopiesTheVersionText) {
  char16_t buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), u'X');
  EXPECT_EQ(Q7DLLFunc(kCommandVersion, reinterpret_cast<intptr_t>(buffer), 0), 1);
  EXPECT_EQ(std::u16string(buffer), u"2.00");
  // "2.00" and its terminator fill elements 0 to 4. Element 5 must keep its X, which shows that
  // the copy stops at the terminator and does not fill the buffer.
  EXPECT_EQ(buffer[5], u'X');
}

// Before initialisation the command answers 0 and leaves the caller's buffer as it was; afterwards
// it answers 1 and writes the text.
TEST_F(EntryCommands, DescriptionNeedsInitialisation) {
  char16_t buffer[64] = {u'X', u'\0'};
  EXPECT_EQ(Q7DLLFunc(kCommandDescription, reinterpret_cast<intptr_t>(buffer), 0), 0);
  EXPECT_EQ(std::u16string(buffer), u"X");
  ASSERT_EQ(Initialise(), 5);
  EXPECT_EQ(Q7DLLFunc(kCommandDescription, reinterpret_cast<intptr_t>(buffer), 0), 1);
  EXPECT_EQ(std::u16string(buffer), u"trueSpace import/export filter");
}

// Initialisation stores the services, the module instance and the plugin handle in the global
// state, where later calls find them. It also registers one icon, whose id the file types refer
// to.
TEST_F(EntryCommands, InitialisationKeepsTheHostAndRegistersTheIcon) {
  ASSERT_EQ(Initialise(), 5);
  EXPECT_EQ(Module().services, &services_);
  EXPECT_EQ(Module().moduleInstance, kModuleInstance);
  EXPECT_EQ(Module().pluginHandle, services_.GetPluginHandle(kModuleInstance));
  ASSERT_EQ(services_.icons().size(), 1u);
  EXPECT_EQ(services_.icons()[0].moduleInstance, kModuleInstance);
  EXPECT_EQ(services_.icons()[0].resource, 101);
  EXPECT_TRUE(SameGuid(services_.icons()[0].iconId, kIconId));
}

TEST_F(EntryCommands, RegistersTheObjectThenTheSceneFileType) {
  ASSERT_EQ(Initialise(), 5);
  const auto& types = services_.fileTypes();
  ASSERT_EQ(types.size(), 2u);

  struct Expected {
    std::u16string extension;
    std::u16string description;
    uint32_t flags;
    const HostGuid* primaryId;
    const HostGuid* secondaryId;  // null: sixteen zero bytes
  };
  // The two records are linked by id: the object type's primary id is the scene type's secondary
  // id. The order matters as well, since the records are compared by index.
  const Expected expected[] = {
      {u"cob", u"trueSpace Object", 0x27C01, &kPluginId, nullptr},
      {u"scn", u"trueSpace Scene", 0x25801, &kSceneTypeId, &kPluginId},
  };
  for (size_t i = 0; i < 2; ++i) {
    const FileTypeDescriptor& d = types[i].descriptor;
    const Expected& e = expected[i];
    EXPECT_EQ(d.size, sizeof(FileTypeDescriptor)) << i;
    EXPECT_EQ(d.flags, e.flags) << i;
    EXPECT_EQ(types[i].extension, e.extension) << i;
    EXPECT_EQ(types[i].description, e.description) << i;
    EXPECT_TRUE(SameGuid(d.iconId, kIconId)) << i;
    EXPECT_EQ(d.module, kModuleInstance) << i;
    EXPECT_EQ(types[i].signature, "#signature {\"Caligari V00.01ALH\"}") << i;
    EXPECT_EQ(d.callback, &FileTypeCallback) << i;
    EXPECT_TRUE(SameGuid(d.primaryId, *e.primaryId)) << i;
    if (e.secondaryId != nullptr) {
      EXPECT_TRUE(SameGuid(d.secondaryId, *e.secondaryId)) << i;
    } else {
      // The object type has no second id, and the field must then be sixteen zero bytes, not left
      // unset.
      EXPECT_TRUE(AllZero(&d.secondaryId, sizeof d.secondaryId)) << i;
    }
    EXPECT_TRUE(AllZero(d.reserved, sizeof d.reserved)) << i;
  }
  // The two flag words differ in exactly the bits 0x400 and 0x2000.
  EXPECT_EQ(types[0].descriptor.flags ^ types[1].descriptor.flags, 0x2400u);
}

// Three ids make three pairs, and each pair is checked. If two were equal, the host could not tell
// the file types or the icon apart by id.
TEST_F(EntryCommands, IdentifiersAreDistinct) {
  EXPECT_FALSE(SameGuid(kPluginId, kSceneTypeId));
  EXPECT_FALSE(SameGuid(kPluginId, kIconId));
  EXPECT_FALSE(SameGuid(kSceneTypeId, kIconId));
}

// With no services stored the callback must answer 0 and not follow the null pointer. The stream
// and scene are null here too.
TEST_F(EntryCommands, CallbackAnswersZeroWithoutInitialisation) {
  EXPECT_EQ(FileTypeCallback(nullptr, nullptr, nullptr, kOperationImport), 0);
}

#if INTPTR_MAX == INT32_MAX
// On the 32-bit target the host reads the record by offset.
TEST_F(EntryCommands, RegistrationRecordsHaveThe82ByteLayout) {
  ASSERT_EQ(Initialise(), 5);
  const auto& types = services_.fileTypes();
  ASSERT_EQ(types.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // The fields fill 76 bytes and six reserved bytes bring the record to 82. That is not a
    // multiple of 4, so the structure must be packed: with ordinary alignment its size would be
    // rounded up to 84 and the first word would no longer be 82.
    uint8_t bytes[82];
    std::memcpy(bytes, &types[i].descriptor, sizeof bytes);
    // Copies the four bytes out instead of casting the pointer, which avoids any alignment or
    // aliasing trouble with the byte array.
    auto word = [&bytes](size_t offset) {
      uint32_t value;
      std::memcpy(&value, bytes + offset, 4);
      return value;
    };
    const FileTypeDescriptor& d = types[i].descriptor;
    EXPECT_EQ(word(0), 82u) << i;
    EXPECT_EQ(word(4), i == 0 ? 0x27C01u : 0x25801u) << i;
    EXPECT_EQ(word(8), reinterpret_cast<uintptr_t>(d.extension)) << i;
    EXPECT_EQ(word(12), reinterpret_cast<uintptr_t>(d.description)) << i;
    EXPECT_EQ(std::memcmp(bytes + 16, kIconId.bytes, 16), 0) << i;
    EXPECT_EQ(word(32), static_cast<uint32_t>(kModuleInstance)) << i;
    EXPECT_EQ(word(36), reinterpret_cast<uintptr_t>(d.signature)) << i;
    EXPECT_EQ(word(40), reinterpret_cast<uintptr_t>(&FileTypeCallback)) << i;
    // The ids follow the callback: the primary one takes bytes 44 to 59 and the secondary one
    // bytes 60 to 75, which are zero for the object type.
    const HostGuid& primary = i == 0 ? kPluginId : kSceneTypeId;
    EXPECT_EQ(std::memcmp(bytes + 44, primary.bytes, 16), 0) << i;
    if (i == 0) {
      EXPECT_TRUE(AllZero(bytes + 60, 16));
    } else {
      EXPECT_EQ(std::memcmp(bytes + 60, kPluginId.bytes, 16), 0);
    }
    EXPECT_TRUE(AllZero(bytes + 76, 6)) << i;
  }
}
#endif
