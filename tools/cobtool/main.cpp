#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/files/executable_path.h"
#include "tools/cobtool/output/message_line.h"
#include "tools/cobtool/output/standard_streams.h"

namespace {

// Each line over the last on the terminal, blanks wiping what was longer.
class ProgressLine {
 public:
  void Show(const std::string& line) {
    const size_t wipe = shown_ > line.size() ? shown_ - line.size() : 0;
    std::fprintf(stderr, "\r%s%s", line.c_str(), std::string(wipe, ' ').c_str());
    std::fflush(stderr);
    shown_ = line.size();
    last_ = line;
  }
  // Lines above the progress line, which is shown again below them.
  void Notice(const std::string& lines) {
    const std::string last = last_;
    Clear();
    std::fputs(lines.c_str(), stderr);
    shown_ = 0;
    if (!last.empty()) Show(last);
  }
  // Leaves the line empty, the cursor at its start.
  void Clear() {
    if (shown_ == 0) return;
    Show("");
    std::fputc('\r', stderr);
  }

 private:
  size_t shown_ = 0;
  std::string last_;
};

#if defined(_WIN32)
// The program's text is UTF-8 (its manifest makes that its code page); a
// console shows it as such while this lives. The console outlives the
// program, so its own code page comes back at the end.
class Utf8Console {
 public:
  Utf8Console() : shown_(GetConsoleOutputCP()) {
    if (shown_ != 0) SetConsoleOutputCP(CP_UTF8);
  }
  ~Utf8Console() {
    if (shown_ != 0) SetConsoleOutputCP(shown_);
  }
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  const UINT shown_;  // 0 with no console
};
#endif

bool StandardErrorIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Line feeds stay line feeds, so output matches the native build's bytes.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const Utf8Console console;
#endif
#if defined(__GLIBC__)
  // Arrays of 8 MiB and more are mapped from the system and given back to
  // it when freed. Left to itself glibc raises that threshold to the size of
  // each mapped block freed (up to 32 MiB), so that the glTF writer's later
  // arrays of a large mesh come from the heap, which keeps their room once
  // they are freed: the 1M-quad grid's .glb conversion peaked 42 MB higher.
  mallopt(M_MMAP_THRESHOLD, 8 << 20);
#endif
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  CobtoolOutput output;
  ProgressLine progress;
  if (StandardErrorIsTerminal()) {
    output.progress = [&progress](const std::string& line) { progress.Show(line); };
    output.notice = [&progress](const std::string& lines) { progress.Notice(lines); };
  }
  // Each file of a batch on record as it is done, should the run die later.
  bool outputLost = false;
  output.fileDone = [&](const std::string& out, const std::string& err) {
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
      outputLost = true;
    }
    if (err.empty()) return;
    if (output.notice) {
      output.notice(err);
    } else {
      std::fwrite(err.data(), 1, err.size(), stderr);
      std::fflush(stderr);
    }
  };
  int status = RunCobtool(arguments, ExecutablePath(argc > 0 ? argv[0] : ""), &output);
  if (output.progress) progress.Clear();
  if (outputLost) {
    output.err += MessageLine("standard output could not be written");
    if (status == kExitDone) status = kExitFileError;
  }
  return DeliverOutput(output, status, stdout, stderr);
}
