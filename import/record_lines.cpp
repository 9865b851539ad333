#include "import/record_lines.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/worker_threads.h"
#include "format/chunk.h"
#include "format/text.h"

namespace {

// Fewer lines than this are read faster on one thread.
constexpr size_t kLinesPerPiece = 16384;
// The fewest bytes a pair takes in the ASCII form: "<0,0>".
constexpr int64_t kAsciiPairSize = 5;
constexpr int kFileHoleFlag = 8;

size_t LineStart(const RecordLines& lines, size_t i) { return (*lines.starts)[i]; }
// After the last line's end.
const char* TextEnd(const RecordLines& lines) { return lines.text + LineStart(lines, lines.count); }
int64_t StreamPosition(const RecordLines& lines, size_t i, int64_t textPosition) {
  return textPosition + static_cast<int64_t>(LineStart(lines, i));
}

// Line i without its end (and a carriage return before it).
size_t LineLength(const RecordLines& lines, size_t i) {
  const char* text = lines.text + LineStart(lines, i);
  size_t length = LineStart(lines, i + 1) - LineStart(lines, i) - 1;
  if (length > 0 && text[length - 1] == '\r') --length;
  return length;
}

// Line i as a record line holds it: at most 255 characters, zero-terminated.
void CopyRecordLine(const RecordLines& lines, size_t i, char* line) {
  const size_t length = std::min(LineLength(lines, i), static_cast<size_t>(kLineBufferSize - 1));
  std::memcpy(line, lines.text + LineStart(lines, i), length);
  line[length] = '\0';
}

// All count pairs of a face on line i, plain: appended to pairs.
bool ScanPairLine(const RecordScanner& scan, const RecordLines& lines, size_t i,
                  int64_t textPosition, int64_t chunkEnd, int32_t count,
                  std::vector<int32_t>* pairs) {
  if (i >= lines.count || StreamPosition(lines, i + 1, textPosition) > chunkEnd) return false;
  const char* cursor = lines.text + LineStart(lines, i);
  const size_t first = pairs->size();
  pairs->resize(first + 2 * static_cast<size_t>(count));
  if (scan.ScanPairsLine(cursor, TextEnd(lines), count, pairs->data() + first) != nullptr)
    return true;
  pairs->resize(first);
  const char* const last = cursor + LineLength(lines, i);
  if (std::memchr(cursor, '\0', static_cast<size_t>(last - cursor)) != nullptr) return false;
  for (int32_t k = 0; k < count; ++k) {
    const auto* open = static_cast<const char*>(std::memchr(cursor, '<', last - cursor));
    const auto* close =
        open ? static_cast<const char*>(std::memchr(open, '>', last - open)) : nullptr;
    long long vertex = 0;  // plain: nine digits at most, within 32 bits
    long long texture = 0;
    if (close == nullptr ||
        !scan.ScanPlainPair(open, static_cast<size_t>(close - open + 1), &vertex, &texture)) {
      return false;
    }
    pairs->push_back(static_cast<int32_t>(vertex));
    pairs->push_back(static_cast<int32_t>(texture));
    cursor = close + 1;
  }
  return true;
}

// The faces from line i on, up to line last or the first face that is not
// plain; its faces' lines end at run->endLine.
void ScanRun(const RecordScanner& scan, const RecordLines& lines, int64_t textPosition,
             int64_t chunkEnd, size_t i, size_t last, size_t mostFaces, FaceRun* run) {
  char line[kLineBufferSize];
  try {
    while (i < last && run->faces.size() < mostFaces) {
      long long vertexCount = 0;
      long long flags = 0;
      long long material = 0;
      bool plain = scan.ScanFaceHeadLine(lines.text + LineStart(lines, i), TextEnd(lines),
                                         &vertexCount, &flags, &material) != nullptr;
      if (!plain) {
        CopyRecordLine(lines, i, line);
        plain = line[0] == 'F' ? scan.ScanPlainFaceHead(line, &vertexCount, &flags, &material)
                               : scan.ScanPlainHoleHead(line, &vertexCount);
      }
      // A count outside its 16 bits is the line-by-line reader's to refuse.
      if (!plain || vertexCount < 0 || vertexCount > UINT16_MAX) break;
      const bool hole = lines.text[LineStart(lines, i)] != 'F' || (flags & kFileHoleFlag) != 0;
      FaceLines face{static_cast<uint16_t>(vertexCount), static_cast<uint16_t>(LowBits16(material)),
                     hole, run->pairs.size() / 2};
      const int64_t bytesLeft = chunkEnd - StreamPosition(lines, i + 1, textPosition);
      if (face.vertexCount > bytesLeft / kAsciiPairSize) break;
      if (face.vertexCount > 0 && !ScanPairLine(scan, lines, i + 1, textPosition, chunkEnd,
                                                face.vertexCount, &run->pairs)) {
        run->pairs.resize(2 * face.firstPair);
        break;
      }
      run->faces.push_back(face);
      i += LinesOf(face);
    }
  } catch (const std::bad_alloc&) {
    // The faces read whole so far stand; the rest are read one by one.
    const size_t pairs =
        run->faces.empty() ? 0 : run->faces.back().firstPair + run->faces.back().vertexCount;
    run->pairs.resize(2 * pairs);
    i = run->startLine;
    for (const FaceLines& face : run->faces) i += LinesOf(face);
  }
  run->endLine = i;
}

}  // namespace

void ScanFloatLines(WorkerThreads& workers, const RecordScanner& scan, const RecordLines& lines,
                    int perRecord, float* values) {
  std::vector<uint8_t> needsLibrary(lines.count, 0);
  workers.RunRanges(lines.count, kLinesPerPiece, [&](size_t, size_t first, size_t last) {
    char line[kLineBufferSize];
    for (size_t i = first; i < last; ++i) {
      float* record = values + perRecord * i;
      if (scan.ScanFloatsLine(lines.text + LineStart(lines, i), TextEnd(lines), record, perRecord))
        continue;
      CopyRecordLine(lines, i, line);
      if (!scan.ScanPlainFloats(line, record, perRecord)) needsLibrary[i] = 1;
    }
  });
  // What needs the C library is scanned here, on the calling thread.
  char line[kLineBufferSize];
  for (size_t i = 0; i < lines.count; ++i) {
    if (needsLibrary[i] == 0) continue;
    CopyRecordLine(lines, i, line);
    scan.ScanFloats(line, values + perRecord * i, perRecord);
  }
}

std::vector<FaceRun> ScanFaceLines(WorkerThreads& workers, const RecordScanner& scan,
                                   const RecordLines& lines, int64_t textPosition, int64_t chunkEnd,
                                   size_t mostFaces) {
  std::vector<FaceRun> runs(workers.PiecesFor(lines.count, kLinesPerPiece));
  // Room for what any run can hold, made here: the pieces then allocate
  // nothing, and what is untouched costs no memory.
  const size_t textBytes = LineStart(lines, lines.count);
  for (FaceRun& run : runs) {
    run.faces.reserve(std::min(lines.count, mostFaces));
    run.pairs.reserve(2 * (textBytes / static_cast<size_t>(kAsciiPairSize) + 1));
  }
  workers.RunRanges(lines.count, kLinesPerPiece, [&](size_t piece, size_t first, size_t last) {
    size_t start = first;
    if (piece > 0) {
      while (start < last && lines.text[LineStart(lines, start)] != 'F') ++start;
    }
    runs[piece].startLine = start;
    ScanRun(scan, lines, textPosition, chunkEnd, start, last, mostFaces, &runs[piece]);
  });
  return runs;
}
