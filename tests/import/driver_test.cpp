// The import driver: the chunk loop, the document it names, its one error
// message, and the finishing passes that need the whole file.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/module.h"
#include "import/reader.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_scene.h"
#include "refhost/ref_services.h"
#include "tests/support/cob_builder.h"

namespace {

// Runs CobReader over files built in memory and checks what a whole read leaves behind: the
// result, the messages, the document name and the finished scene. CobBuilder writes the file, and
// ReadInto tests its header and then runs the chunk loop into a RefScene that the test inspects
// afterwards. The tests of the finishing passes put objects, materials or a controller into the
// scene by hand and then read kEmptyFile, so that what changes is the work of those passes. The
// last test checks parent linking on random scenes against a plain one-by-one version kept here.
constexpr char kFileReadError[] = "File read error.";
// Differs from the 1 that the tests expect of ReadFile, so a refused header shows up as a wrong
// result.
constexpr int kHeaderRefused = -1;

// Header test, then the chunk loop: the driver's result, or kHeaderRefused.
int ReadInto(RefServices& services, RefScene& scene, const std::string& file) {
  // The stream and the reader end with this call; the scene and services belong to the caller, who
  // looks at them afterwards.
  MemoryStream stream(file);
  CobReader reader(services, stream, scene);
  // The header test comes first because the chunk loop goes on from the same stream.
  if (!reader.CheckHeader()) return kHeaderRefused;
  return reader.ReadFile();
}

std::vector<std::string> Messages(const RefServices& services) {
  std::vector<std::string> texts;
  for (const ReportedMessage& m : services.messages()) {
    // An EXPECT may stand here, but an ASSERT could not, since it returns without a value from a
    // function that must give one.
    EXPECT_EQ(m.severity, 1) << m.text;
    texts.push_back(m.text);
  }
  return texts;
}

// A small file: two chunks no reader takes, then END.
CobBuilder TwoChunksAndEnd(bool ascii) {
  // Chunks count from 0: Unit is 0, Xyzw is 1 and END is 2. The cut cases use these numbers with
  // chunkOffset and chunkEnd, so a chunk added here would move their cuts.
  CobBuilder file;
  if (ascii) file.ascii();
  file.lineChunk("Unit", 0, 1, 4, 3, {"Units 1"})
      .rawChunk("Xyzw", 0, 1, 5, 0, "some body bytes\n")
      .end();
  return file;
}

// The object of kind with id, carrying a record that names parentId.
HostObject* ObjectWithRecord(RefScene& scene, int32_t id, uint32_t parentId,
                             HostObjectKind kind = kKindPolyhedron) {
  // Any kind other than kKindBone gives a mesh, which is what the default kKindPolyhedron relies
  // on.
  HostObject* object = kind == kKindBone ? scene.CreateBone() : scene.CreateMesh();
  object->SetId(id);
  // The braces initialise the fields not set here, hidden among them. Nothing in this file deletes
  // the record: the plugin slot hands it to the import, which is expected to leave the slot null.
  auto* record = new AxisRecord{};
  record->parentId = parentId;
  object->SetPluginSlot(record);
  return object;
}

// Holds a header and END in the builder's default form, the binary one. Reading it adds no
// objects, so a scene filled beforehand meets the finishing passes alone.
const std::string kEmptyFile = CobBuilder().end().text();

}  // namespace

TEST(ImportDriver, NamesTheDocumentOfAnEmptyFileAndReportsNothing) {
  for (bool ascii : {true, false}) {
    CobBuilder file;
    if (ascii) file.ascii();
    file.end();
    RefServices services;
    RefScene scene;
    EXPECT_EQ(ReadInto(services, scene, file.text()), 1) << ascii;
    EXPECT_TRUE(services.messages().empty()) << ascii;
    EXPECT_EQ(scene.documentName(), "Caligari Object") << ascii;
    // The scene gets the file's form as a number, 1 for ascii and 2 for binary.
    EXPECT_EQ(scene.documentForm(), ascii ? 1 : 2) << ascii;
    const float expectedAngles[3] = {3.7000980f, 0.36651915f, 0.0f};
    // Comparing bytes asks for the exact floats: an angle off by one rounding step fails, and so
    // would -0 in place of the last 0.
    EXPECT_EQ(std::memcmp(scene.viewAngles(), expectedAngles, sizeof expectedAngles), 0)
        << ascii;
    EXPECT_EQ(scene.Objects()->Count(), 0) << ascii;
  }
}

