#include "tools/cobtool/hosting/written_contents.h"

#include <cstdint>
#include <string>

#include "format/counted_string.h"
#include "format/text.h"
#include "host/stream.h"
#include "refhost/file_stream.h"
#include "refhost/ref_services.h"
#include "tools/cobtool/commands/dump.h"

namespace {

// A binary channel of this minor version or lower gives its type as a code.
constexpr int16_t kLastCodedMinor = 4;

// The key count a channel's body starts with, after the name and the type,
// read as the import reads it: 16 bits of either sign.
int64_t ChannelKeyCount(HostStream& stream, bool ascii, const ChunkHeader& header) {
  // An ASCII chunk's size counts from its header line's line feed.
  stream.Seek(header.dataStart + (ascii ? 1 : 0), kSeekFromStart);
  if (ascii) {
    std::string line;
    unsigned long long flags = 0;
    long long count = 0;
    for (int skipped = 0; skipped < 2; ++skipped) ReadWholeLine(stream, &line);
    if (!ReadWholeLine(stream, &line) ||
        ScanLine(line.c_str(), "flags %llx frames %lld", &flags, &count) != 2) {
      return 0;
    }
    return SixteenBitCount(count);
  }
  char text[256];
  ReadCountedString(stream, text, sizeof text);
  int16_t code = 0, flags = 0, count = 0;
  if (header.minor <= kLastCodedMinor) {
    stream.ReadInt16(&code);
  } else {
    ReadCountedString(stream, text, sizeof text);
  }
  stream.ReadInt16(&flags);
  return stream.ReadInt16(&count) ? static_cast<uint16_t>(count) : 0;
}

}  // namespace

WrittenContents CountWrittenContents(HostStream& stream, const ChunkListing& listing) {
  WrittenContents contents;
  for (const ListedChunk& chunk : listing.chunks) {
    const ChunkHeader& header = chunk.header;
    if (header.IsType("Grou") || header.IsType("PolH") || header.IsType("Bone")) {
      ++contents.objects;
    } else if (header.IsType("Mat1")) {
      ++contents.materials;
    } else if (header.IsType("Chan")) {
      contents.keys += ChannelKeyCount(stream, listing.ascii, header);
    }
  }
  return contents;
}

bool CountWrittenFile(const std::string& path, WrittenContents* contents) {
  std::string ignored;
  std::unique_ptr<FileStream> stream = FileStream::Open(path, FileStream::Mode::kRead, &ignored);
  if (!stream) return false;
  RefServices unheard;
  ChunkListing listing;
  if (!ListChunks(*stream, unheard, &listing)) return false;
  *contents = CountWrittenContents(*stream, listing);
  return true;
}
