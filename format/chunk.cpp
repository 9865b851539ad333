/*
 * Reads and writes the framing of a chunked file in an ASCII and a binary form: a fixed file
 * header, then chunks whose headers each state a size. On reading, ReadChunkHeader fills a
 * ChunkHeader and records dataStart, from which End gives the place the skipping functions seek
 * to. On writing, BeginChunk and EndChunk bracket the body, and dataStart must stay unchanged
 * between them because it locates the size field. In the ASCII form the reader sets dataStart on
 * the header line's line feed, the writer one byte after it. ChunkHeaderStartsAt moves the stream,
 * so its callers here seek again afterwards.
 */
#include "format/chunk.h"

#include <cstdio>
#include <cstring>

#include "common/little_endian.h"
#include "format/text.h"
#include "host/services.h"
#include "host/stream.h"

namespace {

constexpr char kSignature[] = "Caligari V";
constexpr int kSignatureLength = 10;
constexpr int kFormByte = 15;
constexpr int kEndianByte = 16;
constexpr int kLastByte = 31;
constexpr int kBinaryChunkHeaderSize = 20;
constexpr int kAsciiSizeDigits = 8;

constexpr char kHeaderNotFound[] = "Caligari header NOT found!";
constexpr char kIntelOnly[] = "Intel based machines only";
constexpr char kHeaderCorrupted[] = "Caligari header corrupted!";

// The copy works at any address, aligned or not, and the machine's byte order does not matter
// because IsType loads both of its sides the same way.
uint32_t TypeValue(const char* four) {
  uint32_t value;
  std::memcpy(&value, four, 4);
  return value;
}

// A chunk header line at position, and position the start of a line: a
// header parsed from inside a line (its type taken from the middle of the
// previous chunk's header) is none.
bool HeaderLineStartsAt(HostStream& stream, int64_t position) {
  char before = 0;
  // The scan's %4c takes any four characters, so a read starting one byte late in "Grou V0.01 Id
  // ..." would still parse, with the type "rou ". Requiring a line feed just before position rules
  // that out.
  return stream.Seek(position - 1, kSeekFromStart) == position - 1 &&
         stream.Read(&before, 1) == 1 && before == '\n' &&
         ChunkHeaderStartsAt(stream, true, position);
}

}  // namespace

bool ParseChunkHeaderLine(const char* line, ChunkHeader* header) {
  long long major = 0, minor = 0, id = 0, parentId = 0, size = 0;
  const bool parsed = ScanLine(line, "%4c V%lld.%lld Id %lld Parent %lld Size %lld", header->type,
                               &major, &minor, &id, &parentId, &size) == 6;
  // The fields are stored even when the scan stopped early, with zero for each number it did not
  // reach, so only the return value tells whether header is usable.
  header->major = LowBits16(major);
  header->minor = LowBits16(minor);
  header->id = LowBits32(id);
  header->parentId = LowBits32(parentId);
  header->size = LowBits32(size);
  // A size beyond the field's 32 bits is no size: taking its low bits
  // would send the reader to some other place in the file.
  return parsed && size <= INT32_MAX;
}

bool ChunkHeaderStartsAt(HostStream& stream, bool ascii, int64_t position) {
  ChunkHeader header;
  return stream.Seek(position, kSeekFromStart) == position &&
         ReadChunkHeader(stream, ascii, &header) != 0;
}

bool ChunkHeader::IsType(const char* fourCharacters) const {
  return TypeValue(type) == TypeValue(fourCharacters);
}

void ChunkHeader::Set(const char* fourCharacters, int16_t majorVersion, int16_t minorVersion,
                      int32_t chunkId, int32_t parentChunkId) {
  std::memcpy(type, fourCharacters, 4);
  major = majorVersion;
  minor = minorVersion;
  id = chunkId;
  parentId = parentChunkId;
  size = 0;
  dataStart = 0;
}

int CheckFileHeader(HostStream& stream, HostServices& services, bool* ascii) {
  // A short file leaves the missing bytes zero, never uninitialised.
  uint8_t header[kFileHeaderSize] = {};
  stream.Read(header, kFileHeaderSize);

  bool failed = false;
  for (int i = 0; i < kSignatureLength; ++i) {
    if (header[i] != static_cast<uint8_t>(kSignature[i])) {
      services.ReportMessage(kSeverityError, kHeaderNotFound);
      failed = true;
    }
  }
  if (header[kEndianByte] == 'L' && header[kEndianByte + 1] == 'H') {
    *ascii = header[kFormByte] == 'A';
    // The last byte must end a line. This failure has no message of its own and shows only in the
    // closing report.
    if (!failed && header[kLastByte] != '\n' && header[kLastByte] != '\r') {
      failed = true;
    }
  } else {
    services.ReportMessage(kSeverityError, kIntelOnly);
    failed = true;
  }
  // When the header ends in CR LF, the line feed is a 33rd byte. It is consumed here so that the
  // first chunk header is read from its true start; any other byte is put back.
  if (header[kLastByte] == '\r') {
    uint8_t next = 0;
    if (stream.Read(&next, 1) == 1 && next != '\n') {
      stream.Seek(-1, kSeekFromCurrent);
    }
  }
  if (failed) services.ReportMessage(kSeverityError, kHeaderCorrupted);
  return failed ? 0 : 1;
}

void WriteFileHeader(HostStream& stream, bool ascii) {
  char header[kFileHeaderSize];
  std::memcpy(header, "Caligari V00.01", 15);
  header[kFormByte] = ascii ? 'A' : 'B';
  header[kEndianByte] = 'L';
  header[kEndianByte + 1] = 'H';
  // Thirteen blanks fill bytes 18 to 30, between "LH" and the line feed at 31.
  std::memset(header + 18, ' ', 13);
  header[kLastByte] = '\n';
  stream.Write(header, kFileHeaderSize);
}