TEST(ImportDriver, SkipsChunksWithoutAReader) {
  for (bool ascii : {true, false}) {
    CobBuilder file;
    if (ascii) file.ascii();
    // The three chunks carry versions 0.1 and 3.7, and the last body is 300 zero bytes. It has no
    // line ends to follow even in the ascii form, so the loop must pass it by its size.
    file.lineChunk("Unit", 0, 1, 4, 3, {"Units 1"})
        .rawChunk("ShBx", 0, 1, 5, 3, "Shader class: color\n")
        .rawChunk("Xyzw", 3, 7, 6, 0, std::string(300, '\0'))
        .end();
    RefServices services;
    RefScene scene;
    EXPECT_EQ(ReadInto(services, scene, file.text()), 1) << ascii;
    EXPECT_TRUE(services.messages().empty()) << ascii;
    EXPECT_EQ(scene.Objects()->Count(), 0) << ascii;
    EXPECT_EQ(scene.Materials()->Count(), 0) << ascii;
  }
}

// Whatever ends the loop short of END, the message comes once, the document
// is named and the result is still 1.
TEST(ImportDriver, ReportsOneReadErrorWhenTheFileDoesNotEndAtEnd) {
  struct Case {
    const char* name;
    // None of the lambdas captures anything, so a plain function pointer can hold them. Calling it
    // builds the file anew for the form asked for.
    std::string (*make)(bool ascii);
  };
  const Case cases[] = {
      {"cut in the middle of a chunk body",
       [](bool ascii) {
         const CobBuilder file = TwoChunksAndEnd(ascii);
         // The Xyzw body is 16 bytes long, so 11 of them stay while its header still promises 16.
         return file.text().substr(0, file.chunkEnd(1) - 5);
       }},
      {"cut in the middle of a chunk header",
       [](bool ascii) {
         const CobBuilder file = TwoChunksAndEnd(ascii);
         // Leaves the first ten bytes of the Xyzw header after a whole Unit chunk.
         return file.text().substr(0, file.chunkOffset(1) + 10);
       }},
      {"no END chunk",
       [](bool ascii) {
         const CobBuilder file = TwoChunksAndEnd(ascii);
         // The file stops exactly between two chunks. Both are whole, yet running out of file
         // without END still counts as a read error.
         return file.text().substr(0, file.chunkOffset(2));
       }},
      {"size pointing into a body",
       [](bool ascii) {
         CobBuilder file;
         if (ascii) file.ascii();
         // sizeField changes the chunk added last. With a size of 3 the loop passes "Uni" and
         // looks for the next header in the middle of the body, where there is none.
         file.lineChunk("Unit", 0, 1, 7, 0, {"Units 1", "and more"})
             .sizeField(3)
             .end();
         return file.text();
       }},
      {"size past the end of the file",
       [](bool ascii) {
         CobBuilder file;
         if (ascii) file.ascii();
         file.lineChunk("Unit", 0, 1, 4, 3, {"Units 1"}).sizeField(100000).end();
         return file.text();
       }},
      {"negative size",
       [](bool ascii) {
         CobBuilder file;
         if (ascii) file.ascii();
         // Following a size of -20 would take the stream backwards over bytes already read, so the
         // loop has to end with the error instead.
         file.lineChunk("Unit", 0, 1, 4, 3, {"Units 1"}).sizeField(-20).end();
         return file.text();
       }},
      {"nothing after the header",
       [](bool ascii) { return CobBuilder::StandardHeader(ascii); }},
  };
  for (const Case& c : cases) {
    for (bool ascii : {true, false}) {
      RefServices services;
      RefScene scene;
      EXPECT_EQ(ReadInto(services, scene, c.make(ascii)), 1) << c.name << ascii;
      // Comparing the whole list checks the text and also that the message came once.
      EXPECT_EQ(Messages(services), std::vector<std::string>{kFileReadError})
          << c.name << " ascii " << ascii;
      EXPECT_EQ(scene.documentName(), "Caligari Object") << c.name << ascii;
    }
  }
}

