/*
 * Splits a range into contiguous pieces, starts a thread for each but the first, and joins them
 * all before returning. PieceCount alone settles the split, so callers can size per-piece storage
 * beforehand.
 */
#include "base/pieces.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// More gains little: the pieces then wait on memory.
constexpr size_t kMostPieces = 8;
}  // namespace

size_t PieceCount(size_t count, size_t minimum) {
  const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
  return std::max<size_t>(1, std::min({cores, kMostPieces, count / std::max<size_t>(minimum, 1)}));
}

size_t RunInPieces(size_t count, size_t minimum,
                   const std::function<void(size_t piece, size_t first, size_t last)>& work) {
  const size_t pieces = PieceCount(count, minimum);
  // Rounding down still covers the range without gaps: 10 items in 3 pieces split at 0, 3, 6 and
  // 10.
  auto bounds = [&](size_t piece) { return count * piece / pieces; };
  std::vector<std::thread> threads;
  std::vector<size_t> onThisThread;
  // Reserved first, so neither vector grows while started threads are unjoined.
  threads.reserve(pieces);
  onThisThread.reserve(pieces);
  for (size_t piece = 1; piece < pieces; ++piece) {
    try {
      threads.emplace_back(work, piece, bounds(piece), bounds(piece + 1));
    } catch (const std::system_error&) {
      onThisThread.push_back(piece);
    }
  }
  work(0, 0, bounds(1));
  for (size_t piece : onThisThread) work(piece, bounds(piece), bounds(piece + 1));
  for (std::thread& thread : threads) thread.join();
  return pieces;
}
