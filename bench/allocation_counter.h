// Counts what operator new hands out while a counting scope is open, so a
// benchmark can show that work grows no allocations with the input.
#pragma once

#include <cstddef>
#include <cstdint>

struct AllocationCounts {
  int64_t allocations = 0;
  int64_t bytes = 0;
  int64_t peakBytes = 0;  // most bytes live at once, counted from the start
};

// Counting runs from construction to Stop(); scopes do not nest.
class AllocationScope {
 public:
  AllocationScope();
  AllocationCounts Stop();
};
