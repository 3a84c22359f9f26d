// The opening book: file format, position keys, probe and user book, and
// building a book from PGN games. All book requests go through BookProc.
#pragma once
#include <array>
#include <cstdint>

#include "engine/velmor.h"

// A book file is a sequence of 10-byte little-endian records without header:
// key (u16, bit 15 set when white is to move), hash (u32), flags (u16; the
// high byte: 0x80 never play, other bits style bits), weight (u16). Sorted by
// key descending, then hash descending (both unsigned).
constexpr int BOOK_RECORD_BYTES = 10;
static_assert(BOOK_RECORD_BYTES == sizeof(uint16_t) + sizeof(uint32_t) + 2 * sizeof(uint16_t),
              "book record: key, hash, flags, weight");

struct tBOOKREC {
  uint16_t key;
  uint32_t hash;
  uint16_t flags;
  uint16_t weight;
};

constexpr int HASHAREA_SIZE = 772;
constexpr int USERBOOK_SIZE = 2048;
constexpr int BOOK_BUILD_RECORDS = 20000;  // records the builder collects before writing a run

// Results of InitBook.
enum {
  BOOKFILE_OPEN = 1,        // book open
  BOOKFILE_NONE = 0,        // no file name, or no file that can be opened: no book
  BOOKFILE_TRUNCATED = -1,  // size not a multiple of 10 (or cut short while open): no book
  BOOKFILE_UNSORTED = -2,   // records out of order: no book (also set when a probe finds it)
  BOOKFILE_NOMEM = -3,      // more records than the record count holds: no book
  BOOKFILE_EMPTY = -4,      // a file of no records: no book
  BOOKFILE_NOT_FILE = -5,   // a folder, a FIFO or a device: no book
  BOOKFILE_NO_ACCESS = -6,  // a file this user may not read: no book
};

// User-book codes (the EPD "id" value of a line).
enum {
  USERBOOK_NONE = 0,
  USERBOOK_GOOD = 1,     // "!": weight doubled
  USERBOOK_FORCED = 2,   // "!!": move forced
  USERBOOK_DUBIOUS = 3,  // "?": weight halved
  USERBOOK_NEVER = 4,    // "??": weight 0
};

struct tUSERBOOK {
  uint32_t hash;
  int16_t code;
};

// The key table of the file format (a book is only usable with this table):
// x starts at 7, x = x * 33 + 12345 (32 bits), each entry the low 16 bits.
constexpr std::array<uint16_t, HASHAREA_SIZE> MakeHashArea() {
  std::array<uint16_t, HASHAREA_SIZE> t{};
  uint32_t x = 7;
  for (int i = 0; i < HASHAREA_SIZE; i++) {
    x = x * 33u + 12345u;
    t[i] = static_cast<uint16_t>(x & 0xFFFF);
  }
  return t;
}
inline constexpr std::array<uint16_t, HASHAREA_SIZE> hasharea = MakeHashArea();
static_assert(hasharea[0] == 12576, "first key-table entry");
// Keys of the game record's current position (UpdatePosHash).
extern uint16_t hashkey;
extern uint32_t hashbd;
extern int bkrecnum;  // records of the open book, 0: no book
extern int winner;    // the builder's decisive side: 0 white, 1 black, 2 none
extern tUSERBOOK userbook[USERBOOK_SIZE];
extern int ucnt;

// What the last BOOK_OPEN found (BOOKFILE_*), for a front-end to report; a
// probe that finds the records out of order, or the file cut short, closes
// the book and sets BOOKFILE_UNSORTED or BOOKFILE_TRUNCATED.
extern int book_status;
// Why a BOOK_OPEN that found the file left no book open, for a front-end to
// show: the text for every status that found something under the name and
// could not use it, null for BOOKFILE_OPEN and BOOKFILE_NONE.
const char* BookStatusReason(int status);
int BookProc(int command);  // BOOK_OPEN, BOOK_CLOSE, BOOK_PROBE, BOOK_MAKE; returns 0

// What a front-end asks of the book.
// Probes the book for the game position (PB->fen becomes its FEN) before a
// game search: true when the probe chose a move (PB->pv[1]) that is to be
// played at once, i.e. no analysis was asked for and the move is legal in
// the game position.
bool BookMovePlayable();
// Closes the book and clears the builder's and the user book's state.
void ResetBookState();
// The book's candidates of the game position in Game->book_weights, with the
// parameter block kept as it was: a running search reports into it.
void BookCandidates();
// Builds the book from "book.pgn" through the game record, which is kept
// aside as its start position and moves and replayed afterwards (its
// comments and tags do not survive the build).
void MakeBookKeepingGame();
void UpdatePosHash();
uint16_t BookRecordKey();   // the record key of hashkey and the side to move
// The record of the current keys, valid until the next call, or null.
const tBOOKREC* FindPosition();
int InitBook();             // BOOKFILE_* result
void GetCandidates();
void LoadUserBook();
void CreateBook();
bool WriteBook();  // the buffer merged into the run "tmp.vbk"; false when that failed
bool MergeBook();  // the run merged into "book.vbk"; false when that failed

// The file record, field by field.
void EncodeBookRecord(const tBOOKREC& r, unsigned char out[BOOK_RECORD_BYTES]);
tBOOKREC DecodeBookRecord(const unsigned char in[BOOK_RECORD_BYTES]);
// True when a comes before b in a book (greater key, or equal key and greater hash).
bool BookRecordBefore(const tBOOKREC& a, const tBOOKREC& b);
