#include <cstdio>

int main() {
  std::puts("velmorx: console chess engine (not playable yet: the engine library is being built)");
  return 0;
}
