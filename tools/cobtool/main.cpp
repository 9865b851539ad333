#include <cstdio>

int main() {
  std::fprintf(stderr, "usage: cobtool (dump|info|convert) ...\n");
  return 2;
}
