// The opening book: key table and keys, opening and probing a book file, the
// user book, and building a book from "book.pgn".
#include "engine/book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/chesslib.h"
#include "platform/crt_rand.h"
#include "platform/files.h"

// ---- Constants ----

// Files of the builder, in the current folder.
static const char BUILD_PGN[] = "book.pgn";
static const char BUILD_BOOK[] = "book.vbk";
static const char BUILD_RUN[] = "tmp.vbk";
static const char BUILD_MERGE[] = "tmp__0.vbk";
static const char USER_BOOK[] = "userbk.epd";

constexpr int MAX_VARIETY = 4;
constexpr int CHOICE_SCALE = 10000;          // rand() mod 10000 gives the random point
constexpr uint16_t FORCED_WEIGHT = 32767;    // a user-book "!!" move
constexpr uint16_t WEIGHT_CEILING = 32000;   // a weight above 32767 is stored as this
constexpr int NEVER_PLAY = 0x80;             // flag byte: never play this move
constexpr int BUILD_GAMES_PER_RUN = 200;     // games between two runs written to "tmp.vbk"
constexpr int BUILD_GAMES_PER_MERGE = 5000;  // games between two merges into "book.vbk"
constexpr int BUILD_MAX_PLY = 50;            // a line that begins after this ply is not read
constexpr uint16_t BUILD_WEIGHT_STOP = 30000;  // a weight this high no longer grows in the buffer
constexpr int MERGE_WEIGHT_KNEE = 20000;     // merged weights above it grow by a sixteenth
constexpr uint16_t PRUNE_BELOW = 6;          // rarer positions are dropped from a built book

// Mix of the even share into the choice, by variety.
static constexpr double VARIETY_MIX[MAX_VARIETY + 1] = {0, 0, 0, 0.2, 0.5};
// First key-table index of each piece type (pawn to king).
static constexpr int PIECE_BASE[7] = {0, 0, 128, 256, 384, 512, 640};

// ---- Globals ----

uint16_t hashkey;
uint32_t hashbd;
int bkrecnum = 0;
int winner = 2;
tUSERBOOK userbook[USERBOOK_SIZE];
int ucnt = 0;
int book_status = BOOKFILE_NONE;

// The builder's sorted record buffer.
static tBOOKREC* build_records = nullptr;
static int build_count = 0;

// ---- Records ----

void EncodeBookRecord(const tBOOKREC& r, unsigned char out[BOOK_RECORD_BYTES]) {
  out[0] = static_cast<unsigned char>(r.key);
  out[1] = static_cast<unsigned char>(r.key >> 8);
  for (int i = 0; i < 4; i++) out[2 + i] = static_cast<unsigned char>(r.hash >> (8 * i));
  out[6] = static_cast<unsigned char>(r.flags);
  out[7] = static_cast<unsigned char>(r.flags >> 8);
  out[8] = static_cast<unsigned char>(r.weight);
  out[9] = static_cast<unsigned char>(r.weight >> 8);
}

tBOOKREC DecodeBookRecord(const unsigned char in[BOOK_RECORD_BYTES]) {
  tBOOKREC r;
  r.key = static_cast<uint16_t>(in[0] | in[1] << 8);
  r.hash = static_cast<uint32_t>(in[2]) | static_cast<uint32_t>(in[3]) << 8 |
           static_cast<uint32_t>(in[4]) << 16 | static_cast<uint32_t>(in[5]) << 24;
  r.flags = static_cast<uint16_t>(in[6] | in[7] << 8);
  r.weight = static_cast<uint16_t>(in[8] | in[9] << 8);
  return r;
}

bool BookRecordBefore(const tBOOKREC& a, const tBOOKREC& b) {
  return a.key != b.key ? a.key > b.key : a.hash > b.hash;
}

static bool SameEntry(const tBOOKREC& a, const tBOOKREC& b) { return a.key == b.key && a.hash == b.hash; }

static bool ReadRecord(FILE* f, tBOOKREC& r) {
  unsigned char bytes[BOOK_RECORD_BYTES];
  if (std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes) return false;
  r = DecodeBookRecord(bytes);
  return true;
}

