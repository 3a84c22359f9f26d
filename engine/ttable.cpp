#include "engine/ttable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/mvgen.h"
#include "engine/velmor.h"
#include "platform/files.h"
#include "text/textutil.h"

// Entries allocated beyond the last bucket start, and how many of them are
// kept initialised (a bucket reaches three entries past its start).
constexpr size_t TT_SPARE_ALLOC = 16;
constexpr size_t TT_SPARE_KEPT = 8;
// Bytes of table per bucket of one side: both side tables together take
// about ttable_bytes.
constexpr int64_t BYTES_PER_BUCKET = 32;
// A table smaller than this is raised to it, so the bucket index never
// divides by zero.
constexpr int64_t MIN_BUCKETS = 1;
constexpr int TTAGE_START = 9999;  // makes the first search clear the tables
// Longest EPD learn line that is read (line end not counted).
constexpr size_t EPD_LINE_MAX = 255;

tHASH* wtable = nullptr;
tHASH* btable = nullptr;
tHASH* hashtable[2] = {nullptr, nullptr};
uint32_t ttblsz = 0;
tHASH* ltable = nullptr;
int ltblsz = 0;
int64_t ttcnt = 0;
int lflag = 0;
int ttage = TTAGE_START;
int64_t HashProbes = 0;
int64_t HashCnt = 0;
int64_t LearnCnt = 0;

static constexpr tHASH EMPTY_TT_ENTRY = {TT_EMPTY_SCORE, 0, TT_EMPTY_DEPTH, 0, 0, 0, 0};
static constexpr tHASH EMPTY_LEARN_ENTRY = {TT_EMPTY_SCORE, 0, 0, 0, 0, 0, 0};

// Learn slot of the position: odd for White to move, even for Black.
static inline int LearnSlot(int side, uint32_t key1) {
  int slot = int(key1 & uint32_t(ltblsz - 1));
  return side == 0 ? (slot | 1) : (slot & ~1);
}

static inline int BoundFlags(int score, int alpha, int beta) {
  if (score <= alpha)
    return TT_UPPER;
  if (score < beta)
    return TT_EXACT;
  return TT_LOWER;
}

static void FillEntries(tHASH* t, size_t n, const tHASH& e) {
  for (size_t i = 0; i < n; i++)
    t[i] = e;
}

int InitTTable() {
  InitHashKeys();
  if (wtable || btable || ltable)
    KillTTable();

  ltblsz = LTABLE_ENTRIES;
  int64_t buckets = int64_t(PB->ttable_bytes) / BYTES_PER_BUCKET;
  if (buckets < MIN_BUCKETS)
    buckets = MIN_BUCKETS;
  ttblsz = uint32_t(buckets);

  size_t entries = size_t(ttblsz) + TT_SPARE_ALLOC;
  wtable = static_cast<tHASH*>(std::calloc(entries, sizeof(tHASH)));
  btable = static_cast<tHASH*>(std::calloc(entries, sizeof(tHASH)));
  ltable = static_cast<tHASH*>(std::calloc(size_t(ltblsz), sizeof(tHASH)));
  if (!wtable || !btable || !ltable) {
    KillTTable();
    return 0;
  }
  hashtable[0] = wtable;
  hashtable[1] = btable;
  FillEntries(wtable, entries, EMPTY_TT_ENTRY);
  FillEntries(btable, entries, EMPTY_TT_ENTRY);
  FillEntries(ltable, size_t(ltblsz), EMPTY_LEARN_ENTRY);
  ttcnt = 0;
  PB->hash_fill = 0;

  RemoveStaleLearnTemporaries();
  LoadLearnTable();
  lflag = 0;
  return 1;
}

void KillTTable() {
  std::free(wtable);
  std::free(btable);
  std::free(ltable);
  wtable = btable = ltable = nullptr;
  hashtable[0] = hashtable[1] = nullptr;
  ttblsz = 0;
}

void ClearTTable() {
  if (wtable && btable) {
    FillEntries(wtable, size_t(ttblsz) + TT_SPARE_KEPT, EMPTY_TT_ENTRY);
    FillEntries(btable, size_t(ttblsz) + TT_SPARE_KEPT, EMPTY_TT_ENTRY);
  }
  ttcnt = 0;
  PB->hash_fill = 0;
}

