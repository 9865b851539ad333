// cobtool's commands, run on a parsed command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

// What a run prints: standard output and standard error, kept apart.
struct CobtoolOutput {
  std::string out;
  std::string err;
  // When set, a long run tells how far it is with one line at a time,
  // each replacing the last (cobtool sets it when standard error is a
  // terminal).
  std::function<void(const std::string& line)> progress;
  // When set, a long run shows what goes wrong with a file as it happens
  // (lines, each ending in a line feed) rather than with the rest of err.
  std::function<void(const std::string& lines)> notice;
  // When set, a run over many files hands each file's lines over as soon
  // as the file is done, in the order the files are done (so that they are
  // kept should the run die), rather than keeping them in out and err; the
  // notice is then not used.
  std::function<void(const std::string& out, const std::string& err)> fileDone;
};

// Runs cobtool on the arguments after the program name. executablePath is
// the program's own path, beside which the plug-in is looked for. Returns
// the exit status (kExitDone, kExitFileError, kExitUsage).
int RunCobtool(const std::vector<std::string>& arguments, const std::string& executablePath,
               CobtoolOutput* output);
