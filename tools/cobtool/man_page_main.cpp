// Writes cobtool's man page to the file its one argument names; the build
// runs it. COB_VERSION is the project's version.
#include <cstdio>
#include <string>

#include "tools/cobtool/man_page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: cobtool_man_page OUT.1\n", stderr);
    return 2;
  }
  const std::string page = ManPage(COB_VERSION);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::fprintf(stderr, "cobtool_man_page: cannot write %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
