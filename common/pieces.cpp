/*
 * Splits a range of items into nearly equal pieces, run by the calling thread and by workers kept
 * from one run to the next. Run sets up the job under the mutex, wakes the workers, takes pieces
 * itself and waits until all are done. The mutex guards the job's fields and is let go while a
 * piece's work runs.
 */
#include "common/pieces.h"

#include <algorithm>
#include <system_error>

namespace {
// More gains little: the pieces then wait on memory.
constexpr size_t kMostPieces = 8;
}  // namespace

size_t PieceCount(size_t count, size_t minimum) {
  const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
  // With 1000 items and a minimum of 300 there are at most 3 pieces.
  return std::max<size_t>(1, std::min({cores, kMostPieces, count / std::max<size_t>(minimum, 1)}));
}

PieceWorkers::~PieceWorkers() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  pieceWaiting_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

size_t PieceWorkers::Run(size_t count, size_t minimum, const Work& work) {
  const size_t pieces = PieceCount(count, minimum);
  if (pieces == 1) {
    work(0, 0, count);
    return 1;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // Pointing at the caller's function is enough, since Run returns only after the last piece is
  // done.
  work_ = &work;
  count_ = count;
  pieces_ = pieces;
  taken_ = done_ = 0;
  try {
    while (threads_.size() + 1 < pieces) threads_.emplace_back(&PieceWorkers::Serve, this);
  } catch (const std::system_error&) {
    // Fewer threads take the same pieces.
  }
  pieceWaiting_.notify_all();
  TakePieces(lock);
  allDone_.wait(lock, [&] { return done_ == pieces_; });
  work_ = nullptr;
  return pieces;
}

void PieceWorkers::TakePieces(std::unique_lock<std::mutex>& lock) {
  while (taken_ < pieces_) {
    const size_t piece = taken_++;
    const Work& work = *work_;
    // Ten items in three pieces give 0 to 3, 3 to 6 and 6 to 10, with no gap or overlap.
    const size_t first = count_ * piece / pieces_;
    const size_t last = count_ * (piece + 1) / pieces_;
    lock.unlock();
    work(piece, first, last);
    lock.lock();
    if (++done_ == pieces_) allDone_.notify_one();
  }
}

void PieceWorkers::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    pieceWaiting_.wait(lock, [&] { return ending_ || taken_ < pieces_; });
    if (ending_) return;
    TakePieces(lock);
  }
}
