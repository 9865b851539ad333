// The idle cores: never none (the caller's own is one), never more than the
// machine has.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "common/idle_cores.h"

namespace {

TEST(IdleCores, CountsTheCallersCoreAndNoMoreThanTheMachineHas) {
  const size_t idle = IdleCores();
  EXPECT_GE(idle, 1u);
  EXPECT_LE(idle, std::max<size_t>(std::thread::hardware_concurrency(), 1));
}

}  // namespace
