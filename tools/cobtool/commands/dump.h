// cobtool dump: the chunk list of a file, read without importing it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/chunk.h"

class HostServices;
class HostStream;
struct CobtoolOutput;
struct CommandLine;

struct ListedChunk {
  int64_t offset;  // where the chunk header begins
  ChunkHeader header;
  // ASCII: the size ends inside a line at which no chunk header starts,
  // and one starts at the next line; the listing goes on from there. Files
  // whose bodies were edited without their sizes look like this.
  bool sizeEndsMidLine = false;
  int64_t next = 0;  // where the next chunk header was read
  // The first chunk listed whose id is this one's parent id; none for
  // parent id 0, which names no parent, or an id no chunk listed has.
  std::optional<size_t> parentIndex;
};

// Why the listing stopped.
enum class ListingEnd {
  kEndChunk,          // at the END chunk
  kEndOfFile,         // the file ends where a chunk header should begin
  kUnreadableHeader,  // the bytes at stopOffset are no chunk header
  kChunkPastEnd,      // the last chunk listed runs past the end of the file
};

struct ChunkListing {
  bool ascii = false;
  std::vector<ListedChunk> chunks;
  ListingEnd end = ListingEnd::kEndOfFile;
  int64_t stopOffset = 0;  // the last chunk's offset, or where reading stopped
};

// Tests the file header (its messages go to services) and lists the chunks
// by their sizes, the way the import driver steps through them. Returns
// false, listing nothing, when the header test fails.
bool ListChunks(HostStream& stream, HostServices& services, ChunkListing* listing);

// Why the listing stopped and where, as a sentence ("stopped: ...") and as
// the word --json gives ("end_chunk", "unreadable_header"...).
std::string ListingEndSentence(ListingEnd end, int64_t offset);
const char* ListingEndWord(ListingEnd end);

// The listing as text lines or as one JSON line, each ending in a line feed.
std::string DumpText(const std::string& fileName, const ChunkListing& listing);
std::string DumpJson(const std::string& fileName, const ChunkListing& listing);

// cobtool dump: lists line.input on output->out; exit status.
int RunDump(const CommandLine& line, CobtoolOutput* output);
