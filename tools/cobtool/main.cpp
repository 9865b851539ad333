#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/executable_path.h"

namespace {

void Print(std::FILE* file, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Line feeds stay line feeds, so output matches the native build's bytes.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  CobtoolOutput output;
  const int status = RunCobtool(arguments, ExecutablePath(argc > 0 ? argv[0] : ""), &output);
  Print(stdout, output.out);
  Print(stderr, output.err);
  return status;
}