void CheckTTable() {
  if (ttblsz == 0) {
    PB->hash_fill = 0;
    return;
  }
  int64_t fill = ttcnt * 100 / (2 * int64_t(ttblsz));
  // The entries past the last bucket start can be filled too.
  PB->hash_fill = int16_t(fill > 100 ? 100 : fill);
}

// The bucket of the current position in side's table.
static inline tHASH* Bucket(int side) { return hashtable[side] + hashbd1 % ttblsz; }

void StoreInTTable(int side, int score, int depth, int alpha, int beta, int move) {
  if (!PB->transposition_table || !wtable)
    return;
  tHASH* bucket = Bucket(side);

  // The same position (by its check key) is overwritten unless it holds an
  // exact score of a deeper search.
  tHASH* e = nullptr;
  for (int i = 0; i < TT_BUCKET; i++) {
    if (bucket[i].key2 == hashbd2) {
      e = &bucket[i];
      break;
    }
  }
  if (e) {
    if (e->depth > depth && e->flags == TT_EXACT)
      return;
  } else {
    // Otherwise the entry of the oldest search goes, and within a search the
    // shallowest; ties keep the earlier entry.
    e = bucket;
    int lowest = bucket[0].age * 32 + bucket[0].depth;
    for (int i = 1; i < TT_BUCKET; i++) {
      int priority = bucket[i].age * 32 + bucket[i].depth;
      if (priority < lowest) {
        lowest = priority;
        e = &bucket[i];
      }
    }
  }
  if (e->score == TT_EMPTY_SCORE)
    ttcnt++;

  e->key1 = hashbd1;
  e->key2 = hashbd2;
  e->score = int16_t(score);
  e->move = uint16_t(move);
  e->depth = int8_t(depth);
  e->flags = uint8_t(BoundFlags(score, alpha, beta));
  e->age = int16_t(ttage);
}

void PrefetchTTable(int side) {
  if (hashtable[side]) __builtin_prefetch(Bucket(side));
}

tHASH* ProbeTTable(int side) {
  if (!PB->transposition_table || !wtable)
    return nullptr;
  HashProbes++;

  if (PB->learn_table != LEARN_OFF && ltable) {
    tHASH* l = &ltable[LearnSlot(side, hashbd1)];
    if (l->key2 == hashbd2) {
      LearnCnt++;
      return l;
    }
  }

  tHASH* bucket = Bucket(side);
  for (int i = 0; i < TT_BUCKET; i++) {
    if (bucket[i].key1 == hashbd1 && bucket[i].key2 == hashbd2) {
      HashCnt++;
      return &bucket[i];
    }
  }
  return nullptr;
}

// Writes one learn entry unless its slot holds the same position from a
// deeper search.
static bool PutLearnEntry(int side, uint32_t key1, uint32_t key2, int score, int depth,
                          int move, int flags) {
  tHASH* l = &ltable[LearnSlot(side, key1)];
  if (l->key1 == key1 && l->key2 == key2 && l->depth > depth)
    return false;
  l->key1 = key1;
  l->key2 = key2;
  l->move = uint16_t(move);
  l->score = int16_t(score);
  l->depth = int8_t(depth);
  l->flags = uint8_t(flags);
  lflag = 1;
  return true;
}

void StoreInLTable(int side, int score, int depth, int alpha, int beta, int move) {
  if (!ltable)
    return;
  PutLearnEntry(side, hashbd1, hashbd2, score, depth, move,
                TT_LEARNED | BoundFlags(score, alpha, beta));
}

// ---- Raw learn file: 8192 records of 16 bytes, little-endian ----

static void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

static void Put32(uint8_t* p, uint32_t v) {
  Put16(p, uint16_t(v));
  Put16(p + 2, uint16_t(v >> 16));
}

static uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

static uint32_t Get32(const uint8_t* p) { return Get16(p) | uint32_t(Get16(p + 2)) << 16; }

