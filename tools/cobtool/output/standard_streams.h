// Hands a run's output to the standard streams: the one place that finds a
// standard output that took less than all of it.
#pragma once

#include <cstdio>

#include "tools/cobtool/cobtool.h"

// Writes output.out to out and output.err to err, each flushed. Returns
// status, or kExitFileError in place of kExitDone when out did not take
// every byte, which err is then told.
int DeliverOutput(const CobtoolOutput& output, int status, std::FILE* out, std::FILE* err);
