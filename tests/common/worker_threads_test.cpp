// The worker threads: every piece once, each worker number on one thread
// at a time, and what a piece throws reaches the caller after the others.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "common/worker_threads.h"

namespace {

TEST(WorkerThreads, RunsEveryPieceOnceEachWorkerOnOnePieceAtATime) {
  for (const size_t most : {1, 2, 8}) {
    WorkerThreads threads(most);
    for (const size_t count : {0, 1, 5, 1000}) {
      SCOPED_TRACE(testing::Message() << most << " threads, " << count << " pieces");
      std::vector<std::atomic<int>> runs(count);
      std::vector<std::atomic<bool>> busy(threads.workerCount());
      std::atomic<int> shared{0};
      threads.Run(count, [&](size_t piece, size_t worker) {
        ++runs[piece];
        if (worker >= busy.size() || busy[worker].exchange(true)) ++shared;
        volatile double work = 0;
        for (int i = 0; i < 1000; ++i) work = work + i;
        if (worker < busy.size()) busy[worker] = false;
      });
      for (size_t piece = 0; piece < count; ++piece) EXPECT_EQ(runs[piece], 1) << piece;
      EXPECT_EQ(shared, 0);
    }
  }
}

TEST(WorkerThreads, ThrowsWhatAPieceThrewOnceTheRunningOnesEnded) {
  WorkerThreads threads(4);
  std::atomic<int> running{0};
  EXPECT_THROW(threads.Run(1000,
                           [&](size_t piece, size_t) {
                             ++running;
                             volatile double work = 0;
                             for (int i = 0; i < 20000; ++i) work = work + i;
                             --running;
                             if (piece == 10) throw std::runtime_error("piece 10");
                           }),
               std::runtime_error);
  EXPECT_EQ(running, 0);
  // The threads take the next job as before.
  std::atomic<int> done{0};
  threads.Run(50, [&](size_t, size_t) { ++done; });
  EXPECT_EQ(done, 50);
}

struct PiecesCase {
  size_t count;
  size_t minimum;
};

// One set of threads serves job after job: every item of each job is in
// exactly one piece, each piece is run once with its own bounds, and all is
// done when Run returns.
TEST(WorkerThreads, RangesCoverEveryItemOnceForEachJob) {
  const PiecesCase cases[] = {{0, 4}, {5, 4}, {7, 4}, {100, 4}, {100000, 1000}, {9, 1}, {64, 8}};
  WorkerThreads workers;
  for (int round = 0; round < 3; ++round) {
    for (const PiecesCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "count " << c.count << ", minimum " << c.minimum);
      const size_t pieces = workers.PiecesFor(c.count, c.minimum);
      std::vector<std::atomic<int>> seen(c.count);
      std::vector<std::atomic<int>> runs(pieces);
      std::vector<size_t> firsts(pieces), lasts(pieces);
      EXPECT_EQ(workers.RunRanges(c.count, c.minimum,
                            [&](size_t piece, size_t first, size_t last) {
                              ++runs[piece];
                              firsts[piece] = first;
                              lasts[piece] = last;
                              for (size_t i = first; i < last; ++i) ++seen[i];
                            }),
                pieces);
      for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(seen[i], 1) << "item " << i;
      for (size_t piece = 0; piece < pieces; ++piece) {
        EXPECT_EQ(runs[piece], 1) << "piece " << piece;
        EXPECT_EQ(firsts[piece], piece == 0 ? 0 : lasts[piece - 1]) << "piece " << piece;
      }
      EXPECT_EQ(lasts[pieces - 1], c.count);
    }
  }
}

}  // namespace
