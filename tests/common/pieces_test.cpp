#include "common/pieces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

struct PiecesCase {
  size_t count;
  size_t minimum;
};

// One set of threads serves job after job: every item of each job is in
// exactly one piece, each piece is run once with its own bounds, and all is
// done when Run returns.
TEST(PieceWorkersTest, RunsEveryItemOnceForEachJob) {
  const PiecesCase cases[] = {{0, 4}, {5, 4}, {7, 4}, {100, 4}, {100000, 1000}, {9, 1}, {64, 8}};
  PieceWorkers workers;
  for (int round = 0; round < 3; ++round) {
    for (const PiecesCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "count " << c.count << ", minimum " << c.minimum);
      const size_t pieces = PieceCount(c.count, c.minimum);
      std::vector<std::atomic<int>> seen(c.count);
      std::vector<std::atomic<int>> runs(pieces);
      std::vector<size_t> firsts(pieces), lasts(pieces);
      EXPECT_EQ(workers.Run(c.count, c.minimum,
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
