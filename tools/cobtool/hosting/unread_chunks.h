// The chunks of a file that a conversion cannot carry over because the
// import has no reader for their type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChunkListing;

struct ChunkTypeCount {
  std::string type;  // the four characters as the file has them
  int64_t count = 0;
};

// The listed chunks of each type the import skips, in the order the types
// first come.
std::vector<ChunkTypeCount> UnreadChunkTypes(const ChunkListing& listing);

// "1 BitM and 16 OLay chunks are not written: the import does not read
// them"; empty when there are none.
std::string UnreadChunksSentence(const std::vector<ChunkTypeCount>& unread);