static void EncodeEntry(uint8_t* p, const tHASH& e) {
  Put16(p + 0, uint16_t(e.score));
  Put16(p + 2, e.move);
  p[4] = uint8_t(e.depth);
  p[5] = e.flags;
  Put16(p + 6, uint16_t(e.age));
  Put32(p + 8, e.key1);
  Put32(p + 12, e.key2);
}

static void DecodeEntry(const uint8_t* p, tHASH& e) {
  e.score = int16_t(Get16(p + 0));
  e.move = Get16(p + 2);
  e.depth = int8_t(p[4]);
  e.flags = p[5];
  e.age = int16_t(Get16(p + 6));
  e.key1 = Get32(p + 8);
  e.key2 = Get32(p + 12);
}

static uint8_t learn_buffer[LEARN_FILE_BYTES + 1];

// Temporaries of a save (plat::ReplaceFile): "<file>.<pid>.<attempt>.tmp",
// attempt below 100.
constexpr int TEMP_ATTEMPTS = 100;
static const char TEMP_SUFFIX[] = ".tmp";

// Reads the decimal number at *p up to the character stop, which it passes;
// -1 when there is none or it is above max.
static long ReadNumberUpTo(const char*& p, char stop, long max) {
  long number = 0;
  const char* start = p;
  for (; *p >= '0' && *p <= '9'; p++) {
    number = number * 10 + (*p - '0');
    if (number > max)
      return -1;
  }
  if (p == start || *p != stop)
    return -1;
  p++;
  return number;
}

// The process id in the name of a temporary of a learn file save, or 0 when
// the name is not one.
static pid_t LearnTemporaryPid(const char* name) {
  const size_t n = std::strlen(LEARN_FILE_NAME);
  if (std::strncmp(name, LEARN_FILE_NAME, n) != 0 || name[n] != '.')
    return 0;
  const char* p = name + n + 1;
  const long pid = ReadNumberUpTo(p, '.', INT32_MAX);
  if (pid <= 0 || ReadNumberUpTo(p, TEMP_SUFFIX[0], TEMP_ATTEMPTS - 1) < 0 ||
      std::strcmp(p, TEMP_SUFFIX + 1) != 0)
    return 0;
  return pid_t(pid);
}

// A process killed between writing its learn file and renaming it leaves
// the temporary behind. Ours (regular files of this user) whose process no
// longer runs are removed; a running process may be saving right now.
void RemoveStaleLearnTemporaries() {
  DIR* dir = opendir(".");
  if (!dir)
    return;
  while (const dirent* e = readdir(dir)) {
    const pid_t pid = LearnTemporaryPid(e->d_name);
    if (pid == 0 || pid == getpid())
      continue;
    if (kill(pid, 0) == 0 || errno != ESRCH)
      continue;
    struct stat st;
    if (lstat(e->d_name, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
      unlink(e->d_name);
  }
  closedir(dir);
}

// Set when the raw learn file was there but refused (wrong size, unreadable):
// it is never written over, so what it holds is not lost to an empty table.
static bool learn_file_refused = false;

bool LearnFileRefused() { return learn_file_refused; }

int StoreLearnTable() {
  if (!PB || PB->learn_table != LEARN_FILE || !ltable || !lflag)
    return 0;
  if (learn_file_refused) {
    std::snprintf(xerror, sizeof xerror, "Learn file %s not saved: the file there could not be loaded",
                  LEARN_FILE_NAME);
    return -1;
  }
  for (int i = 0; i < ltblsz; i++)
    EncodeEntry(learn_buffer + size_t(i) * LEARN_RECORD_BYTES, ltable[i]);
  std::string error;
  if (!plat::ReplaceFile(LEARN_FILE_NAME, learn_buffer, size_t(LEARN_FILE_BYTES), error)) {
    std::snprintf(xerror, sizeof xerror, "Cannot write learn file %s", LEARN_FILE_NAME);
    return -1;
  }
  lflag = 0;
  return 1;
}

static int LoadRawLearnFile() {
  // A FIFO or a device of that name is refused, not waited on or read.
  std::string error;
  const int fd = plat::OpenRegularFile(LEARN_FILE_NAME, O_RDONLY, error);
  if (fd < 0)
    return errno == ENOENT ? 0 : -1;
  std::FILE* f = fdopen(fd, "rb");
  if (!f) {
    close(fd);
    return -1;
  }
  // One byte more than a learn file holds, so an over-long file shows.
  size_t n = std::fread(learn_buffer, 1, sizeof learn_buffer, f);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || n != size_t(LEARN_FILE_BYTES))
    return -1;
  for (int i = 0; i < ltblsz; i++)
    DecodeEntry(learn_buffer + size_t(i) * LEARN_RECORD_BYTES, ltable[i]);
  return ltblsz;
}

// ---- EPD learn file ----

// Reads a FEN piece placement (eight ranks of eight squares from a8) and
// XORs the random words of every man into the two keys.
static bool PlacementKeys(const char* s, size_t len, uint32_t& key1, uint32_t& key2) {
  static constexpr char kTypes[] = "pnbrqk";
  key1 = key2 = 0;
  int rank = 7, file = 0;
  for (size_t i = 0; i < len; i++) {
    char c = s[i];
    if (c == '/') {
      if (file != 8 || rank == 0)
        return false;
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8)
        return false;
    } else {
      char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
      const char* t = lower ? std::strchr(kTypes, lower) : nullptr;
      if (!t || file >= 8)
        return false;
      int type = int(t - kTypes) + 1;
      int colour = (c == lower) ? 1 : 0;
      int index = (type - 1) * 128 + rank * 16 + file + 8 * colour;
      key1 ^= rtable1[index];
      key2 ^= rtable2[index];
      file++;
    }
  }
  return rank == 0 && file == 8;
}

