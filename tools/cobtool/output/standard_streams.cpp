/*
 * Writes a run's collected output to the two streams, standard output first, so that its failure
 * can still join the error text.
 */
#include "tools/cobtool/output/standard_streams.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/cobtool/command_line.h"
#include "tools/cobtool/output/message_line.h"

namespace {

// False, with errno telling why, when the stream took less than the text.
bool WriteWhole(std::FILE* file, const std::string& text) {
  // Cleared so that an older error is not reported for this write.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The flush comes first because buffered bytes may fail only then.
  return std::fflush(file) == 0 && written && std::ferror(file) == 0;
}

}  // namespace

int DeliverOutput(const CobtoolOutput& output, int status, std::FILE* out, std::FILE* err) {
  std::string errors = output.err;
  if (!WriteWhole(out, output.out)) {
    // Saved at once, since later library calls may change errno.
    const int why = errno;
    std::string problem = "standard output could not be written";
    if (why != 0) problem += std::string(": ") + std::strerror(why);
    errors += MessageLine(problem);
    // A run that had already failed keeps its own status.
    if (status == kExitDone) status = kExitFileError;
  }
  WriteWhole(err, errors);
  return status;
}
