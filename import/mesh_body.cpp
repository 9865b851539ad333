#include "import/mesh_body.h"

#include <algorithm>
#include <string>
#include <vector>

#include "format/chunk.h"
#include "format/text.h"
#include "host/object.h"
#include "host/stream.h"
#include "import/chunk_limit.h"

namespace {

// Bit of a face's file flags that makes it a hole, in both forms.
constexpr int kFileHoleFlag = 8;
// Count flags of the host's mesh: keep or discard what the arrays hold.
constexpr int kKeepContents = 0;
constexpr int kDiscardContents = 1;
// Pair text is read in pieces of at most this many characters minus one.
constexpr int32_t kPairPieceCapacity = 250;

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
        sizes_(ascii ? kAsciiSizes : kBinarySizes) {}

  bool Read() { return ReadVertices() && ReadTextureVertices() && ReadFaces(); }

 private:
  int64_t BytesLeft() const { return end_ - stream_.Tell(); }
  int32_t Fit(int64_t count, int64_t recordSize, bool* cut) const {
    return CountThatFits(count, BytesLeft(), recordSize, cut);
  }
  bool ReadRecordLine();
  bool ReadVertices();
  bool ReadTextureVertices();
  bool ReadFaces();
  bool ReadFace(int32_t face, bool textured);
  bool ReadFaceHead(FaceHead* head);
  bool ReadBinaryPairs(int32_t face, int32_t count, bool textured);
  bool ReadAsciiPairs(int32_t face, int32_t count, bool textured);
  bool AppendPairPiece(bool* lineOpen);

  HostStream& stream_;
  const bool ascii_;
  const int64_t end_;
  HostMesh& mesh_;
  const RecordSizes sizes_;
  char line_[kLineBufferSize] = {};
  // One face's pairs, kept for the whole chunk so faces cost no allocation.
  std::vector<int32_t> binaryPairs_;
  std::string pairText_;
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
  if (stream_.Tell() >= end_) return false;
  return ReadLineDroppingRest(stream_, line_, kLineBufferSize);
}

bool MeshBodyReader::ReadVertices() {
  bool cut = false;
  const int32_t count = Fit(ReadCount(stream_, ascii_, "World Vertices %lld"), sizes_.vertex, &cut);
  if (count == 0) return !cut;
  mesh_.SetVertexCount(count, kDiscardContents);
  Vec3f* vertices = mesh_.Vertices();
  if (vertices == nullptr) return false;
  if (!ascii_) {
    stream_.Read(vertices, count * static_cast<int32_t>(sizeof(Vec3f)));
    return !cut;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadRecordLine()) {
      mesh_.SetVertexCount(i, kKeepContents);
      return false;
    }
    ScanLine(line_, "\n%f %f %f", &vertices[i].x, &vertices[i].y, &vertices[i].z);
  }
  return !cut;
}

bool MeshBodyReader::ReadTextureVertices() {
  bool cut = false;
  const int32_t count =
      Fit(ReadCount(stream_, ascii_, "Texture Vertices %lld"), sizes_.textureVertex, &cut);
  if (count == 0) return !cut;
  mesh_.SetTextureVertexCount(count, kDiscardContents);
  float* uv = mesh_.TextureVertices();
  if (uv == nullptr) return false;
  if (!ascii_) {
    stream_.Read(uv, count * 2 * static_cast<int32_t>(sizeof(float)));
    return !cut;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadRecordLine()) {
      mesh_.SetTextureVertexCount(i, kKeepContents);
      return false;
    }
    ScanLine(line_, "\n%f %f", &uv[2 * i], &uv[2 * i + 1]);
  }
  return !cut;
}

bool MeshBodyReader::ReadFaces() {
  bool cut = false;
  const int32_t count = Fit(ReadCount(stream_, ascii_, "Faces %lld"), sizes_.face, &cut);
  mesh_.SetFaceCount(count, -1, kDiscardContents);
  const bool textured = mesh_.TextureVertexCount() > 0;
  if (textured) mesh_.EnableFaceTextureIndices(1, kDiscardContents);
  mesh_.AllocFaceFlags();
  mesh_.AllocFaceMaterials();
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadFace(i, textured)) {
      // Only whole faces stay: a face the chunk holds in part is dropped.
      mesh_.SetFaceCount(i, -1, kKeepContents);
      return false;
    }
  }
  return !cut;
}

