// What a written trueSpace file holds, counted from its chunks.
#pragma once

#include <cstdint>
#include <string>

class HostStream;
struct ChunkListing;

struct WrittenContents {
  int64_t objects = 0;    // group, polyhedron and bone chunks
  int64_t materials = 0;  // material chunks
  int64_t keys = 0;       // the key counts of the channels, as a reader takes them
};

// Counts the listed chunks of the file in stream.
WrittenContents CountWrittenContents(HostStream& stream, const ChunkListing& listing);
// Reads the file at path back and counts it; false when it cannot be read
// or is no trueSpace file.
bool CountWrittenFile(const std::string& path, WrittenContents* contents);
