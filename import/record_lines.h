// Many record lines of a mesh's ASCII blocks read at once, in pieces on
// several threads, with the results of reading them one by one: each line
// cut to the 255 characters a record line keeps, scanned by RecordScanner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class WorkerThreads;
class RecordScanner;

// Lines of text: line i runs from text + starts[i] to the line feed before
// text + starts[i + 1].
struct RecordLines {
  const char* text;
  const std::vector<uint32_t>* starts;
  size_t count;
};

// Scans line i into values + perRecord * i (perRecord 2 or 3).
void ScanFloatLines(WorkerThreads& workers, const RecordScanner& scan, const RecordLines& lines,
                    int perRecord, float* values);

// One face as its lines give it: head, then its pairs in file order.
struct FaceLines {
  uint16_t vertexCount;
  uint16_t material;
  bool hole;
  size_t firstPair;  // index of its first (vertex, texture) pair
};

// The faces of lines that follow one another, read in pieces: each run
// holds the faces from its first line on, up to the first face these lines
// do not hold as one head line and (for a face with corners) one line of
// all its pairs that ends before chunkEnd, with plain numbers. The first
// run starts at line 0, each later one at a line that looks like a face's
// head: it continues the one before only when that one ends there. The
// stream position of line i's start is textPosition + starts[i].
struct FaceRun {
  size_t startLine = 0;
  std::vector<FaceLines> faces;
  std::vector<int32_t> pairs;  // vertex, texture, ...
  size_t endLine = 0;          // the line after the last face
};
std::vector<FaceRun> ScanFaceLines(WorkerThreads& workers, const RecordScanner& scan,
                                   const RecordLines& lines, int64_t textPosition, int64_t chunkEnd,
                                   size_t mostFaces);

// The lines a face takes: its head, and the line of its pairs if it has any.
inline size_t LinesOf(const FaceLines& face) { return face.vertexCount == 0 ? 1 : 2; }
