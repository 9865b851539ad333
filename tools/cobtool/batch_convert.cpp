/*
 * Converts a list of inputs into one folder on several threads. The jobs, with their output names
 * and any name clashes, are settled before a thread starts. The threads then draw job numbers from
 * a shared counter, and each writes only to the job it drew. After they are joined, the reports
 * are put together in input order, so the text doesn't depend on which file finished first.
 */
#include "tools/cobtool/batch_convert.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/convert.h"

namespace {

namespace fs = std::filesystem;

struct Job {
  std::string input, output;
  std::string clash;  // the earlier input with the same output, if any
  CobtoolOutput report;
  int status = kExitDone;
};

// Keeps only the stem of an input: with .glb, x/car.cob and y/car.scn both become car.glb in the
// folder. The first keeps the name and later ones record it as their clash, so the winner doesn't
// depend on thread timing.
std::vector<Job> JobsOf(const CommandLine& line) {
  const std::string extension = line.format == OutputFormat::kGlb    ? ".glb"
                                : line.format == OutputFormat::kGltf ? ".gltf"
                                                                     : line.objectExtension;
  std::vector<Job> jobs(line.inputs.size());
  std::map<std::string, std::string> inputOf;  // by output
  for (size_t i = 0; i < jobs.size(); ++i) {
    jobs[i].input = line.inputs[i];
    const fs::path name = fs::path(line.inputs[i]).stem().concat(extension);
    jobs[i].output = (fs::path(line.outDir) / name).string();
    auto [at, first] = inputOf.emplace(jobs[i].output, jobs[i].input);
    if (!first) jobs[i].clash = at->second;
  }
  return jobs;
}

void Run(const CommandLine& line, PluginHost& host, std::mutex& pluginLock, Job* job) {
  if (!job->clash.empty()) {
    job->report.err += "cobtool: " + job->input + ": not converted: " + job->output +
                       " is the output of " + job->clash + "\n";
    job->status = kExitFileError;
    return;
  }
  // An exception that left a worker thread would end the whole program, so it becomes this job's
  // failure.
  try {
    job->status = ConvertFile(line, job->input, job->output, host, &pluginLock, &job->report);
  } catch (const std::exception& error) {
    job->report.err += "cobtool: " + job->input + ": not converted: " + error.what() + "\n";
    job->status = kExitFileError;
  }
}

}  // namespace

int RunBatchConvert(const CommandLine& line, PluginHost& host, CobtoolOutput* output) {
  std::error_code error;
  // The error is not looked at; the test for a folder below decides.
  fs::create_directories(line.outDir, error);
  if (!fs::is_directory(line.outDir)) {
    output->err += "cobtool: " + line.outDir + ": no folder can be made there\n";
    return kExitFileError;
  }
  std::vector<Job> jobs = JobsOf(line);
  std::atomic<size_t> next = 0;
  std::atomic<size_t> done = 0, failed = 0;
  std::mutex pluginLock, progressLock;
  auto work = [&] {
    // The atomic increment gives each index to one thread only.
    for (size_t i = next++; i < jobs.size(); i = next++) {
      Run(line, host, pluginLock, &jobs[i]);
      if (jobs[i].status != kExitDone) ++failed;
      const size_t finished = ++done;
      if (!output->progress) continue;
      const std::lock_guard<std::mutex> hold(progressLock);
      output->progress("converted " + std::to_string(finished) + " of " +
                       std::to_string(jobs.size()) + ", " + std::to_string(failed.load()) +
                       " failed");
    }
  };
  // hardware_concurrency may give 0, hence the lower bound of 1. There must be at least one job,
  // as clamp needs its bounds in order; 8 cores and 3 jobs give 3 threads.
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, jobs.size());
  std::vector<std::thread> workers;
  // Counts from 1 because the calling thread works too.
  for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();

  for (const Job& job : jobs) {
    output->out += job.report.out;
    output->err += job.report.err;
  }
  output->out += "converted " + std::to_string(jobs.size() - failed) + " of " +
                 std::to_string(jobs.size()) + " files into " + line.outDir +
                 (failed > 0 ? ", " + std::to_string(failed.load()) + " failed\n" : "\n");
  return failed > 0 ? kExitFileError : kExitDone;
}