TEST(ImportDriver, SceneChunkNamesTheDocument) {
  struct Case {
    const char* name;
    CobBuilder file;
    const char* document;
    bool readError;
  };
  std::vector<Case> cases;
  cases.push_back({"first", CobBuilder(), "Caligari Scene", false});
  // The chunks go into the element already in the vector. Calling back() again after each
  // push_back matters, because a reference kept from before could dangle once the vector grows.
  cases.back().file.rawChunk("Scen", 0, 1, 1, 0, "").lineChunk("Unit", 0, 1, 2, 0, {"Units 1"}).end();
  cases.push_back({"last, with a body", CobBuilder(), "Caligari Scene", false});
  cases.back().file.lineChunk("Unit", 0, 1, 2, 0, {"Units 1"})
      .lineChunk("Scen", 0, 1, 1, 0, {"whatever", "it holds"})
      .end();
  cases.push_back({"before the file breaks off", CobBuilder(), "Caligari Scene", true});
  // There is no END here, so the read error is reported, but the Scen chunk came before the break
  // and still decides the name.
  cases.back().file.rawChunk("Scen", 0, 1, 1, 0, "").lineChunk("Unit", 0, 1, 2, 0, {"Units 1"});
  cases.push_back({"after END", CobBuilder(), "Caligari Object", false});
  // The loop stops at END, so this Scen chunk is not seen and the name stays that of an object
  // file.
  cases.back().file.end().rawChunk("Scen", 0, 1, 1, 0, "");
  for (Case& c : cases) {
    for (bool ascii : {true, false}) {
      // The form can be chosen after the chunks were added, so one builder serves both rounds. The
      // second round must call binary() because the first left it in the ascii form.
      if (ascii) {
        c.file.ascii();
      } else {
        c.file.binary();
      }
      RefServices services;
      RefScene scene;
      EXPECT_EQ(ReadInto(services, scene, c.file.text()), 1) << c.name << ascii;
      EXPECT_EQ(scene.documentName(), c.document) << c.name << " ascii " << ascii;
      EXPECT_EQ(services.messages().size(), c.readError ? 1u : 0u) << c.name << ascii;
    }
  }
}

TEST(ImportDriver, StopsAtTheEndChunk) {
  for (bool ascii : {true, false}) {
    CobBuilder file;
    if (ascii) file.ascii();
    file.end();
    // Reading on past END would meet this text as a header and report an error. ReadInto is not
    // used here because the stream's position is needed after the read.
    const std::string text = file.text() + "not a chunk header at all\n";
    MemoryStream stream(text);
    RefServices services;
    RefScene scene;
    CobReader reader(services, stream, scene);
    ASSERT_NE(reader.CheckHeader(), 0);
    EXPECT_EQ(reader.ReadFile(), 1);
    EXPECT_TRUE(services.messages().empty()) << ascii;
    // The END chunk's header was read, nothing after it.
    EXPECT_EQ(stream.Tell(), static_cast<int64_t>(file.text().size())) << ascii;
  }
}

TEST(ImportDriver, LinksParentsByIdAndRefusesCycles) {
  RefServices services;
  RefScene scene;
  // Links are made in list order, which is the order of creation. So a gets b first, and the later
  // wish of b for a is the one refused.
  HostObject* a = ObjectWithRecord(scene, 1, 2);
  HostObject* b = ObjectWithRecord(scene, 2, 1);   // would close a -> b -> a
  HostObject* self = ObjectWithRecord(scene, 3, 3);
  HostObject* child = ObjectWithRecord(scene, 4, 1);
  // No object has id 99, so the link is dropped without a message.
  HostObject* orphan = ObjectWithRecord(scene, 5, 99);
  // A parent id of 0 means the record names no parent. The link set by hand on the next line must
  // then outlast the import.
  HostObject* kept = ObjectWithRecord(scene, 6, 0);
  kept->SetParent(child);
  HostObject* grandchild = ObjectWithRecord(scene, 7, 4);
  // 10 -> 12 -> 11 -> 10: the last link made would close the ring.
  HostObject* ring1 = ObjectWithRecord(scene, 10, 12);
  HostObject* ring2 = ObjectWithRecord(scene, 11, 10);
  // By now 10 hangs under 12 and 11 under 10. Walking up from 11 passes 10 and reaches 12 itself,
  // so 12 stays without a parent.
  HostObject* ring3 = ObjectWithRecord(scene, 12, 11);

  ASSERT_EQ(ReadInto(services, scene, kEmptyFile), 1);
  EXPECT_EQ(a->Parent(), b);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(self->Parent(), nullptr);
  EXPECT_EQ(child->Parent(), a);
  EXPECT_EQ(orphan->Parent(), nullptr);
  EXPECT_EQ(kept->Parent(), child);
  EXPECT_EQ(grandchild->Parent(), child);
  EXPECT_EQ(ring1->Parent(), ring3);
  EXPECT_EQ(ring2->Parent(), ring1);
  EXPECT_EQ(ring3->Parent(), nullptr);
  // Every walk from any object reaches the top.
  for (int i = 0; i < scene.Objects()->Count(); ++i) {
    int steps = 0;
    for (HostObject* at = ListItem<HostObject>(scene.Objects(), i); at != nullptr;
         at = at->Parent()) {
      // The longest right chains hold four objects, such as kept, child, a and b. Ten steps mean
      // the walk goes round, and the ASSERT then leaves the test instead of looping for good.
      ASSERT_LT(++steps, 10) << "cycle through object " << i;
    }
  }
  EXPECT_TRUE(services.messages().empty());
}

