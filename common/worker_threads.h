// Threads for large blocks of work (a mesh's text read or written, a large
// mesh triangulated and welded): work split into pieces, run on up to eight
// cores. What a piece computes must not depend on which thread runs it or
// when, so that what is read or written is the same however many threads
// there were. The threads start at the first job of several pieces and are
// joined when this ends. Only the calling thread may talk to the host (its
// calls are not for threads).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerThreads {
 public:
  // piece: which of the job's pieces; worker: which thread runs it, 0 for
  // the calling one, below workerCount(), for scratch space of its own.
  using Work = std::function<void(size_t piece, size_t worker)>;
  // One piece of a range of items: [first, last).
  using RangeWork = std::function<void(size_t piece, size_t first, size_t last)>;

  // At most `most` threads in all (the calling one among them); 0: one per
  // core, up to eight.
  explicit WorkerThreads(size_t most = 0);
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  size_t workerCount() const { return most_; }
  // How many pieces to split count items into: one per worker, each of at
  // least minimum items (one for fewer than twice that).
  size_t PiecesFor(size_t count, size_t minimum) const;

  // Runs work for each piece of [0, count), the calling thread taking
  // pieces too: each thread takes the next piece nobody has taken, so a
  // thread that starts late on a busy machine costs no wait. Returns when
  // every piece is done; what a piece threw is thrown here once every
  // running piece has ended, and no piece starts after it.
  void Run(size_t count, const Work& work);

  // Splits [0, count) into PiecesFor(count, minimum) ranges of about equal
  // size, in order, and runs work(piece, first, last) for each as Run does.
  // Returns the number of pieces (1, the whole range, for count 0).
  size_t RunRanges(size_t count, size_t minimum, const RangeWork& work);

 private:
  struct Job;
  void Serve(size_t worker);
  void StartThreads(size_t wanted);

  const size_t most_;
  std::mutex mutex_;
  std::condition_variable pieceWaiting_;  // for the threads: a piece, or the end
  std::condition_variable pieceDone_;     // for the calling thread
  std::vector<std::thread> threads_;
  Job* job_ = nullptr;
  bool ending_ = false;
};
