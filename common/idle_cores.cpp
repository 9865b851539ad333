#include "common/idle_cores.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

size_t IdleCores() {
  const size_t cores = std::max<size_t>(std::thread::hardware_concurrency(), 1);
  // Linux: the fourth field is "runnable/all", the caller among the runnable.
  std::ifstream loadAverage("/proc/loadavg");
  std::string oneMinute, fiveMinutes, fifteenMinutes;
  size_t runnable = 0;
  if (!(loadAverage >> oneMinute >> fiveMinutes >> fifteenMinutes >> runnable) || runnable == 0) {
    return cores;
  }
  const size_t others = runnable - 1;
  return others >= cores ? 1 : cores - others;
}
