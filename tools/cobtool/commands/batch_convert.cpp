#include "tools/cobtool/commands/batch_convert.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/convert.h"
#include "tools/cobtool/files/inputs.h"
#include "tools/cobtool/files/output_names.h"

namespace {

namespace fs = std::filesystem;

struct Job {
  std::string input, output;
  CobtoolOutput report;
  int status = kExitDone;
};

void Run(const CommandLine& line, PluginHost& host, std::mutex& pluginLock, Job* job) {
  // The input's own folder below DIR.
  const fs::path folder = fs::path(job->output).parent_path();
  std::error_code unmade;
  fs::create_directories(folder, unmade);
  if (!fs::is_directory(folder, unmade)) {
    job->report.err += "cobtool: " + folder.string() + ": no folder can be made there; " +
                       job->input + " is not converted\n";
    job->status = kExitFileError;
    return;
  }
  try {
    job->status = ConvertFile(line, job->input, job->output, host, &pluginLock, &job->report);
  } catch (const std::exception& error) {
    job->report.err += "cobtool: " + job->input + ": not converted: " + error.what() + "\n";
    job->status = kExitFileError;
  }
}

// DIR, made when missing; false, with the reason in *errors, when it
// cannot be.
bool MakeOutDir(const std::string& outDir, std::string* errors) {
  std::error_code error;
  fs::create_directories(outDir, error);
  if (fs::is_directory(outDir)) return true;
  *errors += "cobtool: " + outDir + ": no folder can be made there" +
             (error ? ": " + error.message() : std::string()) + "\n";
  return false;
}

// Each file's lines, in the order given; those already shown as the files
// finished (on a terminal) are not repeated.
void Deliver(const std::vector<Job>& jobs, bool shown, CobtoolOutput* output) {
  for (const Job& job : jobs) {
    output->out += job.report.out;
    if (!shown) output->err += job.report.err;
  }
}

}  // namespace

int RunBatchConvert(const CommandLine& line, PluginHost& host, CobtoolOutput* output) {
  Inputs inputs;
  const bool allTaken =
      CollectInputs(line.inputs, line.recursive, kConvertInputExtensions, &inputs, &output->err);
  const std::vector<std::string> outputs = OutputPaths(inputs.files, line.outDir, line.toExtension);
  std::vector<Job> jobs(inputs.files.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    jobs[i].input = inputs.files[i].path;
    jobs[i].output = outputs[i];
  }
  if (!MakeOutDir(line.outDir, &output->err)) return kExitFileError;

  std::atomic<size_t> next = 0;
  size_t done = 0, failed = 0;
  std::mutex pluginLock, reportLock;
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      Run(line, host, pluginLock, &jobs[i]);
      // Counted and shown under one lock, so the count only goes forward.
      const std::lock_guard<std::mutex> hold(reportLock);
      ++done;
      if (jobs[i].status != kExitDone) ++failed;
      if (output->notice && !jobs[i].report.err.empty()) output->notice(jobs[i].report.err);
      if (output->progress) {
        output->progress("converted " + std::to_string(done) + " of " +
                         std::to_string(jobs.size()) + ", " + std::to_string(failed) + " failed");
      }
    }
  };
  const unsigned wanted = line.jobs != 0 ? line.jobs : std::thread::hardware_concurrency();
  const size_t threads = std::clamp<size_t>(wanted, 1, std::max<size_t>(jobs.size(), 1));
  std::vector<std::thread> workers;
  for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();

  Deliver(jobs, static_cast<bool>(output->notice), output);
  output->out += "converted " + std::to_string(jobs.size() - failed) + " of " +
                 std::to_string(jobs.size()) + " files into " + line.outDir + ": " +
                 std::to_string(jobs.size() - failed) + " written, " + std::to_string(failed) +
                 " failed, " + std::to_string(inputs.skipped) + " skipped (not " +
                 ExtensionsText(kConvertInputExtensions) + ")\n";
  return failed > 0 || !allTaken ? kExitFileError : kExitDone;
}