TEST(ImportDriver, ReleasesEveryRecordAndHidesOnlyPolyhedra) {
  RefServices services;
  RefScene scene;
  HostObject* hiddenPolyhedron = ObjectWithRecord(scene, 1, 0);
  HostObject* shownPolyhedron = ObjectWithRecord(scene, 2, 0);
  HostObject* hiddenBone = ObjectWithRecord(scene, 3, 0, kKindBone);
  // The flag goes on one polyhedron and on the bone, so the test can tell that the object's kind
  // counts as well as the flag.
  static_cast<AxisRecord*>(hiddenPolyhedron->PluginSlot())->hidden = 1;
  static_cast<AxisRecord*>(hiddenBone->PluginSlot())->hidden = 1;

  ASSERT_EQ(ReadInto(services, scene, kEmptyFile), 1);
  for (HostObject* object : {hiddenPolyhedron, shownPolyhedron, hiddenBone}) {
    EXPECT_EQ(object->PluginSlot(), nullptr);
  }
  // The second argument is what comes back for a property that is not set. The -1 expected of the
  // other two means they were given no value at all, not even 0.
  EXPECT_EQ(hiddenPolyhedron->GetProperty(223, -1), 1);
  EXPECT_EQ(shownPolyhedron->GetProperty(223, -1), -1);
  EXPECT_EQ(hiddenBone->GetProperty(223, -1), -1);
}

TEST(ImportDriver, JoinsEqualMaterialsUnlessTheUserSaidNo) {
  struct Case {
    const char* name;
    int setting;  // -1: not in the store
    int materialsLeft;
  };
  const Case cases[] = {{"setting absent", -1, 1}, {"on", 1, 1}, {"off", 0, 2}};
  for (const Case& c : cases) {
    RefServices services;
    // For -1 nothing is written to the store, so that case shows the default, which joins just as
    // 1 does.
    if (c.setting >= 0) services.SetIntSetting(kPluginId, "JoinMaterials", c.setting);
    RefScene scene;
    // Two new materials left untouched are equal, so joining them leaves one.
    scene.CreateMaterial();
    scene.CreateMaterial();
    ASSERT_EQ(ReadInto(services, scene, kEmptyFile), 1) << c.name;
    EXPECT_EQ(scene.Materials()->Count(), c.materialsLeft) << c.name;
  }
}

TEST(ImportDriver, GivesAnExistingAnimationControllerTheFrameRate) {
  RefServices services;
  RefScene scene;
  ASSERT_EQ(ReadInto(services, scene, kEmptyFile), 1);
  // Reading must not make a controller as a side effect; GetAnimation(1) below makes it on
  // purpose.
  EXPECT_EQ(scene.animation(), nullptr) << "the import made a controller";

  ASSERT_NE(scene.GetAnimation(1), nullptr);
  // A rate other than 30 beforehand, so that the 30 found later can come only from the import.
  scene.animation()->SetFrameRate(12.0f);
  ASSERT_EQ(ReadInto(services, scene, kEmptyFile), 1);
  EXPECT_EQ(scene.animation()->frameRate(), 30.0f);
  EXPECT_EQ(scene.animation()->notifications(), std::vector<int>{3});
}

