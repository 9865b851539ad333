// The threads a run over many files does its files on, as many as can be
// started.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

// Starts a thread running work; throws (std::system_error) when the system
// has no thread to give.
using ThreadStart = std::function<std::thread(const std::function<void()>& work)>;

// The threads --jobs asks for (0: one per core) for that many files: at
// least one, at most one a file.
size_t BatchThreadCount(unsigned jobs, size_t files);

// Runs work on up to threads threads, the calling one among them, and
// returns once every one is done. A thread that cannot be started is done
// without: the others, or the calling thread alone, take its share. Returns
// how many threads ran work.
size_t RunOnThreads(size_t threads, const std::function<void()>& work,
                    const ThreadStart& start = {});

// Runs each(i) for every i below count, on the threads --jobs asks for:
// each thread takes the next i nobody has taken, so the items are begun in
// order.
void RunEach(unsigned jobs, size_t count, const std::function<void(size_t)>& each);
