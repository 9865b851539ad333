/*
 * Hands a job's numbered pieces one by one to the calling thread and to pooled threads. Run keeps
 * the job on its own stack, publishes it through job_ and wakes the threads waiting in Serve;
 * mutex_ guards the counters and is released while a piece's work runs. Run returns only when no
 * piece is running, so no thread goes on using a dead job. There is room for one published job, so
 * calls of Run must not overlap.
 */
#include "common/worker_threads.h"

#include <algorithm>
#include <system_error>

namespace {
// More gains little: the pieces then wait on memory.
constexpr size_t kMostThreads = 8;
}  // namespace

struct WorkerThreads::Job {
  size_t count = 0;
  const Work* work = nullptr;
  size_t taken = 0;            // pieces handed out
  size_t running = 0;          // pieces the threads are working on
  std::exception_ptr failure;  // the first thing thrown; no piece starts after it

  bool Open() const { return !failure && taken < count; }
};

WorkerThreads::WorkerThreads(size_t most)
    : most_(most > 0 ? most
                     : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMostThreads)) {}

WorkerThreads::~WorkerThreads() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  pieceWaiting_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

size_t WorkerThreads::PiecesFor(size_t count, size_t minimum) const {
  return std::clamp<size_t>(count / std::max<size_t>(minimum, 1), 1, most_);
}

void WorkerThreads::StartThreads(size_t wanted) {
  try {
    while (threads_.size() < wanted) {
      // Numbers start at 1, since 0 is the calling thread. Run holds mutex_ here, so a new thread
      // cannot look at job_ before it is set.
      threads_.emplace_back(&WorkerThreads::Serve, this, threads_.size() + 1);
    }
  } catch (const std::system_error&) {
    // Fewer threads take the same pieces.
  }
}

void WorkerThreads::Run(size_t count, const Work& work) {
  if (count == 0) return;
  if (count == 1 || most_ == 1) {
    for (size_t piece = 0; piece < count; ++piece) work(piece, 0);
    return;
  }
  Job job;
  job.count = count;
  job.work = &work;
  std::unique_lock<std::mutex> lock(mutex_);
  StartThreads(std::min(most_, count) - 1);
  job_ = &job;
  pieceWaiting_.notify_all();
  while (job.Open()) {
    const size_t piece = job.taken++;
    lock.unlock();
    try {
      work(piece, 0);
    } catch (...) {
      lock.lock();
      if (!job.failure) job.failure = std::current_exception();
      break;
    }
    lock.lock();
  }
  // The pieces still running use what the caller holds: they end first.
  pieceDone_.wait(lock, [&] { return job.running == 0; });
  job_ = nullptr;
  if (job.failure) std::rethrow_exception(job.failure);
}

size_t WorkerThreads::RunRanges(size_t count, size_t minimum, const RangeWork& work) {
  const size_t pieces = PiecesFor(count, minimum);
  Run(pieces, [&](size_t piece, size_t) {
    // Neighbouring pieces share a bound, so nothing is missed or done twice: 10 items in 3 pieces
    // give [0, 3), [3, 6) and [6, 10).
    work(piece, count * piece / pieces, count * (piece + 1) / pieces);
  });
  return pieces;
}

void WorkerThreads::Serve(size_t worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A thread that wakes after the last piece was taken finds the job closed, or job_ null, and
    // sleeps again.
    pieceWaiting_.wait(lock, [&] { return ending_ || (job_ != nullptr && job_->Open()); });
    if (ending_) return;
    Job& job = *job_;
    const size_t piece = job.taken++;
    ++job.running;
    lock.unlock();
    std::exception_ptr failure;
    try {
      (*job.work)(piece, worker);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure && !job.failure) job.failure = failure;
    if (--job.running == 0) pieceDone_.notify_one();
  }
}
