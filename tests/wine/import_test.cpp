// Imports through the callback the DLL registered, into the reference
// host's scene.
#include <string>
#include <vector>

#include "refhost/file_stream.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_scene.h"
#include "tests/support/large_mesh.h"
#include "tests/wine/loaded_dll.h"

namespace {

// Runs the import callback registered for cob files on streams from disk and from memory, and
// checks the return value, the messages the host received and the scene that came out. The fixture
// loads the DLL and offers a scene, new for each test; a test that compares two imports passes a
// second one.
class DllImport : public LoadedDll {
 protected:
  intptr_t Import(HostStream& stream) { return Import(stream, scene); }
  intptr_t Import(HostStream& stream, RefScene& into) {
    const RegisteredFileType* type = library->FindFileType(u"cob");
    // An ASSERT cannot stand in a function that returns a value, so a missing type is reported
    // here and -1 returned, which no test expects.
    EXPECT_NE(type, nullptr);
    if (type == nullptr) return -1;
    return type->descriptor.callback(&stream, &into, nullptr, kOperationImport);
  }

  RefScene scene;
};

TEST_F(DllImport, ImportsTheDemoCube) {
  std::string error;
  auto stream = FileStream::Open(COB_FIXTURES_DIR "/demo_cube.cob", FileStream::Mode::kRead,
                                 &error);
  ASSERT_NE(stream, nullptr) << error;
  EXPECT_EQ(Import(*stream), 1);
  EXPECT_TRUE(services.messages().empty());
  EXPECT_EQ(scene.documentName(), "Caligari Object");
  const std::vector<RefObject*> objects = scene.ObjectsInTreeOrder();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->name(), "Cube");
  EXPECT_EQ(objects[0]->Kind(), kKindPolyhedron);
  EXPECT_EQ(objects[0]->Parent(), nullptr);
  ASSERT_NE(objects[0]->mesh(), nullptr);
  EXPECT_EQ(objects[0]->mesh()->VertexCount(), 8);
  EXPECT_EQ(objects[0]->mesh()->FaceCount(), 6);
  EXPECT_EQ(scene.Materials()->Count(), 1);
}

// The DLL reads large blocks many lines at once, on threads of its own,
// within the host's one call.
TEST_F(DllImport, ReadsALargeMeshAlikeInBothForms) {
  // Both texts come from one call, so the two imports should describe the same meshes.
  const LargeMeshFiles files = MakeLargeMeshFiles(21, 40000, 80000);
  MemoryStream ascii(files.ascii);
  MemoryStream binary(files.binary);
  RefScene binaryScene;
  ASSERT_EQ(Import(ascii), 1);
  ASSERT_EQ(Import(binary, binaryScene), 1);
  EXPECT_TRUE(services.messages().empty());
  // Compared inside EXPECT_TRUE, so a mismatch does not print both large descriptions.
  EXPECT_TRUE(DescribeMeshes(scene) == DescribeMeshes(binaryScene));
}

TEST_F(DllImport, LeavesTheSceneUntouchedWhenTheHeaderFails) {
  // Breaks off after 12 of the 18 characters of the signature "Caligari V00.01ALH".
  MemoryStream stream(std::string("Caligari V00"));
  EXPECT_EQ(Import(stream), 0);
  ASSERT_FALSE(services.messages().empty());
  EXPECT_EQ(services.messages()[0].severity, kSeverityError);
  EXPECT_EQ(scene.documentName(), "");
  EXPECT_EQ(scene.Objects()->Count(), 0);
}

}  // namespace
