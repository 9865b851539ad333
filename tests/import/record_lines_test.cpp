// Many record lines scanned at once in pieces on eight threads, the way a
// large chunk is read on idle cores: the same as each line scanned alone,
// for lines in the files' own form and for those that take the longer way.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/worker_threads.h"
#include "format/text.h"
#include "import/record_lines.h"
#include "tests/support/large_mesh.h"

namespace {

constexpr int kLines = 100000;

// The lines' text and where each starts, as StreamBlock::TakeLines gives them.
struct Lines {
  std::string text;
  std::vector<uint32_t> starts;
  void Add(const std::string& line, const char* end) {
    starts.push_back(static_cast<uint32_t>(text.size()));
    text += line + end;
  }
  RecordLines View() {
    const size_t count = starts.size();
    starts.push_back(static_cast<uint32_t>(text.size()));
    return {text.data(), &starts, count};
  }
};

TEST(RecordLines, FloatLinesOnThreadsReadAsEachLineAlone) {
  std::mt19937 random(5);
  Lines lines;
  std::vector<std::string> held;
  for (int i = 0; i < kLines; ++i) {
    float ignored = 0;
    std::string line = large_mesh::FloatText(random, &ignored);
    for (int k = 0; k < 2; ++k)
      line += (random() % 9 ? " " : "\t ") + large_mesh::FloatText(random, &ignored);
    lines.Add(line, large_mesh::LineEnd(random));
    held.push_back(line);
  }
  const RecordScanner scan;
  WorkerThreads threads(8);
  std::vector<float> many(3 * kLines);
  ScanFloatLines(threads, scan, lines.View(), 3, many.data());
  for (int i = 0; i < kLines; ++i) {
    float alone[3] = {};
    scan.ScanFloats(held[i].c_str(), alone, 3);
    ASSERT_EQ(std::memcmp(alone, &many[3 * i], sizeof alone), 0) << held[i];
  }
}

TEST(RecordLines, FaceLinesOnThreadsReadAsEachFaceAlone) {
  std::mt19937 random(6);
  Lines lines;
  struct Face {
    long long corners, flags, material;
    std::vector<int32_t> pairs;
  };
  std::vector<Face> faces;
  for (int f = 0; f < kLines / 2; ++f) {
    Face face{3 + static_cast<long long>(random() % 3),
              random() % 4 ? 0 : 8,
              static_cast<long long>(random() % 70000),
              {}};
    // Heads and pairs in the files' own form, and now and then in forms
    // the plain scans take but the line scanners leave to them.
    const bool odd = random() % 8 == 0;
    lines.Add((odd ? "Face verts  " : "Face verts ") + std::to_string(face.corners) + " flags " +
                  std::to_string(face.flags) + " mat " + std::to_string(face.material),
              large_mesh::LineEnd(random));
    std::string pairs;
    for (long long k = 0; k < face.corners; ++k) {
      face.pairs.push_back(static_cast<int32_t>(random() % 1000000));
      face.pairs.push_back(static_cast<int32_t>(random() % 1000000));
      pairs += (random() % 8 ? "<" : "< ") + std::to_string(face.pairs[2 * k]) + "," +
               std::to_string(face.pairs[2 * k + 1]) + "> ";
    }
    lines.Add(pairs, large_mesh::LineEnd(random));
    faces.push_back(face);
  }
  const RecordScanner scan;
  WorkerThreads threads(8);
  const RecordLines view = lines.View();
  const std::vector<FaceRun> runs =
      ScanFaceLines(threads, scan, view, 0, static_cast<int64_t>(lines.text.size()), faces.size());
  ASSERT_GT(runs.size(), 1u);
  size_t line = 0;
  size_t face = 0;
  for (const FaceRun& run : runs) {
    ASSERT_EQ(run.startLine, line);  // each run goes on where the one before ended
    for (const FaceLines& read : run.faces) {
      const Face& expected = faces[face++];
      EXPECT_EQ(read.vertexCount, expected.corners);
      EXPECT_EQ(read.material, static_cast<uint16_t>(LowBits16(expected.material)));
      EXPECT_EQ(read.hole, expected.flags == 8);
      const std::vector<int32_t> pairs(run.pairs.begin() + 2 * read.firstPair,
                                       run.pairs.begin() + 2 * (read.firstPair + read.vertexCount));
      ASSERT_EQ(pairs, expected.pairs) << "face " << face - 1;
    }
    line = run.endLine;
  }
  EXPECT_EQ(face, faces.size());
}

}  // namespace