static bool WriteRecord(FILE* f, const tBOOKREC& r) {
  unsigned char bytes[BOOK_RECORD_BYTES];
  EncodeBookRecord(r, bytes);
  return std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
}

// The index of the record with r's key and hash in a sorted array, or the
// index where it would be inserted; found tells which.
static int SearchRecords(const tBOOKREC* records, int count, const tBOOKREC& r, bool& found) {
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (BookRecordBefore(records[mid], r)) lo = mid + 1;
    else hi = mid;
  }
  found = lo < count && SameEntry(records[lo], r);
  return lo;
}

// ---- Keys ----

void UpdatePosHash() {
  hashkey = 0;
  hashbd = 0;
  if (!Game) return;
  for (int sq = 0; sq < 128; sq++) {
    if (sq & 0x88) continue;
    const int p = Game->board[sq];
    const int type = p & 7;
    if (type < 1 || type > 6) continue;
    const int black = (p & 0x20) ? 1 : 0;
    const int i = sq + 8 * black + PIECE_BASE[type];
    if (black == Game->side) hashkey ^= hasharea[i];
    hashbd ^= static_cast<uint32_t>(hasharea[i + 1]) << 16 | hasharea[i + 2];
  }
  hashbd ^= static_cast<uint32_t>(static_cast<int32_t>(Game->ep_square));
}

uint16_t BookRecordKey() {
  const bool white = Game && Game->side == 0;
  return static_cast<uint16_t>(white ? hashkey | 0x8000 : hashkey & 0x7FFF);
}

// ---- Opening and probing ----

// The open book stays on disk: its file is kept open and read through a
// small cache of blocks, so opening takes no time and memory whatever the
// size of the book, and a probe reads only the blocks its binary searches
// touch. The blocks near the middle of the file, which every search passes,
// stay in the cache.
constexpr int CACHE_BLOCK_RECORDS = 256;  // records per cached block
constexpr int CACHE_BLOCKS = 64;          // blocks kept (160 KB)
// Records at each end of the file whose order is checked at opening; the
// rest is checked as the searches pass it.
constexpr int CHECKED_AT_OPEN = 2048;

namespace {
struct CacheBlock {
  long long number = -1;  // block of the file held, -1 none
  unsigned long long used = 0;  // cache_clock at the last use
  unsigned char bytes[CACHE_BLOCK_RECORDS * BOOK_RECORD_BYTES];
};
}  // namespace

static int book_fd = -1;
static CacheBlock book_cache[CACHE_BLOCKS];
static unsigned long long cache_clock = 0;
static tBOOKREC found_record;  // what FindPosition returns

static void CloseBook() {
  if (book_fd >= 0) close(book_fd);
  book_fd = -1;
  bkrecnum = 0;
  for (CacheBlock& b : book_cache) b.number = -1;
}

