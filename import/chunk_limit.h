// How much of a chunk the stream really holds, so that counts read from a
// file never ask the host for more entries than the file can supply.
#pragma once

#include <cstdint>

class HostStream;
struct ChunkHeader;

// The chunk's end, or the stream's end when the stream stops first (a
// damaged size field or a cut file). The position is left where it was.
int64_t ReadableChunkEnd(HostStream& stream, const ChunkHeader& header);

// A count read from the file, limited to the records of at least recordSize
// bytes that bytesLeft can hold; a negative count gives 0. *cut says whether
// the file's count was changed.
int32_t CountThatFits(int64_t count, int64_t bytesLeft, int64_t recordSize, bool* cut);
