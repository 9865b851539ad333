/*
 * Lists a file's chunks from their headers alone and prints the list as a table or as JSON. The
 * run opens the file, tests its header, steps from chunk to chunk by their sizes, and then links
 * children to parents in a second pass over the finished list. The stream's position is shared by
 * the stepping and its helpers: the helpers move it freely, and the stepping loop sets it again
 * before the next header is read. Both printers work from the finished listing and never touch the
 * stream.
 */
#include "tools/cobtool/commands/dump.h"

#include <cinttypes>
#include <cstdio>
#include <unordered_map>

#include "format/text.h"
#include "host/stream.h"
#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/files/input_file.h"
#include "common/json_writer.h"
#include "common/number_text.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

// True when the byte before the chunk's end can be read: the whole body is
// in the file.
bool ChunkIsWhole(HostStream& stream, const ChunkHeader& header) {
  // An empty body has no last byte to test; End() - 1 would fall before the body.
  if (header.End() == header.dataStart) return true;
  uint8_t last = 0;
  // The byte is read as well as sought, because a seek alone need not fail past the end of a file.
  // With End() at 150, byte 149 must be readable: a file of 150 bytes passes, one of 149 does not.
  return stream.Seek(header.End() - 1, kSeekFromStart) == header.End() - 1 &&
         stream.Read(&last, 1) == 1;
}

// The start of the line after the one position falls in, when position is
// inside a line and a chunk header starts at that next line; else position.
int64_t NextHeaderLine(HostStream& stream, int64_t position) {
  uint8_t before = 0;
  const bool atLineStart = stream.Seek(position - 1, kSeekFromStart) == position - 1 &&
                           stream.Read(&before, 1) == 1 && before == '\n';
  // A position at a line start is kept even when no header begins there, so the stepping loop then
  // reports an unreadable header instead of skipping a line.
  if (atLineStart || ChunkHeaderStartsAt(stream, true, position)) return position;
  std::string rest;
  // The tests above moved the stream, so it goes back before the rest of the line is read. If
  // position is 120 and the line feed is at 125, the next line starts at 126, and 126 is returned
  // only if a header begins there.
  stream.Seek(position, kSeekFromStart);
  if (!ReadWholeLine(stream, &rest)) return position;
  const int64_t nextLine = stream.Tell();
  return ChunkHeaderStartsAt(stream, true, nextLine) ? nextLine : position;
}

std::string TypeText(const ChunkHeader& header) {
  // The length is given because the type is a fixed array, compared with padded names such as "END
  // "; its spaces are kept and no terminating zero is needed.
  return std::string(header.type, sizeof header.type);
}

// "none", the parent's place and id, or an id that no chunk listed has.
std::string ParentText(const ListedChunk& chunk) {
  // For parent id 42 this gives "[3] id 42" when the chunk at place 3 has that id, and "id 42, no
  // chunk listed has it" when none does.
  const std::string id = "id " + std::to_string(chunk.header.parentId);
  if (chunk.parentIndex) return "[" + std::to_string(*chunk.parentIndex) + "] " + id;
  return chunk.header.parentId == 0 ? "none" : id + ", no chunk listed has it";
}

void StepThroughChunks(HostStream& stream, ChunkListing* listing) {
  for (;;) {
    const int64_t offset = stream.Tell();
    // Set before anything can end the loop, so every way out leaves the offset of the header being
    // tried or just read.
    listing->stopOffset = offset;
    if (stream.AtEnd()) {
      listing->end = ListingEnd::kEndOfFile;
      return;
    }
    ChunkHeader header;
    if (!ReadChunkHeader(stream, listing->ascii, &header)) {
      listing->end = ListingEnd::kUnreadableHeader;
      return;
    }
    // Added before the tests below, so an END chunk and a chunk cut off by the end of the file are
    // both listed.
    listing->chunks.push_back({offset, header});
    if (header.IsType("END ")) {
      listing->end = ListingEnd::kEndChunk;
      return;
    }
    if (!ChunkIsWhole(stream, header)) {
      listing->end = ListingEnd::kChunkPastEnd;
      return;
    }
    // The reference stays valid because nothing is added to the vector until the next round.
    ListedChunk& listed = listing->chunks.back();
    listed.next = listing->ascii ? NextHeaderLine(stream, header.End()) : header.End();
    listed.sizeEndsMidLine = listed.next != header.End();
    // The whole-body test and the line search leave the stream elsewhere; the next round takes its
    // offset from here.
    stream.Seek(listed.next, kSeekFromStart);
  }
}

// A parent may be listed after its child, so every id is known first.
void FindParents(std::vector<ListedChunk>& chunks) {
  std::unordered_map<int32_t, size_t> firstWithId;
  // emplace keeps the entry already there, so with id 5 at places 1 and 4, children of 5 are
  // linked to place 1.
  for (size_t i = 0; i < chunks.size(); ++i) firstWithId.emplace(chunks[i].header.id, i);
  for (ListedChunk& chunk : chunks) {
    if (chunk.header.parentId == 0) continue;
    const auto found = firstWithId.find(chunk.header.parentId);
    if (found != firstWithId.end()) chunk.parentIndex = found->second;
  }
}

}  // namespace

