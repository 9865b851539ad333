// File header and chunk framing shared by reading and writing.
#pragma once

#include <cstdint>

class HostServices;
class HostStream;

constexpr int kFileHeaderSize = 32;
// ASCII lines are read through a buffer of this size.
constexpr int kLineBufferSize = 256;

// The decoded header of one chunk. The chunk ends at dataStart + size.
struct ChunkHeader {
  char type[4];
  int16_t major;
  int16_t minor;
  int32_t id;
  int32_t parentId;
  int32_t size;
  int64_t dataStart;  // where the counting of size begins; not on file

  // Compares the four type characters, e.g. IsType("PolH").
  bool IsType(const char* fourCharacters) const;
  // Fills type, version, id and parent id; clears size and dataStart.
  void Set(const char* fourCharacters, int16_t majorVersion, int16_t minorVersion, int32_t chunkId,
           int32_t parentChunkId);
  int64_t End() const { return dataStart + size; }
};

// Reads and tests the 32-byte file header, reporting each failure with
// severity 1. Sets *ascii for the ASCII form. Returns non-zero when the file
// may be read.
int CheckFileHeader(HostStream& stream, HostServices& services, bool* ascii);
void WriteFileHeader(HostStream& stream, bool ascii);

// Parses an ASCII chunk header line into header (dataStart aside); false
// unless it holds all six fields and a size that fits its field.
bool ParseChunkHeaderLine(const char* line, ChunkHeader* header);
// Reads the next chunk header; returns non-zero on success. A header with a
// negative size is not readable. dataStart is set in either case.
int ReadChunkHeader(HostStream& stream, bool ascii, ChunkHeader* header);
// Moves to the chunk's end; non-zero when the stream got there.
int SkipChunk(HostStream& stream, const ChunkHeader& header);
// True when a chunk header can be read at position; the stream is left
// wherever the attempt ended.
bool ChunkHeaderStartsAt(HostStream& stream, bool ascii, int64_t position);
// Moves to where the next chunk begins, given where the chunk's reader
// stopped (readTo): the chunk's end, except in the ASCII form when the reader
// read past that end and a chunk header line starts where it stopped but
// none at the end. The size field was then short (a body edited by hand) and
// the next chunk starts at readTo. Non-zero when the stream got there.
int SkipToNextChunk(HostStream& stream, bool ascii, const ChunkHeader& header, int64_t readTo);

// ASCII form, for a chunk whose header was just read: when no chunk header
// line starts at its stated end, the start of the next chunk header line
// that lies within the distance a change of line ends explains: one byte per
// line, so no farther from the stated end than the lines before it, and
// after the end no farther than the stated body is long. Within that reach
// the first such line is the nearest the chunk's own lines can explain;
// later ones lie past other chunks. position is -1 when the stated end
// stands or no such line is near; lineEnds says whether the distance is
// the line count itself, as a change of every line end gives (a size edited
// by hand is off by some other amount). The stream is left at the body.
struct ShiftedChunkEnd {
  int64_t position = -1;
  bool lineEnds = false;
};
ShiftedChunkEnd FindShiftedChunkEnd(HostStream& stream, const ChunkHeader& header);

class LineFormatter;

// The ASCII header line of a chunk with the size given, without its line
// feed: eight digits at least, more when the size needs them.
const char* FormatChunkHeaderLine(const ChunkHeader& header, long size, LineFormatter* line);

// Writes the header with size 0 and records dataStart; EndChunk writes the
// real size over it and returns to the end of the body.
void BeginChunk(HostStream& stream, bool ascii, ChunkHeader* header);
void EndChunk(HostStream& stream, bool ascii, const ChunkHeader& header);
