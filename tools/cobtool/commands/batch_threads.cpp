/*
 * Spreads numbered items over threads that draw from one shared atomic counter, the calling thread
 * working beside those it starts.
 */
#include "tools/cobtool/commands/batch_threads.h"

#include <atomic>

#include <algorithm>
#include <new>
#include <system_error>
#include <vector>

size_t BatchThreadCount(unsigned jobs, size_t files) {
  const unsigned wanted = jobs != 0 ? jobs : std::thread::hardware_concurrency();
  // 8 jobs for 3 files give 3; an unknown core count, reported as 0, gives 1.
  return std::clamp<size_t>(wanted, 1, std::max<size_t>(files, 1));
}

size_t RunOnThreads(size_t threads, const std::function<void()>& work, const ThreadStart& start) {
  std::vector<std::thread> workers;
  try {
    // Room is made before any start: a push_back that threw would destroy a running thread and end
    // the program.
    workers.reserve(threads > 0 ? threads - 1 : 0);
    while (workers.size() + 1 < threads) {
      workers.push_back(start ? start(work) : std::thread(work));
    }
  } catch (const std::system_error&) {
    // Under a limit on threads or memory: fewer threads take the files.
  } catch (const std::bad_alloc&) {
  }
  work();
  // RunEach's work refers to its locals, so no worker may outlive this call.
  for (std::thread& worker : workers) worker.join();
  return workers.size() + 1;
}

void RunEach(unsigned jobs, size_t count, const std::function<void(size_t)>& each) {
  std::atomic<size_t> next = 0;
  RunOnThreads(BatchThreadCount(jobs, count), [&] {
    for (size_t i = next++; i < count; i = next++) each(i);
  });
}
