#include "import/mesh_body.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/idle_cores.h"
#include "common/worker_threads.h"
#include "format/chunk.h"
#include "common/little_endian.h"
#include "format/text.h"
#include "host/object.h"
#include "host/stream.h"
#include "import/chunk_limit.h"
#include "import/record_lines.h"
#include "import/stream_block.h"

namespace {

// Bit of a face's file flags that makes it a hole, in both forms.
constexpr int kFileHoleFlag = 8;
// Count flags of the host's mesh: keep or discard what the arrays hold.
constexpr int kKeepContents = 0;
constexpr int kDiscardContents = 1;
// Pair text is read in pieces of at most this many characters minus one.
constexpr int32_t kPairPieceCapacity = 250;
// Blocks of ASCII records at least this long are read many lines at once.
constexpr int32_t kManyRecords = 4096;
// Smaller chunks are read on the calling thread alone, which reads some
// 700 MB of records a second: threads would save a few milliseconds at most.
constexpr int64_t kThreadedChunkBytes = int64_t{16} << 20;
// More threads gain little: the pieces then wait on memory.
constexpr size_t kMostReadThreads = 8;
// After faces that could not be read many at once, this many are read one by
// one before the next try.
constexpr int32_t kFacesBeforeRetry = 4096;

static_assert(sizeof(Vec3f) == 3 * sizeof(float), "vertices are three floats each");

// The fewest bytes one record takes in the file, so that a count can be
// checked against the bytes left.
struct RecordSizes {
  int64_t vertex;
  int64_t textureVertex;
  int64_t face;
  int64_t pair;
};
// Three floats; two floats; a hole head; two int32.
constexpr RecordSizes kBinarySizes{12, 8, 3, 8};
// "0 0 0", "0 0" and "Hole verts 0", each with its line feed; "<0,0>".
constexpr RecordSizes kAsciiSizes{6, 4, 13, 5};

struct FaceHead {
  uint16_t vertexCount = 0;
  uint16_t material = 0;
  bool hole = false;
};

class MeshBodyReader {
 public:
  MeshBodyReader(HostStream& stream, bool ascii, int64_t end, HostMesh& mesh)
      : stream_(stream),
        ascii_(ascii),
        end_(end),
        mesh_(mesh),
        sizes_(ascii ? kAsciiSizes : kBinarySizes),
        workers_(ReadThreads(ascii, end - stream.Tell())) {}

  bool Read() {
    StreamBlock block(stream_, end_);
    block_ = &block;
    return ReadVertices() && ReadTextureVertices() && ReadFaces();
  }

 private:
  int64_t BytesLeft() const { return block_->BytesLeft(); }
  // The stream itself, for what is read through it directly.
  HostStream& Stream() { return block_->Release(); }
  int32_t ReadSectionCount(const char* format) { return ReadCount(Stream(), ascii_, format); }
  int32_t Fit(int64_t count, int64_t recordSize, bool* cut) const {
    return CountThatFits(count, BytesLeft(), recordSize, cut);
  }
  // Threads for a chunk of chunkBytes: the calling one alone unless it is
  // large and most cores are free just now. On a machine half busy or more
  // the threads cost more CPU time than the wall time they save: with 6 of
  // 15 cores idle, 0.12 s of CPU and 0.069 s of wall for a 50 MB grid
  // against 0.064 s and 0.064 s on one thread.
  static size_t ReadThreads(bool ascii, int64_t chunkBytes) {
    if (!ascii || chunkBytes < kThreadedChunkBytes) return 1;
    const size_t idle = IdleCores();
    if (2 * idle <= std::thread::hardware_concurrency()) return 1;
    return std::min(idle, kMostReadThreads);
  }
  bool Threaded() const { return workers_.workerCount() > 1; }
  bool ReadRecordLine();
  // Records from the block's whole lines as long as they take the form
  // files write, on the calling thread: stored from values on (perRecord
  // floats each) or as faces from face first on, at most most. Returns
  // how many.
  int32_t ReadUsualFloatLines(float* values, int perRecord, int32_t most);
  int32_t ReadUsualFaces(int32_t first, int32_t most, bool textured);
  // Either of the two ways of reading many records at once.
  int32_t ReadFloatRecords(float* values, int perRecord, int32_t most);
  // The same, many lines at once, scanned in pieces on the threads.
  // Returns 0 when the block holds not one whole line.
  int32_t ReadManyFloatRecords(float* values, int perRecord, int32_t most);
  int32_t ReadManyFaces(int32_t first, int32_t most, bool textured);
  // The face's flags, corner count and material, as its head gives them.
  void StoreFaceHead(int32_t face, const FaceHead& head);
  bool ReadVertices();
  bool ReadTextureVertices();
  bool ReadFaces();
  bool ReadFace(int32_t face, bool textured);
  bool ReadFaceHead(FaceHead* head);
  bool ReadBinaryFaceHead(FaceHead* head);
  bool ReadBinaryPairs(int32_t face, int32_t count, bool textured);
  bool ReadAsciiPairs(int32_t face, int32_t count, bool textured);
  bool ReadAsciiPairLine(int32_t* vertices, int32_t* textures, int32_t count);
  bool ReadAsciiPairsFromStream(int32_t* vertices, int32_t* textures, int32_t count);
  bool AppendPairPiece(bool* lineOpen);