bool ListChunks(HostStream& stream, HostServices& services, ChunkListing* listing) {
  *listing = ChunkListing{};
  // Stepping starts wherever this test leaves the stream, so nothing may move it in between.
  if (!CheckFileHeader(stream, services, &listing->ascii)) return false;
  StepThroughChunks(stream, listing);
  FindParents(listing->chunks);
  return true;
}

// These words are values in the JSON output; renaming one changes what its readers have to match.
const char* ListingEndWord(ListingEnd end) {
  switch (end) {
    case ListingEnd::kEndChunk:
      return "end_chunk";
    case ListingEnd::kEndOfFile:
      return "end_of_file";
    case ListingEnd::kUnreadableHeader:
      return "unreadable_header";
    case ListingEnd::kChunkPastEnd:
      return "chunk_past_end";
  }
  return "";
}

std::string ListingEndSentence(ListingEnd end, int64_t stopOffset) {
  char text[160];
  // int64_t may be long or long long depending on the platform; this copy matches %lld on both.
  const long long offset = stopOffset;
  switch (end) {
    case ListingEnd::kEndChunk:
      std::snprintf(text, sizeof text, "stopped at the END chunk at offset %lld", offset);
      break;
    case ListingEnd::kEndOfFile:
      std::snprintf(text, sizeof text, "stopped: the file ends at offset %lld without an END chunk",
                    offset);
      break;
    case ListingEnd::kUnreadableHeader:
      std::snprintf(text, sizeof text, "stopped: no chunk header can be read at offset %lld",
                    offset);
      break;
    case ListingEnd::kChunkPastEnd:
      std::snprintf(text, sizeof text,
                    "stopped: the chunk at offset %lld runs past the end of the file", offset);
      break;
  }
  return text;
}

std::string DumpText(const std::string& fileName, const ChunkListing& listing) {
  std::string text = EscapedName(fileName) + ": " + (listing.ascii ? "ascii" : "binary") +
                     " form, " +
                     Counted(static_cast<int64_t>(listing.chunks.size()), "chunk", "chunks") +
                     "\n";
  text += "      #      offset  type  version          id        size  parent\n";
  for (const ListedChunk& chunk : listing.chunks) {
    const ChunkHeader& h = chunk.header;
    char line[240];
    // The place is the element's distance from the start of the vector, so the loop must hold a
    // reference, not a copy. Version 6 with minor 5 prints as V6.05.
    std::snprintf(line, sizeof line,
                  "%7lld  %10lld  %s  V%d.%02d  %10" PRId32 "  %10" PRId32 "  %s\n",
                  static_cast<long long>(&chunk - listing.chunks.data()),
                  static_cast<long long>(chunk.offset), EscapedText(TypeText(h)).c_str(), h.major,
                  h.minor, h.id, h.size, ParentText(chunk).c_str());
    text += line;
    if (chunk.sizeEndsMidLine) {
      std::snprintf(line, sizeof line,
                    "                     (its size ends inside a line at %lld; the next chunk"
                    " header starts at %lld)\n",
                    static_cast<long long>(h.End()), static_cast<long long>(chunk.next));
      text += line;
    }
  }
  return text + ListingEndSentence(listing.end, listing.stopOffset) + "\n";
}

std::string DumpJson(const std::string& fileName, const ChunkListing& listing) {
  JsonWriter json;
  json.BeginObject();
  json.Key("file").String(fileName);
  json.Key("form").String(listing.ascii ? "ascii" : "binary");
  json.Key("chunks").BeginArray();
  for (const ListedChunk& chunk : listing.chunks) {
    const ChunkHeader& h = chunk.header;
    json.BeginObject();
    json.Key("index").Int(static_cast<int64_t>(&chunk - listing.chunks.data()));
    json.Key("offset").Int(chunk.offset);
    json.Key("type").String(TypeText(h));
    json.Key("major").Int(h.major);
    json.Key("minor").Int(h.minor);
    json.Key("id").Int(h.id);
    // null keeps "no parent listed" apart from place 0. A null parentIndex beside a numeric
    // parentId means that no listed chunk has that id.
    json.Key("parentIndex");
    if (chunk.parentIndex) {
      json.Int(static_cast<int64_t>(*chunk.parentIndex));
    } else {
      json.Null();
    }
    json.Key("parentId");
    if (h.parentId != 0) {
      json.Int(h.parentId);
    } else {
      json.Null();
    }
    json.Key("size").Int(h.size);
    // Present only when the next header is not where the size ends.
    if (chunk.sizeEndsMidLine) json.Key("nextAt").Int(chunk.next);
    json.EndObject();
  }
  json.EndArray();
  json.Key("end").BeginObject();
  json.Key("reason").String(ListingEndWord(listing.end));
  json.Key("offset").Int(listing.stopOffset);
  json.EndObject();
  json.EndObject();
  return json.text() + "\n";
}

int RunDump(const CommandLine& line, CobtoolOutput* output) {
  InputStream stream = OpenInputFile(line.input, &output->err);
  if (!stream) return kExitFileError;
  RefServices services;
  ChunkListing listing;
  // Only a failed header test is an error here. A listing that stops early, at a cut-off chunk
  // say, is still printed with its reason and exits as done.
  if (!ListChunks(*stream, services, &listing)) {
    ReportHeaderFailure(line.input, services.messages(), line.verbose, &output->err);
    return kExitFileError;
  }
  output->out += line.json ? DumpJson(line.input, listing) : DumpText(line.input, listing);
  return kExitDone;
}