TEST(ImportDriver, GroupsNamingEachOtherAsParentsEndWithoutACycle) {
  for (bool ascii : {true, false}) {
    CobBuilder file;
    if (ascii) file.ascii();
    // The first two numbers are the group's id and its parent's id. This repeats the cases of the
    // hand-made test above, but with records that the chunk reader itself leaves on the objects.
    file.group(1, 2, {}).group(2, 1, {}).group(3, 3, {}).group(4, 1, {})
        .group(5, 99, {}).end();
    RefServices services;
    RefScene scene;
    ASSERT_EQ(ReadInto(services, scene, file.text()), 1) << ascii;
    ASSERT_EQ(scene.Objects()->Count(), 5) << ascii;
    // Gives null for an id that is not there, which is why the count of five is asserted before
    // its results are used.
    auto byId = [&scene](int32_t id) {
      return static_cast<HostObject*>(scene.Objects()->FindById(id));
    };
    EXPECT_EQ(byId(1)->Parent(), byId(2)) << ascii;
    EXPECT_EQ(byId(2)->Parent(), nullptr) << ascii;
    EXPECT_EQ(byId(3)->Parent(), nullptr) << ascii;
    EXPECT_EQ(byId(4)->Parent(), byId(1)) << ascii;
    EXPECT_EQ(byId(5)->Parent(), nullptr) << ascii;
    EXPECT_TRUE(services.messages().empty()) << ascii;
  }
}

// The links the import made before it was linear, for comparison: each
// object in list order takes its parent unless that closes a cycle.
std::vector<HostObject*> LinksMadeOneByOne(RefScene& scene, const std::vector<uint32_t>& parentIds) {
  // The links are worked out in this list and the scene is left as it was, so the import can
  // afterwards run on the same objects.
  std::vector<HostObject*> parents;
  HostList* objects = scene.Objects();
  for (int i = 0; i < objects->Count(); ++i) parents.push_back(ListItem<HostObject>(objects, i)->Parent());
  auto parentOf = [&](HostObject* object) {
    return parents[static_cast<size_t>(objects->IndexOf(object))];
  };
  for (int i = 0; i < objects->Count(); ++i) {
    // Id 0 names no parent, so the link copied from the scene stays.
    if (parentIds[static_cast<size_t>(i)] == 0) continue;
    auto* parent = static_cast<HostObject*>(objects->FindById(static_cast<int32_t>(parentIds[static_cast<size_t>(i)])));
    HostObject* self = ListItem<HostObject>(objects, i);
    // The walk starts at the parent itself, so an object naming itself is caught at the first
    // step. It ends because the links held so far form no cycle, provided the scene's own links
    // form none.
    for (HostObject* at = parent; at != nullptr; at = parentOf(at)) {
      if (at == self) {
        parent = nullptr;
        break;
      }
    }
    // Stored even when null: an object whose parent is missing or refused ends with no parent,
    // whatever link it had before.
    parents[static_cast<size_t>(i)] = parent;
  }
  return parents;
}

TEST(ImportDriver, LinksParentsAsOneByOneLinkingWouldOnRandomFiles) {
  // A fixed seed gives the same 200 scenes in each run, so the round and object printed on failure
  // can be found again.
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    RefServices services;
    RefScene scene;
    const int count = 1 + static_cast<int>(random() % 40);
    std::vector<uint32_t> parentIds;
    for (int i = 0; i < count; ++i) {
      // Ids repeat now and then; some name nobody, some no parent at all.
      const auto id = static_cast<int32_t>(1 + random() % static_cast<uint32_t>(count));
      // One time in five the record names no parent. Otherwise the id runs from 1 to count + 2:
      // with 10 objects, 11 and 12 belong to nobody.
      const uint32_t parentId = random() % 5 == 0 ? 0 : 1 + random() % static_cast<uint32_t>(count + 2);
      ObjectWithRecord(scene, id, parentId);
      parentIds.push_back(parentId);
    }
    // Objects whose record names no parent keep a link they have, as long
    // as those links alone form no cycle.
    for (int i = 1; i < count; ++i) {
      // The parent picked below has a smaller index than i, so these links cannot form a cycle.
      // Starting at 1 also keeps the modulus from being zero.
      if (parentIds[static_cast<size_t>(i)] == 0 && random() % 2 == 0) {
        ListItem<HostObject>(scene.Objects(), i)
            ->SetParent(ListItem<HostObject>(scene.Objects(), static_cast<int>(random() % static_cast<uint32_t>(i))));
      }
    }
    // Must come before the read, which changes the links this starts from.
    const std::vector<HostObject*> expected = LinksMadeOneByOne(scene, parentIds);
    ASSERT_EQ(ReadInto(services, scene, kEmptyFile), 1);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(ListItem<HostObject>(scene.Objects(), i)->Parent(), expected[static_cast<size_t>(i)])
          << "round " << round << ", object " << i;
    }
  }
}