// Finds the opcode anywhere in the line and reads the integer after it.
// 0 absent, 1 read, -1 present without an integer in [lo, hi].
static int FindInteger(const char* line, const char* opcode, long lo, long hi, int& result) {
  const char* p = std::strstr(line, opcode);
  if (!p)
    return 0;
  p += std::strlen(opcode);
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(p, &end, 10);
  if (end == p || errno == ERANGE || v < lo || v > hi)
    return -1;
  result = int(v);
  return 1;
}

// Reads the move after "bm " in coordinate form (e2e4, e7e8q).
// 0 absent, 1 read, -1 not a coordinate move.
static int FindMove(const char* line, int& move) {
  const char* p = std::strstr(line, "bm ");
  if (!p)
    return 0;
  p += 3;
  while (IsBlank(*p))
    p++;
  for (int i = 0; i < 4; i++) {
    char lo = (i % 2 == 0) ? 'a' : '1';
    if (p[i] < lo || p[i] > lo + 7)
      return -1;
  }
  int from = (p[1] - '1') * 16 + (p[0] - 'a');
  int to = (p[3] - '1') * 16 + (p[2] - 'a');
  int m = from << 8 | to;
  const char* rest = p + 4;
  switch (*rest) {
    case 'q': m |= 0x0800; rest++; break;
    case 'n': m |= 0x08; rest++; break;
    case 'b': m |= 0x80; rest++; break;
    case 'r': m |= 0x88; rest++; break;
    default: break;
  }
  if (*rest != '\0' && *rest != ';' && !IsBlank(*rest))
    return -1;
  move = m;
  return 1;
}

// Stores one EPD learn line; false when it is malformed or its slot holds the
// position from a deeper search.
static bool LearnEpdLine(const char* line) {
  // The four position fields: board, side to move, castling, en passant.
  const char* field[4];
  size_t field_len[4];
  const char* p = line;
  for (int i = 0; i < 4; i++) {
    while (IsBlank(*p))
      p++;
    if (*p == '\0')
      return false;
    field[i] = p;
    while (*p && !IsBlank(*p))
      p++;
    field_len[i] = size_t(p - field[i]);
  }

  uint32_t key1, key2;
  if (!PlacementKeys(field[0], field_len[0], key1, key2))
    return false;
  int side = (field_len[1] == 1 && field[1][0] == 'b') ? 1 : 0;

  int score = 0, depth = 0, move = 0;
  if (FindInteger(line, "ce ", INT16_MIN, INT16_MAX, score) < 0 ||
      FindInteger(line, "acd ", INT8_MIN, INT8_MAX, depth) < 0 || FindMove(line, move) < 0)
    return false;

  int flags = TT_LEARNED | TT_EXACT;
  if (score < -9998)
    flags = TT_LEARNED | TT_UPPER;
  else if (score >= 9999)
    flags = TT_LEARNED | TT_LOWER;
  return PutLearnEntry(side, key1, key2, score, depth, move, flags);
}