bool MeshBodyReader::ReadFace(int32_t face, bool textured) {
  FaceHead head;
  if (!ReadFaceHead(&head)) return false;
  // More corners than the rest of the chunk can hold: the face is not whole.
  const int32_t corners = head.vertexCount;
  if (corners > BytesLeft() / sizes_.pair) return false;
  mesh_.FaceFlags(face) |= kFaceVisibleFlags | (head.hole ? kFaceHoleFlag : 0);
  mesh_.SetFaceVertexCount(face, corners);
  mesh_.FaceMaterial(face) = head.material;
  if (corners == 0) return true;
  return ascii_ ? ReadAsciiPairs(face, corners, textured)
                : ReadBinaryPairs(face, corners, textured);
}

bool MeshBodyReader::ReadFaceHead(FaceHead* head) {
  if (!ascii_) {
    uint8_t raw[3];
    if (BytesLeft() < 3 || stream_.Read(raw, 3) != 3) return false;
    head->hole = (raw[0] & kFileHoleFlag) != 0;
    head->vertexCount = static_cast<uint16_t>(raw[1] | (raw[2] << 8));
    if (!head->hole) {
      if (BytesLeft() < 2) return false;
      int16_t material = 0;
      stream_.ReadInt16(&material);
      head->material = static_cast<uint16_t>(material);
    }
    return true;
  }
  if (!ReadRecordLine()) return false;
  long long vertexCount = 0;
  long long flags = 0;
  long long material = 0;
  if (line_[0] == 'F') {
    ScanLine(line_, "Face verts %lld flags %lld mat %lld", &vertexCount, &flags, &material);
    head->hole = (flags & kFileHoleFlag) != 0;
  } else {
    ScanLine(line_, "\nHole verts %lld", &vertexCount);
    head->hole = true;
  }
  // The corner count is 16 bits wide; any other value counts nothing.
  if (vertexCount < 0 || vertexCount > UINT16_MAX) return false;
  head->vertexCount = static_cast<uint16_t>(vertexCount);
  head->material = static_cast<uint16_t>(LowBits16(material));
  return true;
}

bool MeshBodyReader::ReadBinaryPairs(int32_t face, int32_t count, bool textured) {
  const size_t needed = 2 * static_cast<size_t>(count);
  if (binaryPairs_.size() < needed) binaryPairs_.resize(needed + 20);
  const int32_t bytes = stream_.Read(binaryPairs_.data(), count * 8);
  const int32_t pairs = std::max(bytes, 0) / 8;
  int32_t* vertices = mesh_.FaceVertices(face);
  int32_t* textures = textured ? mesh_.FaceTextureIndices(face) : nullptr;
  for (int32_t k = 0; k < pairs; ++k) {
    StorePair(vertices, textures, count, k, binaryPairs_[2 * k], binaryPairs_[2 * k + 1]);
  }
  return pairs == count;
}

// The pairs "<vertex,texture>" of one face, on the lines after its head:
// blanks between them, a line end anywhere (also inside a pair), and lines
// of any length, delivered by the stream in pieces.
bool MeshBodyReader::ReadAsciiPairs(int32_t face, int32_t count, bool textured) {
  int32_t* vertices = mesh_.FaceVertices(face);
  int32_t* textures = textured ? mesh_.FaceTextureIndices(face) : nullptr;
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
    // Scan the pair on its own: the scan then never runs over the text after
    // it, however long the line.
    const char saved = pairText_[close + 1];
    pairText_[close + 1] = '\0';
    long long vertex = 0;
    long long texture = 0;
    ScanLine(pairText_.data() + open, "<%lld,%lld>", &vertex, &texture);
    pairText_[close + 1] = saved;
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
