#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/files/executable_path.h"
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
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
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
  const int status = RunCobtool(arguments, ExecutablePath(argc > 0 ? argv[0] : ""), &output);
  if (output.progress) progress.Clear();
  return DeliverOutput(output, status, stdout, stderr);
}
