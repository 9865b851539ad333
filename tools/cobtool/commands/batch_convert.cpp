#include "tools/cobtool/commands/batch_convert.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "common/utf8_path.h"
#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/batch_threads.h"
#include "tools/cobtool/commands/convert.h"
#include "tools/cobtool/files/inputs.h"
#include "tools/cobtool/files/output_names.h"
#include "tools/cobtool/output/convert_json.h"
#include "tools/cobtool/output/message_line.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

namespace fs = std::filesystem;

struct Job {
  InputFile input;
  std::string output;
  CobtoolOutput report;
  int status = kExitDone;
};

void Run(const CommandLine& line, PluginHost& host, std::mutex& pluginLock,
         const NamingTurn& namingTurn, Job* job) {
  // The input's own folder below DIR.
  const fs::path folder = PathOfUtf8(job->output).parent_path();
  std::error_code unmade;
  fs::create_directories(folder, unmade);
  std::error_code unknown;
  if (!fs::is_directory(folder, unknown)) {
    job->report.err += MessageAbout(folder.string(),
                                    "no folder can be made there" +
                                        (unmade ? ": " + unmade.message() : std::string()) + "; " +
                                        EscapedName(job->input.path) + " is not converted");
    job->status = kExitFileError;
    return;
  }
  job->status = ConvertFile(line, job->input.path, job->output, host, &pluginLock, namingTurn,
                            &job->report, job->input.kind);
}

// DIR, made when missing; false, with the reason in *errors, when it
// cannot be.
bool MakeOutDir(const std::string& outDir, std::string* errors) {
  std::error_code error;
  const fs::path folder = PathOfUtf8(outDir);
  fs::create_directories(folder, error);
  if (fs::is_directory(folder)) return true;
  *errors += MessageAbout(
      outDir, "no folder can be made there" + (error ? ": " + error.message() : std::string()));
  return false;
}

// Each file's lines (on standard output only with lines), in the order
// given, but for those handed over as the files were done (and errors
// already shown).
void Deliver(const std::vector<Job>& jobs, bool lines, const CobtoolOutput& seen,
             CobtoolOutput* output) {
  if (seen.fileDone) return;
  for (const Job& job : jobs) {
    if (lines) output->out += job.report.out;
    if (!seen.notice) output->err += job.report.err;
  }
}

}  // namespace

int RunBatchConvert(const CommandLine& line, PluginHost& host, CobtoolOutput* output) {
  Inputs inputs;
  const FolderTaking taking =
      line.recursive ? FolderTaking::kWithSubfolders : FolderTaking::kOwnFiles;
  const size_t refused = CollectInputs(line.inputs, taking, kConvertInputExtensions, &inputs,
                                       &output->err, line.outDir);
  // A glTF file already in the form asked for would only be copied; the
  // plug-in's export of a trueSpace file sets its form, size and axes anew.
  const bool gltf = line.format != OutputFormat::kCob;
  size_t alreadyThere = 0;
  std::vector<InputFile> converted;
  std::vector<ConvertedFile> skipped;
  std::string skipLines;
  for (InputFile& input : inputs.files) {
    if (!gltf || !HasExtension(input.path, line.toExtension)) {
      converted.push_back(std::move(input));
      continue;
    }
    ++alreadyThere;
    const std::string reason = "already a " + line.toExtension + " file";
    skipLines += "skipped " + EscapedName(input.path) + ": " + reason + "\n";
    skipped.push_back({input.path, {}, ConvertResult::kSkipped, gltf, reason});
  }
  if (line.json) {
    skipLines.clear();
  } else if (output->fileDone && !skipLines.empty()) {
    output->fileDone(skipLines, {});
    skipLines.clear();
  }
  output->out += skipLines;
  const std::vector<std::string> outputs = OutputPaths(converted, line.outDir, line.toExtension);
  std::vector<Job> jobs(converted.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    jobs[i].input = converted[i];
    jobs[i].output = outputs[i];
  }
  if (jobs.empty()) {
    output->err += MessageLine("warning: no file to convert; nothing written");
  } else if (!MakeOutDir(line.outDir, &output->err)) {
    return kExitFileError;
  }

  size_t done = 0, failed = 0;
  std::mutex pluginLock, reportLock;
  // The files beside the outputs are named in the inputs' order; threads
  // take the inputs in that order, so every earlier one is under way.
  NamingTurns turns(jobs.size());
  RunEach(line.jobs, jobs.size(), [&](size_t i) {
    try {
      Run(line, host, pluginLock, NamingTurn(&turns, i), &jobs[i]);
    } catch (...) {
      // Not even the message could be made; the count still says so.
      jobs[i].status = kExitFileError;
    }
    // Whatever became of it, the next inputs may name their files.
    turns.Pass(i);
    // Counted and shown under one lock, so the count only goes forward.
    const std::lock_guard<std::mutex> hold(reportLock);
    ++done;
    if (jobs[i].status != kExitDone) ++failed;
    if (output->fileDone) {
      output->fileDone(line.json ? std::string() : jobs[i].report.out, jobs[i].report.err);
    } else if (output->notice && !jobs[i].report.err.empty()) {
      output->notice(jobs[i].report.err);
    }
    if (output->progress) {
      output->progress("converted " + std::to_string(done) + " of " +
                       std::to_string(jobs.size()) + ", " + std::to_string(failed) + " failed");
    }
  });

  Deliver(jobs, !line.json, *output, output);
  if (line.json) {
    std::vector<ConvertedFile> files = std::move(skipped);
    for (const Job& job : jobs) {
      files.push_back(
          ConvertedEntry(job.input.path, job.output, gltf, job.status, job.report.err));
    }
    output->out += ConvertJson(files, inputs.skipped, refused);
    return failed + refused > 0 ? kExitFileError : kExitDone;
  }
  // A name that gave no file (a folder that cannot be walked) failed too.
  failed += refused;
  const size_t total = jobs.size() + refused;
  output->out += "converted " + std::to_string(total - failed) + " of " + std::to_string(total) +
                 " files into " + EscapedName(line.outDir) + ": " +
                 std::to_string(total - failed) + " written, " + std::to_string(failed) +
                 " failed, " + std::to_string(inputs.skipped) + " skipped (not " +
                 ExtensionsText(kConvertInputExtensions) + ")" +
                 (alreadyThere > 0 ? ", " + std::to_string(alreadyThere) + " already " +
                                         line.toExtension
                                   : std::string()) +
                 "\n";
  return failed > 0 ? kExitFileError : kExitDone;
}
