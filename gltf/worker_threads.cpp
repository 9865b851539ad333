#include "gltf/worker_threads.h"

#include <algorithm>
#include <system_error>

namespace {
// More gains little: the pieces then wait on memory.
constexpr size_t kMostThreads = 8;
// How many pieces per thread may be done before inOrder took them.
constexpr size_t kPiecesAheadPerThread = 4;
}  // namespace

struct WorkerThreads::Job {
  size_t count = 0;
  const Work* work = nullptr;
  size_t taken = 0;    // pieces handed out
  size_t inOrder = 0;  // pieces inOrder took (all done ones when there is none)
  size_t ahead = 0;    // how far taken may run past inOrder
  size_t running = 0;  // pieces being worked on by the threads
  std::vector<char> done;
  std::exception_ptr failure;  // the first thing thrown; no further piece starts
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

bool WorkerThreads::CanTake(const Job& job) const {
  return !job.failure && job.taken < job.count && job.taken < job.inOrder + job.ahead;
}

void WorkerThreads::StartThreads(size_t wanted) {
  try {
    while (threads_.size() < wanted) {
      threads_.emplace_back(&WorkerThreads::Serve, this, threads_.size() + 1);
    }
  } catch (const std::system_error&) {
    // Fewer threads take the same pieces.
  }
}

void WorkerThreads::Run(size_t count, const Work& work, const InOrder& inOrder) {
  if (count == 0) return;
  if (count == 1 || most_ == 1) {
    for (size_t piece = 0; piece < count; ++piece) {
      work(piece, 0);
      if (inOrder) inOrder(piece);
    }
    return;
  }
  Job job;
  job.count = count;
  job.work = &work;
  job.ahead = inOrder ? kPiecesAheadPerThread * most_ : count;
  job.done.assign(count, 0);
  std::unique_lock<std::mutex> lock(mutex_);
  StartThreads(std::min(most_, count) - 1);
  job_ = &job;
  pieceWaiting_.notify_all();
  while (job.inOrder < count && !job.failure) {
    if (job.done[job.inOrder]) {
      const size_t piece = job.inOrder;
      if (inOrder) {
        lock.unlock();
        try {
          inOrder(piece);
        } catch (...) {
          lock.lock();
          job.failure = std::current_exception();
          break;
        }
        lock.lock();
      }
      ++job.inOrder;
      pieceWaiting_.notify_all();  // the window moved on
    } else if (CanTake(job)) {
      const size_t piece = job.taken++;
      lock.unlock();
      try {
        work(piece, 0);
      } catch (...) {
        lock.lock();
        job.failure = std::current_exception();
        break;
      }
      lock.lock();
      job.done[piece] = 1;
    } else {
      pieceDone_.wait(lock);
    }
  }
  // The pieces still running use what the caller holds: they end first.
  pieceDone_.wait(lock, [&] { return job.running == 0; });
  job_ = nullptr;
  if (job.failure) std::rethrow_exception(job.failure);
}

void WorkerThreads::Serve(size_t worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    pieceWaiting_.wait(lock, [&] { return ending_ || (job_ != nullptr && CanTake(*job_)); });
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
    job.done[piece] = 1;
    --job.running;
    pieceDone_.notify_one();
  }
}
