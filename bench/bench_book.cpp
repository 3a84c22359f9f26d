// Opening book building and PGN loading: a PGN file of some thousands of
// games (random legal games, made here from a fixed seed) is built into a
// book, and its games are loaded one after another. Both report games per
// second.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "engine/book.h"
#include "engine/chesslib.h"

constexpr int GAMES = 4000;        // games in "book.pgn"
constexpr int LOADED_GAMES = 1000; // games loaded one by one from the file
constexpr int MIN_PLIES = 40, MAX_PLIES = 120;

static uint32_t seed = 12345;
static uint32_t Random() {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

static void Quiet(const char*) {}

static double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A random legal game, saved to "book.pgn" with a result.
static void WriteRandomGame(int number) {
  CL_InitGame(CL_STARTPOS, 15, -1);
  const int plies = MIN_PLIES + static_cast<int>(Random() % (MAX_PLIES - MIN_PLIES + 1));
  for (int ply = 0; ply < plies; ply++) {
    uint16_t legal[MAX_LEGAL_MOVES];
    int n = 0;
    for (int i = 0; i < Game->legal_count; i++)
      if (CL_TestLegality(Game->legal_moves[i])) legal[n++] = Game->legal_moves[i];
    if (n == 0) break;
    CL_PerformMove(legal[Random() % n]);
    CL_GenerateMoveList(Game->side);
  }
  static const char* results[3] = {"1-0", "0-1", "1/2-1/2"};
  std::snprintf(pgn_header.Event, sizeof pgn_header.Event, "Random game %d", number);
  std::snprintf(pgn_header.Result, sizeof pgn_header.Result, "%s", results[Random() % 3]);
  CL_SavePGN("book.pgn", 0);
}

int main() {
  char dir[] = "/tmp/velmor-bench-book-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    std::perror("bench_book");
    return 1;
  }
  static ParamBlock block;
  PB = &block;
  CL_Init();
  CL_Output = Quiet;

  for (int g = 1; g <= GAMES; g++) WriteRandomGame(g);
  struct stat st;
  stat("book.pgn", &st);

  auto t0 = std::chrono::steady_clock::now();
  BookProc(BOOK_MAKE);
  const double build = Seconds(t0);
  stat("book.vbk", &st);
  const long records = static_cast<long>(st.st_size / BOOK_RECORD_BYTES);
  std::printf("book building: %d games in %.2f s, %.0f games/s (%ld records kept)\n", GAMES, build,
              GAMES / build, records);

  t0 = std::chrono::steady_clock::now();
  int loaded = 0;
  for (int n = 1; n <= LOADED_GAMES; n++) loaded += CL_LoadPGN("book.pgn", n) == 1;
  const double load = Seconds(t0);
  std::printf("PGN loading, game n of the file for n = 1..%d: %.2f s, %.0f games/s\n", LOADED_GAMES, load,
              LOADED_GAMES / load);
  t0 = std::chrono::steady_clock::now();
  const int last = CL_LoadPGN("book.pgn", GAMES);
  const double last_load = Seconds(t0);
  std::printf("PGN loading, game %d (the reader passes every game before it): %.3f s, %.0f games passed/s\n",
              GAMES, last_load, GAMES / last_load);

  std::system((std::string("rm -rf '") + dir + "'").c_str());
  return loaded == LOADED_GAMES && last == 1 ? 0 : 1;
}
