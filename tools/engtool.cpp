// engtool: developer tool over the engine library.
//   engtool perft FEN N    leaf count of the legal-move tree of depth N
//   engtool divide FEN N   the same per root move, then the total
// FEN is a position of at least four fields (one argument, or its fields as
// separate arguments) or the word "startpos". The answer is the last line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/ataks.h"
#include "engine/mvgen.h"
#include "tools/toolpos.h"

static int Usage() {
  std::fprintf(stderr,
               "usage: engtool perft FEN N\n"
               "       engtool divide FEN N\n"
               "FEN is a position of at least four fields, or startpos.\n");
  return 2;
}

static int Fail(const std::string& why) {
  std::fprintf(stderr, "engtool: %s\n", why.c_str());
  return 1;
}

// The FEN fields between the command and its last argument, joined.
static std::string JoinFen(char** argv, int first, int last) {
  std::string fen;
  for (int i = first; i < last; i++) {
    if (i > first) fen += ' ';
    fen += argv[i];
  }
  return fen;
}

static bool ParseDepth(const char* s, int& depth) {
  if (!*s || std::strlen(s) > 3) return false;
  for (const char* p = s; *p; p++)
    if (*p < '0' || *p > '9') return false;
  depth = std::atoi(s);
  return depth >= 1 && depth <= MAX_PERFT_DEPTH;
}

static int CountMoves(bool divide, int argc, char** argv) {
  if (argc < 4) return Usage();
  int depth;
  if (!ParseDepth(argv[argc - 1], depth))
    return Fail("depth must be a number from 1 to " + std::to_string(MAX_PERFT_DEPTH));
  std::string err;
  if (!LoadPosition(JoinFen(argv, 2, argc - 1), err)) return Fail(err);

  const int side = SideToMove();
  if (!divide) {
    std::printf("%llu\n", static_cast<unsigned long long>(Perft(side, 1, depth)));
    return 0;
  }
  GenerateAll(side, 1);
  const int in_check = SqAtakd(side ^ 1, KingSq[side]);
  uint64_t total = 0;
  char text[6];
  for (tNODE* p = root; p->move != END_OF_LIST; p++) {
    if (!MoveIsLegal(side, in_check, p->move)) continue;
    MakeMove(side, 1, p);
    const uint64_t n = depth > 1 ? Perft(side ^ 1, 2, depth - 1) : 1;
    UnmakeMove(side);
    std::printf("%s: %llu\n", MoveText(p->move, text), static_cast<unsigned long long>(n));
    total += n;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "perft") return CountMoves(false, argc, argv);
  if (cmd == "divide") return CountMoves(true, argc, argv);
  return Usage();
}
