// ASCII files whose line ends were changed after they were written (LF to
// CR LF, or back) keep chunk sizes off by one byte per line; the import
// finds each chunk where it now starts and says so once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/cob_builder.h"
#include "tests/support/import_support.h"
#include "tools/cobtool/output/import_summary.h"
#include "tools/cobtool/hosting/scene_import.h"

namespace {

constexpr char kLineEndsChanged[] =
    "The file's line ends were changed after it was written; its chunk sizes were corrected.";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every object, mesh and material the import made, as info --json --detail
// shows them, without the messages.
std::string SceneText(ImportedScene& imported) {
  const MaterialIndex materials(imported.scene);
  ImportSummary summary;
  summary.ascii = DocumentAscii(imported.scene);
  summary.document = DocumentName(imported.scene);
  summary.objects = ViewObjects(imported.scene, materials);
  summary.materials = ViewMaterials(imported.scene);
  return InfoJson(summary, materials, true);
}

std::string WithCrLf(const std::string& file) {
  std::string converted;
  for (char c : file) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

std::string WithoutCr(std::string file) {
  std::erase(file, '\r');
  return file;
}

// The file as a writer that ends its lines with CR LF would have written
// it: CR LF line ends, and sizes that count them.
std::string WrittenWithCrLf(const std::string& file) {
  std::string out = WithCrLf(file.substr(0, CobBuilder::kHeaderSize));
  size_t at = CobBuilder::kHeaderSize;
  while (at < file.size()) {
    const size_t lineEnd = file.find('\n', at);
    if (lineEnd == std::string::npos) return out + file.substr(at);
    std::string head = file.substr(at, lineEnd - at);
    const size_t sizeAt = head.rfind("Size ");
    const long size = std::atol(head.c_str() + sizeAt + 5);
    const std::string body =
        size > 0 ? file.substr(lineEnd + 1, static_cast<size_t>(size - 1)) : "";
    char digits[16];
    std::snprintf(
        digits, sizeof digits, "%08ld",
        size > 0 ? size + static_cast<long>(std::count(body.begin(), body.end(), '\n')) : size);
    if (size > 0) head = head.substr(0, sizeAt + 5) + digits;
    out += head + "\r\n" + WithCrLf(body);
    at = lineEnd + 1 + body.size();
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> AsciiFiles() {
  std::vector<std::pair<std::string, std::string>> files = {
      {"demo_cube.cob", ReadFile(COB_FIXTURES_DIR "/demo_cube.cob")}};
  const std::filesystem::path samples(COB_SAMPLES_DIR);
  for (const char* name : {"molecule_ascii.cob", "spider_4_3_ascii.cob", "spider_6_6_ascii.cob"}) {
    if (std::filesystem::exists(samples / name)) files.emplace_back(name, ReadFile(samples / name));
  }
  return files;
}

TEST(ImportLineEnds, FilesConvertedToCrLfAndBackImportAsTheirOriginals) {
  for (const auto& [name, original] : AsciiFiles()) {
    SCOPED_TRACE(name);
    auto expected = Import(original);
    ASSERT_TRUE(expected->messages().empty());
    const std::string scene = SceneText(*expected);
    const std::string writtenWithCrLf = WrittenWithCrLf(original);
    struct Form {
      const char* what;
      std::string file;
      bool changed;
    };
    const Form forms[] = {{"LF to CR LF", WithCrLf(original), true},
                          {"written with CR LF", writtenWithCrLf, false},
                          {"CR LF to LF", WithoutCr(writtenWithCrLf), true}};
    for (const Form& form : forms) {
      auto imported = Import(form.file);
      const std::string got = SceneText(*imported);
      const auto differs = std::mismatch(got.begin(), got.end(), scene.begin(), scene.end());
      EXPECT_TRUE(got == scene) << form.what << ": differs from byte "
                                << (differs.first - got.begin()) << ": "
                                << std::string(differs.first, got.end()).substr(0, 120);
      ASSERT_EQ(imported->services.messages().size(), form.changed ? 1u : 0u) << form.what;
      if (form.changed) {
        EXPECT_EQ(imported->services.messages()[0].severity, kSeverityWarning);
        EXPECT_EQ(imported->services.messages()[0].text, kLineEndsChanged);
      }
    }
  }
}

// Only the lines' own ends explain a shift: a size off by more than one
// byte per line is not corrected.
TEST(ImportLineEnds, LeavesASizeOffByMoreThanTheLinesAsItIs) {
  CobBuilder file;
  file.ascii().lineChunk("Unit", 0, 1, 4, 3, {"Units 1", "Units 2"}).sizeField(7).end();
  auto imported = Import(file.text());
  EXPECT_EQ(imported->messages(), std::vector<std::string>{"File read error."});
}

// A chunk whose size is right, however its lines end, reads as it always
// did, also when the reader reads past a short size edited by hand.
TEST(ImportLineEnds, ReadsMixedLineEndsWithRightSizesWithoutAWord) {
  CobPolyhedron triangle;
  triangle.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  CobFace face;
  face.pairs = {{0, 0}, {1, 0}, {2, 0}};
  triangle.faces = {face};
  CobBuilder file;
  file.ascii().polyhedron(1, 0, triangle).end();
  const std::string lf = file.text();
  auto expected = Import(lf);
  auto imported =
      Import(WrittenWithCrLf(lf.substr(0, file.chunkEnd(0))) + lf.substr(file.chunkEnd(0)));
  EXPECT_TRUE(imported->messages().empty());
  EXPECT_TRUE(SceneText(*imported) == SceneText(*expected));
}

}  // namespace
