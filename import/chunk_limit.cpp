/*
 * Bounds reads by what the stream can deliver, probing single bytes for the readable end and
 * dividing bytes left into whole records.
 */
#include "import/chunk_limit.h"

#include <algorithm>

#include "format/chunk.h"
#include "host/stream.h"

namespace {

bool HoldsByteAt(HostStream& stream, int64_t position) {
  uint8_t byte = 0;
  // Seek accepts a position past the end, so only the read proves the byte exists.
  return stream.Seek(position, kSeekFromStart) == position && stream.Read(&byte, 1) == 1;
}

}  // namespace

int64_t ReadableChunkEnd(HostStream& stream, const ChunkHeader& header) {
  const int64_t start = stream.Tell();
  const int64_t end = header.End();
  if (end <= start) return start;
  int64_t readable = end;
  if (!HoldsByteAt(stream, end - 1)) {
    // The stream stops inside the chunk: find its last byte by halving.
    int64_t low = start;
    int64_t high = end - 1;
    // high is always known unreadable. Start 10, end 20, 13 bytes in the stream: probes at 14, 12
    // and 13 leave low at 13.
    while (low < high) {
      const int64_t middle = low + (high - low) / 2;
      if (HoldsByteAt(stream, middle)) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    readable = low;
  }
  stream.Seek(start, kSeekFromStart);
  return readable;
}

int32_t CountThatFits(int64_t count, int64_t bytesLeft, int64_t recordSize, bool* cut) {
  // Raising negative bytesLeft to 0 keeps clamp's bounds ordered; 50 bytes of 20-byte records
  // reduce a count of 5 to 2.
  const int64_t fits = std::max<int64_t>(bytesLeft, 0) / recordSize;
  const int64_t kept = std::clamp<int64_t>(count, 0, fits);
  *cut = kept != count;
  return static_cast<int32_t>(kept);
}