  HostStream& stream_;
  const bool ascii_;
  const int64_t end_;
  HostMesh& mesh_;
  const RecordSizes sizes_;
  const RecordScanner scan_;
  StreamBlock* block_ = nullptr;
  WorkerThreads workers_;             // for large chunks, joined with the reader
  std::vector<uint32_t> lineStarts_;  // of many lines taken at once
  char line_[kLineBufferSize] = {};
  // One face's pair text, kept for the whole chunk so faces cost no allocation.
  std::string pairText_;
  std::vector<int32_t> pairs_;  // one face's, as its pair line gives them
};

// An index outside the 32-bit range names nothing: -1, never a wrapped index
// that would name some real vertex.
int32_t CornerIndex(long long index) {
  return index < INT32_MIN || index > INT32_MAX ? -1 : static_cast<int32_t>(index);
}

// Stores the k-th pair of a face of count corners: the file lists corners in
// the opposite order to the host.
void StorePair(int32_t* vertices, int32_t* textures, int32_t count, int32_t k, int32_t vertex,
               int32_t texture) {
  vertices[count - 1 - k] = vertex;
  if (textures != nullptr) textures[count - 1 - k] = texture;
}

// One line of a record within the chunk. The rest of a line longer than the
// buffer is dropped, so that the next record starts on the next line.
bool MeshBodyReader::ReadRecordLine() {
  const char* text = nullptr;
  size_t length = 0;
  switch (block_->NextLine(&text, &length)) {
    case StreamBlock::Line::kRead:
      length = std::min(length, static_cast<size_t>(kLineBufferSize - 1));
      std::memcpy(line_, text, length);
      line_[length] = '\0';
      return true;
    case StreamBlock::Line::kNone:
      return false;
    case StreamBlock::Line::kTooLong:
      break;
  }
  HostStream& stream = Stream();
  if (stream.Tell() >= end_) return false;
  return ReadLineDroppingRest(stream, line_, kLineBufferSize);
}

bool MeshBodyReader::ReadVertices() {
  bool cut = false;
  const int32_t count = Fit(ReadSectionCount("World Vertices %lld"), sizes_.vertex, &cut);
  if (count == 0) return !cut;
  mesh_.SetVertexCount(count, kDiscardContents);
  Vec3f* vertices = mesh_.Vertices();
  if (vertices == nullptr) return false;
  if (!ascii_) {
    Stream().Read(vertices, count * static_cast<int32_t>(sizeof(Vec3f)));
    return !cut;
  }
  for (int32_t i = 0; i < count;) {
    if (const int32_t read = ReadFloatRecords(&vertices[i].x, 3, count - i)) {
      i += read;
      continue;
    }
    if (!ReadRecordLine()) {
      mesh_.SetVertexCount(i, kKeepContents);
      return false;
    }
    scan_.ScanFloats(line_, &vertices[i].x, 3);
    ++i;
  }
  return !cut;
}

bool MeshBodyReader::ReadTextureVertices() {
  bool cut = false;
  const int32_t count = Fit(ReadSectionCount("Texture Vertices %lld"), sizes_.textureVertex, &cut);
  if (count == 0) return !cut;
  mesh_.SetTextureVertexCount(count, kDiscardContents);
  float* uv = mesh_.TextureVertices();
  if (uv == nullptr) return false;
  if (!ascii_) {
    Stream().Read(uv, count * 2 * static_cast<int32_t>(sizeof(float)));
    return !cut;
  }
  for (int32_t i = 0; i < count;) {
    if (const int32_t read = ReadFloatRecords(&uv[2 * i], 2, count - i)) {
      i += read;
      continue;
    }
    if (!ReadRecordLine()) {
      mesh_.SetTextureVertexCount(i, kKeepContents);
      return false;
    }
    scan_.ScanFloats(line_, &uv[2 * i], 2);
    ++i;
  }
  return !cut;
}

bool MeshBodyReader::ReadFaces() {
  bool cut = false;
  const int32_t count = Fit(ReadSectionCount("Faces %lld"), sizes_.face, &cut);
  mesh_.SetFaceCount(count, -1, kDiscardContents);
  const bool textured = mesh_.TextureVertexCount() > 0;
  if (textured) mesh_.EnableFaceTextureIndices(1, kDiscardContents);
  mesh_.AllocFaceFlags();
  mesh_.AllocFaceMaterials();
  int32_t manyFrom = 0;  // the next face to try reading many at once
  for (int32_t i = 0; i < count;) {
    if (ascii_ && Threaded() && i >= manyFrom) {
      const int32_t read = ReadManyFaces(i, count - i, textured);
      if (read < kManyRecords) manyFrom = i + read + kFacesBeforeRetry;
      i += read;
      if (read > 0) continue;
    }
    if (ascii_) {
      const int32_t read = ReadUsualFaces(i, count - i, textured);
      i += read;
      if (read > 0) continue;
    }
    if (!ReadFace(i, textured)) {
      // Only whole faces stay: a face the chunk holds in part is dropped.
      mesh_.SetFaceCount(i, -1, kKeepContents);
      return false;
    }
    ++i;
  }
  return !cut;
}

int32_t MeshBodyReader::ReadFloatRecords(float* values, int perRecord, int32_t most) {
  if (Threaded()) {
    if (const int32_t read = ReadManyFloatRecords(values, perRecord, most)) return read;
  }
  return ReadUsualFloatLines(values, perRecord, most);
}

int32_t MeshBodyReader::ReadUsualFloatLines(float* values, int perRecord, int32_t most) {
  const char* text = nullptr;
  const size_t length = block_->WholeLines(&text);
  const char* const last = text + length;
  const char* p = text;
  int32_t read = 0;
  for (; read < most && p < last; ++read) {
    const char* next = scan_.ScanFloatsLine(p, last, values + perRecord * read, perRecord);
    if (next == nullptr) break;
    p = next;
  }
  block_->Skip(static_cast<size_t>(p - text));
  return read;
}

int32_t MeshBodyReader::ReadUsualFaces(int32_t first, int32_t most, bool textured) {
  const char* text = nullptr;
  const size_t length = block_->WholeLines(&text);
  const char* const last = text + length;
  const char* p = text;
  int32_t stored = 0;
  while (stored < most && p < last) {
    long long vertexCount = 0;
    long long flags = 0;
    long long material = 0;
    const char* next = scan_.ScanFaceHeadLine(p, last, &vertexCount, &flags, &material);
    // A count outside its 16 bits is ReadFace's to refuse.
    if (next == nullptr || vertexCount < 0 || vertexCount > UINT16_MAX) break;
    const auto corners = static_cast<int32_t>(vertexCount);
    if (corners > 0) {
      // A face is stored only once its pair line has been read whole.
      if (next == last) break;
      if (pairs_.size() < 2 * static_cast<size_t>(corners)) pairs_.resize(2 * corners);
      next = scan_.ScanPairsLine(next, last, corners, pairs_.data());
      if (next == nullptr) break;
    }
    const int32_t face = first + stored++;
    StoreFaceHead(face, {static_cast<uint16_t>(corners), static_cast<uint16_t>(LowBits16(material)),
                         (flags & kFileHoleFlag) != 0});
    if (corners > 0) {
      int32_t* vertices = mesh_.FaceVertices(face);
      int32_t* textures = textured ? mesh_.FaceTextureIndices(face) : nullptr;
      for (int32_t k = 0; k < corners; ++k) {
        StorePair(vertices, textures, corners, k, pairs_[2 * k], pairs_[2 * k + 1]);
      }
    }
    p = next;
  }
  block_->Skip(static_cast<size_t>(p - text));
  return stored;
}

int32_t MeshBodyReader::ReadManyFloatRecords(float* values, int perRecord, int32_t most) {
  if (most < kManyRecords) return 0;
  const char* text = nullptr;
  const size_t lines = block_->TakeLines(static_cast<size_t>(most), &text, &lineStarts_);
  ScanFloatLines(workers_, scan_, {text, &lineStarts_, lines}, perRecord, values);
  return static_cast<int32_t>(lines);
}

int32_t MeshBodyReader::ReadManyFaces(int32_t first, int32_t most, bool textured) {
  if (most < kManyRecords) return 0;
  const int64_t textPosition = block_->Position();
  const char* text = nullptr;
  const size_t lines = block_->TakeLines(2 * static_cast<size_t>(most), &text, &lineStarts_);
  const std::vector<FaceRun> runs = ScanFaceLines(workers_, scan_, {text, &lineStarts_, lines},
                                                  textPosition, end_, static_cast<size_t>(most));
  size_t line = 0;
  int32_t stored = 0;
  for (const FaceRun& run : runs) {
    if (run.startLine != line) break;
    for (const FaceLines& read : run.faces) {
      if (stored == most) break;
      const int32_t face = first + stored++;
      StoreFaceHead(face, {read.vertexCount, read.material, read.hole});
      line += LinesOf(read);
      if (read.vertexCount == 0) continue;
      int32_t* vertices = mesh_.FaceVertices(face);
      int32_t* textures = textured ? mesh_.FaceTextureIndices(face) : nullptr;
      const int32_t* pair = run.pairs.data() + 2 * read.firstPair;
      for (int32_t k = 0; k < read.vertexCount; ++k, pair += 2) {
        StorePair(vertices, textures, read.vertexCount, k, pair[0], pair[1]);
      }
    }
  }
  block_->UntakeLines(lineStarts_, line);
  return stored;
}

void MeshBodyReader::StoreFaceHead(int32_t face, const FaceHead& head) {
  mesh_.FaceFlags(face) |= kFaceVisibleFlags | (head.hole ? kFaceHoleFlag : 0);
  mesh_.SetFaceVertexCount(face, head.vertexCount);
  mesh_.FaceMaterial(face) = head.material;
}

bool MeshBodyReader::ReadFace(int32_t face, bool textured) {
  FaceHead head;
  if (!ReadFaceHead(&head)) return false;
  // More corners than the rest of the chunk can hold: the face is not whole.
  const int32_t corners = head.vertexCount;
  if (corners > 0 && int64_t{corners} * sizes_.pair > BytesLeft()) return false;
  StoreFaceHead(face, head);
  if (corners == 0) return true;
  return ascii_ ? ReadAsciiPairs(face, corners, textured)
                : ReadBinaryPairs(face, corners, textured);
}

bool MeshBodyReader::ReadFaceHead(FaceHead* head) {
  if (!ascii_) return ReadBinaryFaceHead(head);
  if (!ReadRecordLine()) return false;
  long long vertexCount = 0;
  long long flags = 0;
  long long material = 0;
  if (line_[0] == 'F') {
    scan_.ScanFaceHead(line_, &vertexCount, &flags, &material);
    head->hole = (flags & kFileHoleFlag) != 0;
  } else {
    scan_.ScanHoleHead(line_, &vertexCount);
    head->hole = true;
  }
  // The corner count is 16 bits wide; any other value counts nothing.
  if (vertexCount < 0 || vertexCount > UINT16_MAX) return false;
  head->vertexCount = static_cast<uint16_t>(vertexCount);
  head->material = static_cast<uint16_t>(LowBits16(material));
  return true;
}

bool MeshBodyReader::ReadBinaryFaceHead(FaceHead* head) {
  if (!block_->Need(3)) return false;
  const uint8_t* raw = block_->Here();
  head->hole = (raw[0] & kFileHoleFlag) != 0;
  head->vertexCount = LoadLittleEndian<uint16_t>(raw + 1);
  block_->Skip(3);
  if (head->hole) return true;
  if (!block_->Need(2)) return false;
  raw = block_->Here();
  head->material = LoadLittleEndian<uint16_t>(raw);
  block_->Skip(2);
  return true;
}

bool MeshBodyReader::ReadBinaryPairs(int32_t face, int32_t count, bool textured) {
  const size_t bytes = 8 * static_cast<size_t>(count);
  const bool whole = block_->Need(bytes);
  const size_t held = whole ? bytes : block_->Held();
  const auto pairs = static_cast<int32_t>(held / 8);
  int32_t* vertices = mesh_.FaceVertices(face);
  int32_t* textures = textured ? mesh_.FaceTextureIndices(face) : nullptr;
  const uint8_t* raw = block_->Here();
  for (int32_t k = 0; k < pairs; ++k, raw += 8) {
    int32_t pair[2];
    std::memcpy(pair, raw, sizeof pair);
    StorePair(vertices, textures, count, k, pair[0], pair[1]);
  }
  block_->Skip(held);
  return pairs == count;
}

// The pairs "<vertex,texture>" of one face, on the lines after its head:
// mostly all on the next line, which is read from the block; any other
// layout is read from the stream.
bool MeshBodyReader::ReadAsciiPairs(int32_t face, int32_t count, bool textured) {
  int32_t* vertices = mesh_.FaceVertices(face);
  int32_t* textures = textured ? mesh_.FaceTextureIndices(face) : nullptr;
  const int64_t lineStart = block_->Position();
  if (ReadAsciiPairLine(vertices, textures, count)) return true;
  Stream().Seek(lineStart, kSeekFromStart);
  return ReadAsciiPairsFromStream(vertices, textures, count);
}

// All pairs of the face on one whole line that ends before the chunk's
// end, with no zero byte: what the stream would give, read without it.
// False, with the line consumed, for any other line.
bool MeshBodyReader::ReadAsciiPairLine(int32_t* vertices, int32_t* textures, int32_t count) {
  const char* text = nullptr;
  size_t length = 0;
  if (block_->NextLine(&text, &length) != StreamBlock::Line::kRead) return false;
  if (block_->Position() > end_ || std::memchr(text, '\0', length) != nullptr) return false;
  const char* const last = text + length;
  const char* cursor = text;
  for (int32_t stored = 0; stored < count; ++stored) {
    const auto* open = static_cast<const char*>(std::memchr(cursor, '<', last - cursor));
    const auto* close =
        open ? static_cast<const char*>(std::memchr(open, '>', last - open)) : nullptr;
    if (close == nullptr) return false;
    long long vertex = 0;
    long long texture = 0;
    scan_.ScanPair(open, static_cast<size_t>(close - open + 1), &vertex, &texture);
    StorePair(vertices, textures, count, stored, CornerIndex(vertex), CornerIndex(texture));
    cursor = close + 1;
  }
  // Text after a face's last pair on its line is not read.
  return true;
}

// Blanks between the pairs, a line end anywhere (also inside a pair), and
// lines of any length, delivered by the stream in pieces.
bool MeshBodyReader::ReadAsciiPairsFromStream(int32_t* vertices, int32_t* textures, int32_t count) {
  pairText_.clear();
  size_t cursor = 0;
  bool lineOpen = false;
  int32_t stored = 0;
  while (stored < count) {
    const size_t open = pairText_.find('<', cursor);
    const size_t close = open == std::string::npos ? open : pairText_.find('>', open);
    if (close == std::string::npos) {
      // Keep a pair that the next piece completes; drop text before it.
      pairText_.erase(0, open == std::string::npos ? pairText_.size() : open);
      cursor = 0;
      if (!AppendPairPiece(&lineOpen)) return false;
      continue;
    }
    long long vertex = 0;
    long long texture = 0;
    scan_.ScanPair(pairText_.data() + open, close - open + 1, &vertex, &texture);
    StorePair(vertices, textures, count, stored, CornerIndex(vertex), CornerIndex(texture));
    ++stored;
    cursor = close + 1;
  }
  // Text after a face's last pair on its line is not read.
  if (lineOpen) SkipRestOfLine(stream_);
  return true;
}

bool MeshBodyReader::AppendPairPiece(bool* lineOpen) {
  if (stream_.Tell() >= end_ || stream_.AtEnd()) return false;
  char piece[kPairPieceCapacity];
  const int result = stream_.ReadLine(piece, kPairPieceCapacity);
  if (result == kLineNone) return false;
  pairText_.append(piece);
  *lineOpen = result == kLinePiece;
  // A line end parts the text on either side of it, as a blank does; the
  // boundary between two pieces of one line does not.
  if (!*lineOpen) pairText_.push_back(' ');
  return true;
}

}  // namespace

bool ReadMeshBody(HostStream& stream, bool ascii, int64_t end, HostMesh& mesh) {
  MeshBodyReader reader(stream, ascii, end, mesh);
  return reader.Read();
}