int ReadChunkHeader(HostStream& stream, bool ascii, ChunkHeader* header) {
  *header = ChunkHeader{};
  // At the end of the stream the header stays zeroed, dataStart included.
  if (stream.AtEnd()) return 0;
  bool ok = false;
  if (ascii) {
    char line[kLineBufferSize];
    ok = stream.ReadLine(line, kLineBufferSize) != kLineNone && ParseChunkHeaderLine(line, header);
  } else {
    uint8_t raw[kBinaryChunkHeaderSize];
    ok = stream.Read(raw, kBinaryChunkHeaderSize) == kBinaryChunkHeaderSize;
    if (ok) {
      std::memcpy(header->type, raw, 4);
      header->major = LoadLittleEndian<int16_t>(raw + 4);
      header->minor = LoadLittleEndian<int16_t>(raw + 6);
      header->id = LoadLittleEndian<int32_t>(raw + 8);
      header->parentId = LoadLittleEndian<int32_t>(raw + 12);
      header->size = LoadLittleEndian<int32_t>(raw + 16);
    }
  }
  // ASCII sizes count from the header line's line feed.
  header->dataStart = stream.Tell() - (ascii ? 1 : 0);
  // A negative size would put the chunk's end at or before its own header,
  // and a reader skipping by it would never get past it.
  if (header->size < 0) ok = false;
  return ok ? 1 : 0;
}

int SkipChunk(HostStream& stream, const ChunkHeader& header) {
  const int64_t end = header.End();
  return stream.Seek(end, kSeekFromStart) == end ? 1 : 0;
}

int SkipToNextChunk(HostStream& stream, bool ascii, const ChunkHeader& header, int64_t readTo) {
  const int64_t end = header.End();
  if (ascii && readTo > end && !ChunkHeaderStartsAt(stream, true, end) &&
      ChunkHeaderStartsAt(stream, true, readTo)) {
    return stream.Seek(readTo, kSeekFromStart) == readTo ? 1 : 0;
  }
  return SkipChunk(stream, header);
}

ShiftedChunkEnd FindShiftedChunkEnd(HostStream& stream, const ChunkHeader& header) {
  // This takes dataStart to be on the line feed, so header must come from ReadChunkHeader, not
  // from BeginChunk.
  const int64_t body = header.dataStart + 1;
  const int64_t end = header.End();
  ShiftedChunkEnd found;
  if (!HeaderLineStartsAt(stream, end) && stream.Seek(body, kSeekFromStart) == body) {
    const int64_t last = end + (end - body);
    char line[kLineBufferSize];
    for (int64_t lines = 0; found.position < 0; ++lines) {
      const int64_t at = stream.Tell();
      if (at > last || !ReadLineDroppingRest(stream, line, kLineBufferSize)) break;
      // Here lines is the number of body lines before at. If 100 body lines each gained a carriage
      // return, the next header lies 100 bytes past end, so distance and lines are both 100 and
      // lineEnds becomes true.
      const int64_t distance = at > end ? at - end : end - at;
      ChunkHeader candidate;
      if (distance <= lines && ParseChunkHeaderLine(line, &candidate) && candidate.size >= 0) {
        found = {at, distance == lines};
      }
    }
  }
  stream.Seek(body, kSeekFromStart);
  return found;
}

const char* FormatChunkHeaderLine(const ChunkHeader& header, long size, LineFormatter* line) {
  char type[5];
  std::memcpy(type, header.type, 4);
  type[4] = '\0';
  // The returned text belongs to line and lasts only until line is formatted again or destroyed.
  return line->Format("%s V%d.%02d Id %ld Parent %ld Size %08ld", type,
                      static_cast<int>(header.major), static_cast<int>(header.minor),
                      static_cast<long>(header.id), static_cast<long>(header.parentId), size);
}

void BeginChunk(HostStream& stream, bool ascii, ChunkHeader* header) {
  if (ascii) {
    LineFormatter line;
    FormatChunkHeaderLine(*header, 0, &line);
    WriteLine(stream, line.data(), line.size());
  } else {
    uint8_t raw[kBinaryChunkHeaderSize];
    std::memcpy(raw, header->type, 4);
    StoreLittleEndian(raw + 4, header->major);
    StoreLittleEndian(raw + 6, header->minor);
    StoreLittleEndian(raw + 8, header->id);
    StoreLittleEndian(raw + 12, header->parentId);
    StoreLittleEndian(raw + 16, int32_t{0});
    stream.Write(raw, kBinaryChunkHeaderSize);
  }
  header->dataStart = stream.Tell();
}

void EndChunk(HostStream& stream, bool ascii, const ChunkHeader& header) {
  const int64_t end = stream.Tell();
  const int64_t body = end - header.dataStart;
  if (ascii) {
    // The eight size digits stand just before the header line's line feed.
    char digits[24];
    // The extra one counts the line feed, where the reader starts. With that line feed at byte 59
    // and a body of 100 bytes, dataStart is 60 and end is 160; the size written is 101, and the
    // reader's 59 + 101 gives 160 again.
    std::snprintf(digits, sizeof digits, "%08ld", static_cast<long>(body + 1));
    stream.Seek(header.dataStart - 1 - kAsciiSizeDigits, kSeekFromStart);
    stream.Write(digits, kAsciiSizeDigits);
  } else {
    // The size is the last four bytes of the 20-byte binary header.
    stream.Seek(header.dataStart - 4, kSeekFromStart);
    stream.WriteInt32(static_cast<int32_t>(body));
  }
  stream.Seek(end, kSeekFromStart);
}
