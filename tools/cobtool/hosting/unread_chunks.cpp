/*
 * Tallies the chunks the import passes over and words the tally as a sentence: UnreadChunkTypes
 * sifts a listing through IsUnreadChunk, and UnreadChunksSentence takes the counts it returns.
 */
#include "tools/cobtool/hosting/unread_chunks.h"

#include <algorithm>

#include "format/chunk_types.h"
#include "tools/cobtool/commands/dump.h"
#include "tools/cobtool/output/text_escape.h"

bool IsUnreadChunk(const ChunkHeader& header) {
  return !IsImportedChunkType(header.type) && !header.IsType("END ") && !header.IsType("Unit");
}

std::vector<ChunkTypeCount> UnreadChunkTypes(const ChunkListing& listing) {
  std::vector<ChunkTypeCount> unread;
  for (const ListedChunk& chunk : listing.chunks) {
    if (!IsUnreadChunk(chunk.header)) continue;
    const std::string type(chunk.header.type, sizeof chunk.header.type);
    // A linear search over the types met so far keeps them in order of first appearance.
    auto found = std::find_if(unread.begin(), unread.end(),
                              [&](const ChunkTypeCount& counted) { return counted.type == type; });
    if (found == unread.end()) found = unread.insert(unread.end(), {type, 0});
    ++found->count;
  }
  return unread;
}

std::string UnreadChunksSentence(const std::vector<ChunkTypeCount>& unread) {
  if (unread.empty()) return {};
  std::string text;
  int64_t total = 0;
  for (size_t i = 0; i < unread.size(); ++i) {
    // Three types read "a, b and c": the comma goes before the second and "and" before the last.
    if (i > 0) text += i + 1 == unread.size() ? " and " : ", ";
    text += std::to_string(unread[i].count) + " " + EscapedText(unread[i].type);
    total += unread[i].count;
  }
  // The wording follows the number of chunks, not of types.
  return text + (total == 1 ? " chunk is not written: the import does not read it"
                            : " chunks are not written: the import does not read them");
}