static bool ReadAt(int fd, unsigned char* out, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = pread(fd, out, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// Record i of the open book; false when the file no longer holds it (it was
// cut short while open).
static bool BookRecord(int i, tBOOKREC& r) {
  const long long number = i / CACHE_BLOCK_RECORDS;
  CacheBlock* block = &book_cache[0];
  for (CacheBlock& b : book_cache) {
    if (b.number == number) {
      block = &b;
      break;
    }
    if (b.used < block->used) block = &b;
  }
  if (block->number != number) {
    const long long first = number * CACHE_BLOCK_RECORDS;
    const long long count = std::min<long long>(CACHE_BLOCK_RECORDS, bkrecnum - first);
    block->number = -1;
    if (!ReadAt(book_fd, block->bytes, static_cast<size_t>(count) * BOOK_RECORD_BYTES,
                static_cast<off_t>(first) * BOOK_RECORD_BYTES))
      return false;
    block->number = number;
  }
  block->used = ++cache_clock;
  r = DecodeBookRecord(block->bytes + (i % CACHE_BLOCK_RECORDS) * BOOK_RECORD_BYTES);
  return true;
}

// True when records first to first + count - 1 are in book order.
static bool InOrder(int first, int count) {
  tBOOKREC prev{}, r{};
  for (int i = first; i < first + count; i++) {
    if (!BookRecord(i, r)) return false;
    if (i > first && BookRecordBefore(r, prev)) return false;
    prev = r;
  }
  return true;
}

// Opens the book; a book that is not a whole number of records or whose
// ends are not in order is refused, since a probe could not trust it.
int InitBook() {
  CloseBook();
  if (!PB || !PB->book_file[0]) return BOOKFILE_NONE;
  std::string error;
  const int fd = plat::OpenRegularFile(PB->book_file, O_RDONLY, error);
  struct stat st;
  // A name that holds nothing to play from is said, as a broken book is:
  // a folder, a FIFO or a device (refused by the opener), a file that may
  // not be read, or an empty file. A name that is not there (or that fails
  // to open for another reason) is no book without a word.
  if (fd < 0) {
    const int err = errno;
    if (stat(PB->book_file, &st) == 0 && !S_ISREG(st.st_mode)) return BOOKFILE_NOT_FILE;
    return err == EACCES || err == EPERM ? BOOKFILE_NO_ACCESS : BOOKFILE_NONE;
  }
  if (fstat(fd, &st) != 0) {
    close(fd);
    return BOOKFILE_NONE;
  }
  if (st.st_size == 0) {
    close(fd);
    return BOOKFILE_EMPTY;
  }
  if (st.st_size % BOOK_RECORD_BYTES != 0) {
    close(fd);
    return BOOKFILE_TRUNCATED;
  }
  const long long count = st.st_size / BOOK_RECORD_BYTES;
  if (count > 0x7FFFFFFF) {
    close(fd);
    return BOOKFILE_NOMEM;
  }
  book_fd = fd;
  bkrecnum = static_cast<int>(count);
  const int ends = std::min(bkrecnum, CHECKED_AT_OPEN);
  if (!InOrder(0, ends) || !InOrder(bkrecnum - ends, ends)) {
    CloseBook();
    return BOOKFILE_UNSORTED;
  }
  return BOOKFILE_OPEN;
}

// Binary search of the book for the current keys. Every record it reads
// must lie between the two it has met on either side; when one does not,
// the book is out of order and is closed, as it is when the file was cut
// short while open.
const tBOOKREC* FindPosition() {
  if (bkrecnum == 0) return nullptr;
  tBOOKREC wanted{};
  wanted.key = BookRecordKey();
  wanted.hash = hashbd;
  int lo = 0, hi = bkrecnum;
  tBOOKREC below{}, above{}, r{};
  bool has_below = false, has_above = false;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    int fault = BOOKFILE_OPEN;
    if (!BookRecord(mid, r)) fault = BOOKFILE_TRUNCATED;
    else if ((has_below && BookRecordBefore(r, below)) || (has_above && BookRecordBefore(above, r)))
      fault = BOOKFILE_UNSORTED;
    if (fault != BOOKFILE_OPEN) {
      CloseBook();
      book_status = fault;
      return nullptr;
    }
    if (BookRecordBefore(r, wanted)) {
      lo = mid + 1;
      below = r;
      has_below = true;
    } else {
      hi = mid;
      above = r;
      has_above = true;
    }
  }
  // The search ends at the first record not before the wanted one.
  if (!has_above || !SameEntry(above, wanted)) return nullptr;
  found_record = above;
  return &found_record;
}

static int UserBookCode(uint32_t hash) {
  for (int i = 0; i < ucnt; i++)
    if (userbook[i].hash == hash) return userbook[i].code;
  return USERBOOK_NONE;
}

void GetCandidates() {
  if (!Game || !PB) return;
  // 1. The move list of the side to move, no weights yet.
  CL_GenerateMoveList(Game->side);
  for (int i = 0; i < MAX_LEGAL_MOVES; i++) Game->book_weights[i] = 0;

  // 2. No book: nothing to choose. The variety is kept to its range.
  if (bkrecnum == 0) return;
  if (PB->book_variety > MAX_VARIETY) PB->book_variety = MAX_VARIETY;
  if (PB->book_variety < 0) PB->book_variety = 0;
  const int variety = PB->book_variety;

  // 3. After the first move the position itself must be in the book.
  if (Game->ply > 0) {
    UpdatePosHash();
    if (!FindPosition()) return;
  }

  // 4. Weigh every move whose position is in the book. A move the search
  // is to leave out (ignore_moves) keeps its weight in the list, but is no
  // choice: the sums of the choice are those of the other candidates.
  const int16_t ep = Game->ep_square;
  const int count = Game->legal_count;
  long sum = 0, choice_sum = 0;
  int candidates = 0, choices = 0;
  for (int i = 0; i < count; i++) {
    const uint16_t move = Game->legal_moves[i];
    if (CL_PerformMove(move) != 0) continue;
    UpdatePosHash();
    const tBOOKREC* r = FindPosition();
    if (r) {
      long w = r->weight;
      switch (UserBookCode(hashbd)) {
        case USERBOOK_FORCED: w = FORCED_WEIGHT; break;
        case USERBOOK_GOOD: w *= 2; break;
        case USERBOOK_DUBIOUS: w /= 2; break;
        case USERBOOK_NEVER: w = 0; break;
        default: break;
      }
      const int flag_byte = r->flags >> 8;
      if (flag_byte & NEVER_PLAY) w = 0;
      if (flag_byte & PB->book_style) w *= 2;
      Game->book_weights[i] = static_cast<uint16_t>(w > FORCED_WEIGHT ? WEIGHT_CEILING : w);
      sum += Game->book_weights[i];
      candidates++;
      if (!MoveIgnored(*PB, move)) {
        choice_sum += Game->book_weights[i];
        choices++;
      }
    }
    CL_PerformUnmove();
    Game->ep_square = ep;
  }

  // 5. No candidate, or none with a weight: no book move.
  if (candidates == 0 || sum == 0) return;

  // 6. Highest weight first.
  for (int i = 0; i < count; i++) {
    for (int j = i + 1; j < count; j++) {
      if (Game->book_weights[j] > Game->book_weights[i]) {
        std::swap(Game->book_weights[i], Game->book_weights[j]);
        std::swap(Game->legal_moves[i], Game->legal_moves[j]);
      }
    }
  }

  // Only moves left out have a weight: no book move, the search chooses.
  if (choice_sum == 0) return;
  auto choosable = [](int k) { return !MoveIgnored(*PB, Game->legal_moves[k]); };
  // The heaviest choosable entry (the first one, when nothing is left out).
  int heaviest = 0;
  while (heaviest < count && !(choosable(heaviest) && Game->book_weights[heaviest] > 0)) heaviest++;

  // 7. The choice: a random point against the accumulated shares.
  const double mix = VARIETY_MIX[variety];
  const double x = (plat::CrtRand() % CHOICE_SCALE) / static_cast<double>(CHOICE_SCALE);
  int chosen = -1;
  if (variety == 0) {
    chosen = heaviest;
  } else {
    double p = 0;
    for (int k = 0; k < candidates && k < count; k++) {
      if (!choosable(k)) continue;
      const uint16_t w = Game->book_weights[k];
      if (w == FORCED_WEIGHT) {
        chosen = k;
        break;
      }
      if (w == 0) continue;
      const double share = static_cast<double>(w) / static_cast<double>(choice_sum);
      p += (variety == 1 ? share + 0.1 : share) * (1 - mix) + mix / choices;
      if (p > x) {
        chosen = k;
        break;
      }
    }
    if (chosen < 0) chosen = heaviest;
  }

  // 8. The book move, marked as such.
  PB->pv[0] = 1;
  PB->pv[1] = Game->legal_moves[chosen];
  PB->pv[2] = 0;
  PB->score = 0;
  PB->result_flags = 0;
  PB->depth = 0;
  PB->nodes = 1;
}

// ---- User book ----

namespace {
// The user book uses the game record as a work area: the game, with its
// comments taken out of the record, is put aside for the time and put back at
// the end of the scope.
class GameAside {
 public:
  GameAside() : game_(CL_GameSnapshot::CL_TAKE_COMMENTS) {}
  ~GameAside() { game_.Restore(); }
  bool kept() const { return game_.kept(); }

 private:
  CL_GameSnapshot game_;
};
}  // namespace

void LoadUserBook() {
  ucnt = 0;
  if (!Game) return;
  FILE* f = CL_OpenTextFile(USER_BOOK);
  if (!f) return;
  {
    GameAside aside;
    if (aside.kept()) {
      std::string line;
      char id[CL_EPD_VALUE_SIZE], bm[CL_EPD_VALUE_SIZE];
      bool long_line = false;
      while (ucnt < USERBOOK_SIZE && CL_ReadLine(f, line, &long_line)) {
        if (long_line || line.empty() || line[0] == ';') continue;
        CL_ParseOperation(line.c_str(), "id ", id);
        CL_ParseOperation(line.c_str(), "bm ", bm);
        int code = USERBOOK_NONE;
        if (!std::strcmp(id, "!")) code = USERBOOK_GOOD;
        else if (!std::strcmp(id, "!!")) code = USERBOOK_FORCED;
        else if (!std::strcmp(id, "?")) code = USERBOOK_DUBIOUS;
        else if (!std::strcmp(id, "??")) code = USERBOOK_NEVER;
        if (CL_SetPosition(line.c_str()) != 0) continue;
        unsigned move = 0;
        int index = 0;
        if (CL_ParseMove(bm, &move, &index) != 1 || CL_PerformMove(move) != 0) continue;
        UpdatePosHash();
        userbook[ucnt].hash = hashbd;
        userbook[ucnt].code = static_cast<int16_t>(code);
        ucnt++;
        CL_PerformUnmove();
      }
    }
  }
  std::fclose(f);
}

// ---- Building ----

static void Print(const char* text) { CL_Output(text); }

// A work file of the build opened for reading; null when it is not there or
// is no regular file (a FIFO put in its place is not waited for).
static FILE* OpenWorkFile(const char* name) {
  std::string error;
  return plat::OpenReadFile(name, error);
}

static uint16_t CombinedWeight(uint32_t w1, uint32_t w2) {
  uint32_t w = w1 + w2;
  if (w > MERGE_WEIGHT_KNEE) w = MERGE_WEIGHT_KNEE + (w - MERGE_WEIGHT_KNEE) / 16;
  return static_cast<uint16_t>(w > 0xFFFF ? 0xFFFF : w);
}

// Why the build stopped, once it has: a work file that could not be
// written, closed or renamed.
static std::string build_error;

static void BuildFailure(const std::string& why) {
  if (build_error.empty()) build_error = why;
}

static std::string SystemError(int e) { return std::strerror(e ? e : EIO); }

// Closes a work file the build has written to (written: every write went
// in); false, with the reason kept, when a write or the close failed.
static bool CloseWorkFile(FILE* out, const char* name, bool written) {
  if (!written) BuildFailure(std::string("cannot write ") + name + ": " + SystemError(errno));
  if (std::fclose(out) != 0 && written) {
    BuildFailure(std::string("cannot write ") + name + ": " + SystemError(errno));
    return false;
  }
  return written;
}

// Renames a finished work file over target; false, with the reason kept,
// when that failed.
static bool RenameWorkFile(const char* from, const char* target) {
  std::string error;
  if (!plat::WritableName(target, error)) {
    BuildFailure(error);
    return false;
  }
  if (std::rename(from, target) == 0) return true;
  BuildFailure(std::string("cannot rename ") + from + " to " + target + ": " + SystemError(errno));
  return false;
}

namespace {
// One sorted run: the builder's buffer or a book file (missing: empty).
struct Run {
  const tBOOKREC* records = nullptr;
  int count = 0, next = 0;
  FILE* file = nullptr;
  tBOOKREC current{};
  bool has = false;
  void Advance() {
    if (file) has = ReadRecord(file, current);
    else if ((has = next < count)) current = records[next++];
  }
};
}  // namespace

// Merges two sorted runs into "tmp__0.vbk"; equal entries become one record,
// that of the older run, with the combined weight. The runs' files are closed
// and the merged file is renamed over target, which it replaces in one step.
// False when the output could not be written or renamed (it is then removed).
static bool MergeRuns(Run& newer, Run& older, const char* target) {
  std::string error;
  FILE* out = plat::OpenWriteFile(BUILD_MERGE, false, error);
  bool ok = out != nullptr;
  if (!ok) BuildFailure(error);
  if (ok) {
    newer.Advance();
    older.Advance();
  }
  while (ok && (newer.has || older.has)) {
    if (newer.has && (!older.has || BookRecordBefore(newer.current, older.current))) {
      ok = WriteRecord(out, newer.current);
      newer.Advance();
    } else if (older.has && (!newer.has || BookRecordBefore(older.current, newer.current))) {
      ok = WriteRecord(out, older.current);
      older.Advance();
    } else {
      tBOOKREC r = older.current;
      r.weight = CombinedWeight(older.current.weight, newer.current.weight);
      ok = WriteRecord(out, r);
      newer.Advance();
      older.Advance();
    }
  }
  if (newer.file) std::fclose(newer.file);
  if (older.file) std::fclose(older.file);
  if (!out) return false;
  if (CloseWorkFile(out, BUILD_MERGE, ok) && RenameWorkFile(BUILD_MERGE, target)) return true;
  std::remove(BUILD_MERGE);
  return false;
}

bool WriteBook() {
  Run buffer, run;
  buffer.records = build_records;
  buffer.count = build_count;
  run.file = OpenWorkFile(BUILD_RUN);
  if (!MergeRuns(buffer, run, BUILD_RUN)) return false;
  Print(".");
  return true;
}

bool MergeBook() {
  Run book, run;
  run.file = OpenWorkFile(BUILD_RUN);
  if (!run.file) return true;
  book.file = OpenWorkFile(BUILD_BOOK);
  Print("\nmerging...");
  // Only once the merged book is in place does the run go.
  const bool done = MergeRuns(run, book, BUILD_BOOK);
  if (done) std::remove(BUILD_RUN);
  Print("\n");
  return done;
}

// Set when a run or the book could not be written: the build stops there
// rather than go on dropping the positions it cannot keep.
static bool build_failed = false;

// Writes the buffer out as a run and empties it; a failure stops the build
// with the buffer kept.
static void FlushBuffer() {
  if (build_failed) return;
  if (WriteBook()) build_count = 0;
  else build_failed = true;
}

// Adds the current position to the sorted buffer, or raises its weight.
static void StorePosition(uint16_t increment) {
  tBOOKREC r{};
  r.key = BookRecordKey();
  r.hash = hashbd;
  bool found;
  int i = SearchRecords(build_records, build_count, r, found);
  if (found) {
    if (build_records[i].weight < BUILD_WEIGHT_STOP) build_records[i].weight += increment;
    return;
  }
  if (build_count == BOOK_BUILD_RECORDS) {
    // A full buffer goes out as a run before the game ends.
    FlushBuffer();
    if (build_failed) return;
    i = 0;
  }
  std::memmove(&build_records[i + 1], &build_records[i], (build_count - i) * sizeof(tBOOKREC));
  r.flags = 0;
  r.weight = increment;
  build_records[i] = r;
  build_count++;
}

// Drops the rare positions of the book. A book or work file that cannot be
// opened leaves the book unpruned; false (the reason kept) when the pruned
// book could not be written or put in the book's place, which is then left
// as it was.
static bool PruneBook() {
  std::string error;
  FILE* in = OpenWorkFile(BUILD_BOOK);
  FILE* out = plat::OpenWriteFile(BUILD_RUN, false, error);
  if (!in || !out) {
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    return true;
  }
  Print("pruning...");
  bool ok = true;
  tBOOKREC r;
  while (ok && ReadRecord(in, r))
    if (r.weight >= PRUNE_BELOW) ok = WriteRecord(out, r);
  std::fclose(in);
  ok = CloseWorkFile(out, BUILD_RUN, ok) && RenameWorkFile(BUILD_RUN, BUILD_BOOK);
  if (!ok) std::remove(BUILD_RUN);
  Print("\n");
  return ok;
}

// What the built book holds, and when it holds nothing, why: the positions
// that occur too seldom in the games are pruned.
static void PrintBookSize() {
  struct stat st;
  const long long positions = stat(BUILD_BOOK, &st) == 0 ? st.st_size / BOOK_RECORD_BYTES : 0;
  std::string text = std::string(BUILD_BOOK) + " holds ";
  if (positions == 0) {
    text += "no positions: a position is kept only when it occurs often enough in " + std::string(BUILD_PGN) +
            " (in " + std::to_string(PRUNE_BELOW / 2) + " games won by the side that reached it, or in " +
            std::to_string(PRUNE_BELOW) + " drawn games)";
  } else {
    text += std::to_string(positions) + (positions == 1 ? " position" : " positions");
  }
  Print((text + "\n").c_str());
}

// True when every work file of the build is a regular file or not there:
// a folder, a FIFO or a device under one of their names would make the
// build wait, fail half-way or lose the book; otherwise it is said and
// false returned.
static bool WorkFilesWritable() {
  for (const char* name : {BUILD_BOOK, BUILD_RUN, BUILD_MERGE}) {
    std::string error;
    if (!plat::WritableName(name, error)) {
      Print(("\n" + error + ": book building stopped\n").c_str());
      return false;
    }
  }
  return true;
}

void CreateBook() {
  if (!Game || !build_records) return;
  // 1. The games.
  FILE* f = CL_OpenTextFile(BUILD_PGN);
  if (!f) return;
  if (!WorkFilesWritable()) {
    std::fclose(f);
    return;
  }
  winner = 2;
  int games = 0, comment_depth = 0, variation_depth = 0;
  bool end = false;
  build_failed = false;
  build_error.clear();
  CL_InitGame(CL_STARTPOS, 15, -1);

  std::string line;
  bool long_line = false;
  while (CL_ReadLine(f, line, &long_line)) {
    // 1a. A line too long to be text is no part of a game.
    if (long_line) {
      const std::string text = "\nA line of book.pgn longer than " + std::to_string(CL_LINE_MAX) + " characters skipped\n";
      Print(text.c_str());
      continue;
    }
    // 2. Comment lines; the result of the coming game; other tags.
    if (!line.empty() && line[0] == ';') continue;
    if (!line.empty() && line[0] == '[') {
      if (line.find("Result") != std::string::npos)
        winner = line.find("1-0") != std::string::npos ? 0 : line.find("0-1") != std::string::npos ? 1 : 2;
      continue;
    }
    // 3. "1." or "1 " starts a game; the runs are written between games.
    if (line.size() >= 2 && line[0] == '1' && (line[1] == ' ' || line[1] == '.')) {
      CL_SetComment(0, nullptr);
      CL_InitGame(CL_STARTPOS, 15, -1);
      games++;
      if (games % BUILD_GAMES_PER_RUN == 0) {
        FlushBuffer();
        if (!build_failed && games % BUILD_GAMES_PER_MERGE == 0 && !MergeBook()) build_failed = true;
      }
      if (build_failed) break;
      comment_depth = variation_depth = 0;
      end = false;
    } else if (Game->ply > BUILD_MAX_PLY) {
      // 4. Only the first moves of a game go into the book.
      continue;
    }

    // 5. The moves of the line.
    const uint16_t increment = winner == 2 ? 1 : 2;
    for (char* t = NextWord(line.c_str()); t && !end; t = NextWord(nullptr)) {
      const std::string token = t;
      if (token == ";") break;
      if (token[0] == '$') continue;
      if (token == "{") comment_depth++;
      else if (token == "}") comment_depth = comment_depth > 0 ? comment_depth - 1 : 0;
      else if (token == "(") variation_depth++;
      else if (token == ")") variation_depth = variation_depth > 0 ? variation_depth - 1 : 0;
      if (token == "{" || token == "}" || token == "(" || token == ")") continue;
      if (comment_depth > 0 || variation_depth > 0 || token.empty()) continue;
      const char* text = CL_MoveTextStart(t);
      if (!text) continue;
      unsigned move = 0;
      int index = 0;
      if (CL_ParseMove(text, &move, &index) != 1 || CL_PerformMove(move) != 0) {
        end = true;
      } else {
        CL_GenerateMoveList(Game->side);
        UpdatePosHash();
        if (Game->side != winner) StorePosition(increment);
      }
      if (Game->ply > MAX_GAME_PLY - 2) end = true;
    }
  }

  // 6. The last run, and the book.
  std::fclose(f);
  FlushBuffer();
  if (!build_failed && !MergeBook()) build_failed = true;
  // 10, 11. Rare positions go.
  if (!build_failed && !PruneBook()) build_failed = true;
  if (build_failed) {
    const std::string why = build_error.empty() ? "cannot write the book files (tmp.vbk, tmp__0.vbk, book.vbk)"
                                                : build_error;
    Print(("\n" + why + ": book building stopped\n").c_str());
    return;
  }
  PrintBookSize();
  Print("done\n");
}

// ---- Requests ----

int BookProc(int command) {
  switch (command) {
    case BOOK_OPEN:
      book_status = InitBook();
      plat::CrtSrand(static_cast<uint32_t>(std::time(nullptr)) & 0xFFFF);
      LoadUserBook();
      break;
    case BOOK_CLOSE:
      CloseBook();
      break;
    case BOOK_PROBE: {
      if (!PB) break;
      PB->pv[0] = 0;
      if (!Game) break;
      const int ply = Game->ply;
      const uint16_t move = Game->moves[ply], info = Game->move_info[ply];
      GetCandidates();
      Game->moves[ply] = move;
      Game->move_info[ply] = info;
      break;
    }
    case BOOK_MAKE:
      if (PB) PB->book_file[0] = 0;
      CloseBook();
      build_records = static_cast<tBOOKREC*>(std::malloc(BOOK_BUILD_RECORDS * sizeof(tBOOKREC)));
      if (!build_records) break;
      build_count = 0;
      CreateBook();
      std::free(build_records);
      build_records = nullptr;
      build_count = 0;
      break;
    default:
      break;
  }
  return 0;
}

const char* BookStatusReason(int status) {
  switch (status) {
    case BOOKFILE_TRUNCATED: return "its size is not a whole number of records";
    case BOOKFILE_UNSORTED: return "its records are out of order";
    case BOOKFILE_NOMEM: return "not enough memory";
    case BOOKFILE_EMPTY: return "it holds no positions";
    case BOOKFILE_NOT_FILE: return "not a regular file";
    case BOOKFILE_NO_ACCESS: return "Permission denied";
    default: return nullptr;
  }
}

bool BookMovePlayable() {
  CL_GetPosition(PB->fen);
  BookProc(BOOK_PROBE);
  return PB->pv[0] == 1 && PB->analysis_search == 0 && CL_IsLegalMove(PB->pv[1]);
}

void BookCandidates() {
  ParamBlock saved = *PB;
  BookProc(BOOK_PROBE);
  *PB = saved;
}

void MakeBookKeepingGame() {
  static uint16_t moves[MAX_GAME_PLY];
  char start[CL_FEN_SIZE];
  const int ply = Game->ply;
  int count = 0;
  while (count < MAX_GAME_PLY - 1 && Game->moves[count]) {
    moves[count] = Game->moves[count];
    ++count;
  }
  CL_JumpToPly(0);
  CL_GetPosition(start);
  BookProc(BOOK_MAKE);
  CL_SetPosition(start);
  for (int i = 0; i < count; ++i) {
    CL_GenerateMoveList(Game->side);
    if (CL_PerformMove(moves[i]) != 0) break;
  }
  CL_JumpToPly(ply);
}

void ResetBookState() {
  CloseBook();
  std::free(build_records);
  build_records = nullptr;
  build_count = 0;
  build_failed = false;
  build_error.clear();
  book_status = BOOKFILE_NONE;
  hashkey = 0;
  hashbd = 0;
  winner = 2;
  ucnt = 0;
}