static int LoadEpdLearnFile() {
  char path[sizeof PB->learn_file + 1];
  std::memcpy(path, PB->learn_file, sizeof PB->learn_file);
  path[sizeof PB->learn_file] = '\0';
  if (path[0] == '\0')
    return 0;
  // Only a regular file: a FIFO or a device would never end.
  std::string error;
  std::FILE* f = plat::OpenTextFile(path, error);
  if (!f)
    return 0;

  int stored = 0;
  char line[EPD_LINE_MAX + 2];  // the line, a CR and the terminator
  for (;;) {
    // Read up to the line end byte by byte, so a line that is too long or
    // holds a NUL byte is skipped whole and never eats into the next one.
    size_t len = 0;
    bool bad = false;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
      if (c == '\0' || len > EPD_LINE_MAX)
        bad = true;
      else
        line[len++] = char(c);
    }
    if (c == EOF && len == 0 && !bad)
      break;
    while (len > 0 && line[len - 1] == '\r')
      len--;
    line[len] = '\0';
    if (bad || len > EPD_LINE_MAX)
      continue;
    if (LearnEpdLine(line))
      stored++;
  }
  std::fclose(f);
  return stored;
}

int LoadLearnTable() {
  if (!ltable)
    return 0;
  if (PB->learn_table == LEARN_FILE) {
    const int n = LoadRawLearnFile();
    learn_file_refused = n < 0;
    if (n < 0)
      std::snprintf(xerror, sizeof xerror, "Learn file %s refused: not %ld bytes, or unreadable; it is left as it is",
                    LEARN_FILE_NAME, LEARN_FILE_BYTES);
    return n;
  }
  if (PB->learn_table == LEARN_EPD)
    return LoadEpdLearnFile();
  return 0;
}

void LearnPosition() {
  if (!PB->learn_flag)
    return;
  int move = PB->pv[1];
  int score = PB->score;
  int depth = PB->depth;
  int side = GameList[GameCnt].side;

  tHASH* h = ProbeTTable(side);
  if (h && (h->flags & TT_LEARNED) && h->score == score && h->depth >= depth)
    return;
  StoreInLTable(side, score, depth, -9999, 9999, move);

  if (PB->learn_table == LEARN_FILE)
    return;
  char path[sizeof PB->learn_file + 1];
  std::memcpy(path, PB->learn_file, sizeof PB->learn_file);
  path[sizeof PB->learn_file] = '\0';
  size_t fen_len = strnlen(PB->fen, sizeof PB->fen);
  // Without a path or a position there is nothing to write.
  if (path[0] == '\0' || fen_len == 0)
    return;
  // A file there that is not a regular one is not written; a line that
  // cannot be written whole is taken out again.
  plat::AppendFile file;
  std::string error;
  if (!plat::OpenForAppend(path, file, error))
    return;
  int from = (move >> 8) & 0x77;
  int to = move & 0x77;
  char mv[5] = {char((from & 7) + 'a'), char((from >> 4) + '1'), char((to & 7) + 'a'),
                char((to >> 4) + '1'), '\0'};
  std::fprintf(file.f, "%.*s acd %d; acs %ld; ce %d; bm %s;\n", int(fen_len), PB->fen, depth,
               long(PB->search_time), score, mv);
  plat::CloseAppend(file);
}

void ResetTables() {
  KillTTable();
  ltblsz = 0;
  ttcnt = 0;
  lflag = 0;
  ttage = TTAGE_START;
  HashProbes = HashCnt = LearnCnt = 0;
  learn_file_refused = false;
}
