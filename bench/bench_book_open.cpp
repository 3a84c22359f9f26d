// Opening and probing a big opening book: a book of some hundred megabytes
// (default 200; the first argument gives another size in MB) is written
// here, sorted, with filler records round the positions of the first two
// moves. The benchmark reports the time BOOK_OPEN takes, the resident memory
// before and after opening and after many probes, and the time per probe.
// The file was just written, so it is read from the page cache.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/book.h"
#include "engine/chesslib.h"

constexpr long DEFAULT_MEGABYTES = 200;
constexpr int PROBE_ROUNDS = 200;  // each probes the start position and its 20 replies

static void Quiet(const char*) {}

static double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
static long StatusKilobytes(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (!std::strncmp(line, field, n) && line[n] == ':') kb = std::atol(line + n + 1);
  std::fclose(f);
  return kb;
}

// The record of the game record's current position.
static tBOOKREC CurrentRecord(uint16_t weight) {
  UpdatePosHash();
  tBOOKREC r{};
  r.key = BookRecordKey();
  r.hash = hashbd;
  r.weight = weight;
  return r;
}

// The start position, the positions after each first move and after each
// reply: the records a probe from the start position can find.
static std::vector<tBOOKREC> RealRecords() {
  std::vector<tBOOKREC> out;
  CL_InitGame(CL_STARTPOS, 15, -1);
  out.push_back(CurrentRecord(100));
  std::vector<uint16_t> first(Game->legal_moves, Game->legal_moves + Game->legal_count);
  uint16_t weight = 10;
  for (uint16_t m : first) {
    if (CL_PerformMove(m) != 0) continue;
    out.push_back(CurrentRecord(weight++));
    CL_GenerateMoveList(Game->side);
    std::vector<uint16_t> replies(Game->legal_moves, Game->legal_moves + Game->legal_count);
    for (uint16_t r : replies) {
      if (CL_PerformMove(r) != 0) continue;
      out.push_back(CurrentRecord(weight++));
      CL_PerformUnmove();
    }
    CL_PerformUnmove();
    CL_GenerateMoveList(Game->side);
  }
  std::sort(out.begin(), out.end(), BookRecordBefore);
  out.erase(std::unique(out.begin(), out.end(),
                        [](const tBOOKREC& a, const tBOOKREC& b) { return a.key == b.key && a.hash == b.hash; }),
            out.end());
  return out;
}

// Writes a sorted book of about `records` records: per key, evenly spaced
// filler hashes (descending), with the real records merged in.
static long WriteBigBook(const char* name, long records, const std::vector<tBOOKREC>& real) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return -1;
  static char buffer[1 << 20];
  std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
  const long per_key = std::max(1L, records / 65536);
  const uint32_t step = static_cast<uint32_t>(0xFFFFFFFFu / static_cast<uint32_t>(per_key + 1));
  size_t next_real = 0;
  long written = 0;
  unsigned char bytes[BOOK_RECORD_BYTES];
  auto put = [&](const tBOOKREC& r) {
    EncodeBookRecord(r, bytes);
    std::fwrite(bytes, 1, sizeof bytes, f);
    written++;
  };
  for (long key = 0xFFFF; key >= 0; key--) {
    for (long j = 0; j < per_key; j++) {
      tBOOKREC filler{};
      filler.key = static_cast<uint16_t>(key);
      filler.hash = 0xFFFFFFFFu - static_cast<uint32_t>(j) * step;
      filler.weight = 1;
      while (next_real < real.size() && !BookRecordBefore(filler, real[next_real])) {
        const tBOOKREC& r = real[next_real++];
        if (r.key == filler.key && r.hash == filler.hash) filler.weight = 0;  // the real one stands
        put(r);
      }
      if (filler.weight) put(filler);
    }
  }
  while (next_real < real.size()) put(real[next_real++]);
  return std::fclose(f) == 0 ? written : -1;
}

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::atol(argv[1]) : DEFAULT_MEGABYTES;
  char dir[] = "/tmp/velmor-bench-bookopen-XXXXXX";
  if (megabytes <= 0 || !mkdtemp(dir) || chdir(dir) != 0) {
    std::perror("bench_book_open");
    return 1;
  }
  static ParamBlock block;
  PB = &block;
  CL_Init();
  CL_Output = Quiet;

  const std::vector<tBOOKREC> real = RealRecords();
  const long written = WriteBigBook("big.vbk", megabytes * 1000000 / BOOK_RECORD_BYTES, real);
  if (written < 0) {
    std::perror("big.vbk");
    return 1;
  }
  std::printf("book: %ld records, %.1f MB (%zu of them real positions)\n", written,
              written * BOOK_RECORD_BYTES / 1e6, real.size());

  const long rss_before = StatusKilobytes("VmRSS");
  std::snprintf(PB->book_file, sizeof PB->book_file, "big.vbk");
  auto t0 = std::chrono::steady_clock::now();
  BookProc(BOOK_OPEN);
  const double open = Seconds(t0);
  const long rss_open = StatusKilobytes("VmRSS");
  std::printf("BOOK_OPEN: %.3f ms, %d records; resident memory %ld KB before, %ld KB after (+%ld KB)\n",
              open * 1000, bkrecnum, rss_before, rss_open, rss_open - rss_before);

  // Probes: the start position and the position after each first move.
  PB->book_variety = 0;
  CL_InitGame(CL_STARTPOS, 15, -1);
  std::vector<uint16_t> first(Game->legal_moves, Game->legal_moves + Game->legal_count);
  int found = 0, probes = 0;
  t0 = std::chrono::steady_clock::now();
  for (int round = 0; round < PROBE_ROUNDS; round++) {
    CL_InitGame(CL_STARTPOS, 15, -1);
    BookProc(BOOK_PROBE);
    found += PB->pv[0] == 1;
    probes++;
    for (uint16_t m : first) {
      CL_InitGame(CL_STARTPOS, 15, -1);
      if (CL_PerformMove(m) != 0) continue;
      CL_GenerateMoveList(Game->side);
      BookProc(BOOK_PROBE);
      found += PB->pv[0] == 1;
      probes++;
    }
  }
  const double probe = Seconds(t0);
  const long rss_probed = StatusKilobytes("VmRSS");
  std::printf("BOOK_PROBE: %d probes (%d found a book move), %.3f ms each; resident memory %ld KB (+%ld KB), "
              "peak %ld KB\n",
              probes, found, probe * 1000 / probes, rss_probed, rss_probed - rss_before, StatusKilobytes("VmHWM"));

  BookProc(BOOK_CLOSE);
  std::system((std::string("rm -rf '") + dir + "'").c_str());
  return found == probes ? 0 : 1;
}
