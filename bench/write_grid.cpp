// Writes the benchmarks' grid to a file, for timing whole processes:
//   cob_write_grid ascii|binary SIDE FILE [MATERIALS]
// (MATERIALS: the faces take that many materials in turn; grid_file.h)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/grid_file.h"

int main(int argc, char** argv) {
  const bool known = (argc == 4 || argc == 5) && (std::strcmp(argv[1], "ascii") == 0 ||
                                   std::strcmp(argv[1], "binary") == 0);
  const int side = known ? std::atoi(argv[2]) : 0;
  const int materials = argc == 5 ? std::atoi(argv[4]) : 0;
  if (side <= 0 || materials < 0 || (argc == 5 && materials == 0)) {
    std::fprintf(stderr, "usage: cob_write_grid ascii|binary SIDE FILE [MATERIALS]\n");
    return 2;
  }
  const std::string file = GridFile(std::strcmp(argv[1], "ascii") == 0, side, materials);
  std::FILE* out = std::fopen(argv[3], "wb");
  const bool written = out != nullptr && std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
