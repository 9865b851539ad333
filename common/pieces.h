// Work on a large block split into pieces on several threads, for the mesh
// blocks whose text costs more to read or write than threads cost to start.
// Everything happens within the caller's call.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// How many pieces PieceWorkers::Run makes of count items: as many as the
// machine has cores, each of at least minimum items (one below 2 * minimum).
size_t PieceCount(size_t count, size_t minimum);

// Threads kept for one job of many blocks (one mesh, one export), started
// at its first block of several pieces and joined when it ends. The calling
// thread takes pieces too, and each thread takes the next piece nobody has
// taken: on a busy machine a thread that starts late, or cannot start, costs
// at most the piece it took, never a wait for the scheduler.
class PieceWorkers {
 public:
  using Work = std::function<void(size_t piece, size_t first, size_t last)>;

  PieceWorkers() = default;
  ~PieceWorkers();
  PieceWorkers(const PieceWorkers&) = delete;
  PieceWorkers& operator=(const PieceWorkers&) = delete;

  // Splits [0, count) into PieceCount(count, minimum) pieces and runs
  // work(piece, first, last) for each. Returns the number of pieces once
  // every one is done. work must not throw.
  size_t Run(size_t count, size_t minimum, const Work& work);

 private:
  // Runs pieces until every one is taken; called and returns with lock held.
  void TakePieces(std::unique_lock<std::mutex>& lock);
  void Serve();

  std::mutex mutex_;
  std::condition_variable pieceWaiting_;  // for the threads: a piece, or the end
  std::condition_variable allDone_;       // for the caller
  std::vector<std::thread> threads_;
  const Work* work_ = nullptr;
  size_t count_ = 0;
  size_t pieces_ = 0;
  size_t taken_ = 0;
  size_t done_ = 0;
  bool ending_ = false;
};
