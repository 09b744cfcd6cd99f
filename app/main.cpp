#include <cstdio>

int main() {
  std::puts("usage: qsomend convert [options] SOURCE...");
  return 0;
}
