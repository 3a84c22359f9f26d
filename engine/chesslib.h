// The game library: one game record (tGAME in engine/velmor.h) with its move
// legality, move texts, FEN and EPD text, diagrams, the token reader and
// the PGN reader and writer. It keeps its own board and is independent of the
// engine's board; everything runs on the engine's thread.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/velmor.h"
#include "platform/files.h"

// Bits of the move-information word.
enum {
  MI_CAPTURED = 0x000F,  // type of the captured piece (0 also for en passant)
  MI_MOVER = 0x00F0,     // type of the moving piece
  MI_FILE = 0x0100,      // the move text needs the from-file
  MI_RANK = 0x0200,      // the move text needs the from-rank
  MI_PROMOTION = 0x0400,
  MI_CHECK = 0x0800,
};

// Flags of CL_InitGame.
enum {
  CL_STARTPOS = 1,  // set the standard start position, white to move
  CL_REPLAY = 2,    // keep moves, comments, annotations and tags
};

// Results of CL_IsMate and CL_IsDraw.
enum {
  CL_MATE = 1,
  CL_STALEMATE = 2,
  CL_DRAW = 3,
};

// The most moves the game record holds (its last entry stays 0, the end of
// the moves); ply MAX_RECORD_PLY is the last position a game can reach.
constexpr int MAX_RECORD_PLY = MAX_GAME_PLY - 1;

// Buffer sizes the callers give for texts written by the library.
constexpr int CL_MOVE_TEXT_SIZE = 8;     // each mvstr
constexpr int CL_FEN_SIZE = 88;          // CL_GetPosition
constexpr int CL_PV_TEXT_SIZE = 250;     // CL_GetPVstring
constexpr int CL_EPD_VALUE_SIZE = 260;   // CL_ParseOperation
constexpr int CL_LEGAL_TEXT_SIZE = MAX_LEGAL_MOVES * 8 + 1;  // CL_CreateLegalMoveList

// Library globals (Game, TimeControl, TCstruct and pgn_header are declared in
// engine/velmor.h beside their records).
extern void* hGame;         // the record's memory
extern uint16_t* gboard;    // Game->board
extern int16_t* GamePly;    // &Game->ply
extern int notation;        // NOTATION_* mode of mvstr0
extern char dgstr[40];      // diagram characters
extern int wksq, bksq;      // king squares on Game->board, -1 when there is no king
extern int wkc, wqc, bkc, bqc;  // castling counters: a right is held while its counter is 0
extern int16_t* mvcnt;      // &Game->legal_count
extern uint16_t* mvlist;    // Game->legal_moves

// Move texts of the last CL_CreateMoveStrings (also made by CL_PerformMove,
// CL_ParseMove and CL_GetPVstring).
extern char mvstr0[CL_MOVE_TEXT_SIZE];  // display form: SAN, or coordinates when notation is 0
extern char mvstr1[CL_MOVE_TEXT_SIZE];  // coordinates: e2e4, e7e8=Q
extern char mvstr2[CL_MOVE_TEXT_SIZE];  // Nf3, e4, ed, e8=Q; OO / OOO
extern char mvstr3[CL_MOVE_TEXT_SIZE];  // Ngf3, ed5; oo / ooo
extern char mvstr4[CL_MOVE_TEXT_SIZE];  // N1f3; 00 / 000
extern char mvstr5[CL_MOVE_TEXT_SIZE];  // Ng1f3, Pe2e4
extern char mvstr6[CL_MOVE_TEXT_SIZE];  // SAN: Nbd2, Bxf7+, exd8=Q+, O-O
extern char mvstr8[CL_MOVE_TEXT_SIZE];  // coordinates with "ep" after an en-passant capture

extern const char cxx[];   // file letters "abcdefgh"
extern const char rxx[];   // rank digits "12345678"
extern const char wpch[];  // piece letters by type "-PNBRQK"
extern const char bpch[];  // lower-case piece letters "-pnbrqk"

// The one output sink of the library: CL_ParseMove's "?" for every further
// match of an ambiguous text and the book builder's progress. Front-ends bind
// their own printer; the default writes the text to standard output.
extern void (*CL_Output)(const char* text);

// Game record and legality.
int CL_Init();
void CL_Close();
// Closes the record and puts every library global back to its start value.
void CL_Reset();
void CL_InitGame(int flags, int castling, int ep);
void CL_GenerateMoveList(int side);
int CL_TestLegality(unsigned move);
int IsAtakd(int square, int side);
int CL_PerformMove(unsigned move);
int CL_PerformUnmove();
// Replays the game from its start up to ply moves (at most the 599 a full
// record holds): the number of moves replayed.
int CL_JumpToPly(int ply);
void CL_ClearBeyond();
int CL_IsMate();
int CL_IsDraw();
void CL_CreateLegalMoveList(char* out);  // out: CL_LEGAL_TEXT_SIZE
// Replaces comment i of the record (null or "" removes it).
void CL_SetComment(int index, const char* text);

// The game as it stands, put aside so that it can be put back: the record
// with its comments, the PGN tags, the time control (a loaded game's tags
// set it) and the king squares and castling counters. Memory comes from
// malloc; when it runs short (or there is no record) nothing is kept and
// Restore does nothing. What is kept and not restored is freed with the
// snapshot.
class CL_GameSnapshot {
 public:
  enum Comments {
    CL_COPY_COMMENTS,  // the record keeps its comments; the snapshot holds copies
    CL_TAKE_COMMENTS,  // the comments leave the record (a work area now) for the snapshot
  };
  explicit CL_GameSnapshot(Comments comments);
  ~CL_GameSnapshot();
  CL_GameSnapshot(const CL_GameSnapshot&) = delete;
  CL_GameSnapshot& operator=(const CL_GameSnapshot&) = delete;

  bool kept() const { return game_ != nullptr; }
  // Puts the game back, once; the comments the record holds now are released.
  void Restore();

 private:
  tGAME* game_ = nullptr;  // comments owned by the snapshot
  tPGNHEADER header_{};
  tTIMECONTROL tc_{};
  int wksq_ = -1, bksq_ = -1;
  int wkc_ = 0, wqc_ = 0, bkc_ = 0, bqc_ = 0;
};

// Move texts.
unsigned CL_CreateMoveStrings(unsigned move, unsigned info);
int CL_ParseMove(const char* text, unsigned* move, int* index);
// True when text has the form of a move (coordinate, SAN or castling text,
// with or without its decorations), legal or not: "e2e5", "Nf6", "O-O",
// "exd8=Q+" do, "Velmor", "12." and "1-0" do not.
bool CL_LooksLikeMove(const char* text);
// The variation of pv (words 1 on, up to a 0 word) as text (out:
// CL_PV_TEXT_SIZE), coordinates or SAN with check marks, from the game
// position; with `after` (a move of the game position, such as the move a
// ponder search expects) from the position after that move, which is not
// written. The record is not touched: a full record serves as well.
void CL_GetPVstring(const unsigned short* pv, char* out, int coordinate, unsigned after = 0);

// FEN, EPD, diagrams, tokens.
void CL_GetPosition(char* out);  // out: CL_FEN_SIZE
// Returns 0 when the position was set, -1 when the text is no position
// (the record is then unchanged).
int CL_SetPosition(const char* fen);
// The value of the first operation named by the opcode ("bm ", "id ", or a tag
// name such as "White") in an EPD line or a list of operations; an opcode
// counts only where an operation can start, never inside a quoted value.
// `out` is empty when there is none.
void CL_ParseOperation(const char* epd, const char* opcode, char* out);  // out: CL_EPD_VALUE_SIZE
void CL_WriteDGM(FILE* f);
char* NextWord(const char* text);
// The longest record of a position file that a front-end takes.
constexpr int CL_EPD_RECORD_MAX = 254;
// Looks in a position file (such as "test.epd") for the first record that
// holds the operation id "ID": 1 with that line, without its line end, in
// record; 0 when no record holds it; -1 when the file cannot be opened as a
// text file, with error saying why ("cannot open NAME: ...") and errno
// ENOENT only when there is no file of that name. Longer lines
// than CL_EPD_RECORD_MAX characters are no records.
int CL_FindEpdRecord(const char* file, const char* id, std::string& record, std::string& error);

// PGN files.
// Results of CL_LoadPGN.
enum {
  CL_LOADED = 1,          // the game was loaded whole
  CL_LOAD_NO_FILE = 0,    // the file cannot be opened: the record is unchanged
  CL_LOAD_NO_MOVES = -1,  // game n holds no move text (a set-up position, say)
  CL_LOAD_BAD_MOVE = -2,  // loading stopped at a move text that matches no legal move; the moves before it
                          // stay (none, when no move of the game could be made)
  CL_LOAD_NO_GAME = -3,   // the file holds no game n: the record holds a new game
};
// Loads game n (from 1; game 0 is what stands before the first game's
// opening tag line) into the record: one of CL_LOAD_*. The file is opened
// once. Game n is there when its opening tag line is; the text before the
// first one counts as a game (game 1, and game 0) only when it holds a tag
// line or a move that could be made. When the file cannot be opened, why
// (when given) says why; without it a reason other than a missing file goes
// to CL_Output.
int CL_LoadPGN(const char* file, int n, std::string* why = nullptr);
// Appends the game record to the file; the record is the same afterwards.
// False when the file cannot be opened (a name that is there and is not a
// regular file is refused before anything waits on it) or a write to it
// failed; the file then holds what it held before. why: the reason, without
// the file name ("not a regular file", "File too large").
bool CL_SavePGN(const char* file, int flags);
bool CL_SavePGN(const char* file, int flags, std::string& why);
// Appends the lines of games from..to (counted from 1) of src to dst:
// 1 done, 0 src cannot be opened (nothing copied), -1 dst cannot be opened,
// or reading src or writing dst failed.
int CL_CopyPGN(const char* src, const char* dst, unsigned from, unsigned to);

// Where the move of a PGN token starts (its first letter, or "0-" of
// castling written with zeros); null for move numbers and results.
const char* CL_MoveTextStart(const char* token);

// Opens a text file that the user named for the readers below: only a
// regular file (a folder, a FIFO, a device is refused at once), a UTF-8
// byte-order mark at its start passed over. Null when it cannot be opened;
// when the name is there but cannot be read, the reason goes to CL_Output.
FILE* CL_OpenTextFile(const char* name);

// The longest line the readers take, without its line end: a longer line is
// no part of a game, a position or a book line.
constexpr size_t CL_LINE_MAX = plat::TEXT_LINE_MAX;

// Reads one line without its line end (LF or CR LF); false at the end of the
// file. A line longer than CL_LINE_MAX characters comes back cut to that
// many, with *long_line set (when given); the rest of it is read and dropped.
// Shared by the PGN reader, the book builder and the user book.
bool CL_ReadLine(FILE* f, std::string& line, bool* long_line = nullptr);

// ---- The games of a PGN file ----
// One rule tells where the games of a PGN file begin and end. The reader
// and the copier follow it, and so must every list of a file's games (the
// GUI's Load Game list), for game n of the list to be the game loaded as n:
// - a line that begins with ";" is a rest-of-line comment; inside a brace
//   comment its text from a "}" on counts as move text;
// - a line that begins with "[" outside a brace comment is a tag line, and
//   one that begins with "[Event " (CL_OpensGame) opens the next game;
// - any other line is move text, split into tokens as NextWord splits it:
//   "{" and "}" open and close brace comments, "(" and ")" variations, and a
//   ";" token outside a comment ends what counts of the line;
// - a line longer than CL_LINE_MAX is no part of any game.
// Game n (from 1) runs from the n-th opening tag line up to the next one;
// what stands before the first belongs to game 1.

// Kinds of the lines of a PGN file (CL_PgnLines::Take).
enum {
  CL_PGN_COMMENT = 0,  // a rest-of-line comment
  CL_PGN_TAG = 1,
  CL_PGN_MOVES = 2,
};

// Whether a line (read outside any brace comment) opens a game.
bool CL_OpensGame(const std::string& line);

// The name and value of a tag line as the reader takes them: the name is the
// first token without its "["; the value runs from the first double quote to
// the next one that no backslash escapes (\" and \\ inside it stand for " and
// \). False for a line without a double quote, which the reader skips.
bool CL_TagOf(const std::string& line, std::string* name, std::string* value);

// The most characters of a tag's value the reader keeps (the rest is cut):
// a program that writes tags for this reader makes them no longer.
constexpr int CL_TAG_TITLE_CHARS = 79;
constexpr int CL_TAG_EVENT_CHARS = 47;
constexpr int CL_TAG_SITE_CHARS = 31;
constexpr int CL_TAG_DATE_CHARS = 15;
constexpr int CL_TAG_ROUND_CHARS = 15;
constexpr int CL_TAG_PLAYER_CHARS = 31;  // White and Black
constexpr int CL_TAG_RESULT_CHARS = 15;

// Follows the lines of a PGN file, in file order, by the rule above.
struct CL_PgnLines {
  int game = 0;             // games opened so far: the last line taken is part of game max(game, 1)
  int comment_depth = 0;    // brace comments open after the last line taken
  int variation_depth = 0;  // variations open in the move text of the current game
  bool move_text = false;   // the last line holds a move text (CL_MoveTextStart) outside comments and variations
  // Takes the next line (not a long one) and returns its kind. A rest-of-line
  // comment that closes a brace comment is cut to its text from the "}" on
  // and taken as move text.
  int Take(std::string& line);
};

// Handing the game to the engine.
// Copies the game record into the parameter block for a request: the start
// position with its side, the moves made (at most MAX_GAME_PLY - 1), the
// side to move and the time control with both clocks. The engine replays the
// moves from the start position, so with moves the block gets the start
// position's own castling rights and en-passant square (the rights of the
// position now would forbid a castling already made in the game).
void CL_UpdateParamBlock();
// True when move is a legal move of the game position.
bool CL_IsLegalMove(unsigned move);
// The first legal move of the game position, 0 when there is none.
unsigned CL_FirstLegalMove();
// State of the game position (regenerates its move list): 0 the game goes
// on, else CL_MATE, CL_STALEMATE or CL_DRAW.
int CL_GameState();

// The quick-save game: its file name and first line.
constexpr char CL_QUICKSAVE_NAME[] = "chess.000";
constexpr char CL_QUICKSAVE_HEADER[] = "$ Velmor quick-save format";
// Writes the quick-save game to path: the header line, then tag_lines as
// given (each line ending in a line end; null or "" for none), then the
// moves up to the current ply as coordinate texts, ten to a line, and an
// empty line. The file is replaced whole or not at all: on failure the old
// file is kept, false is returned and error says why.
bool CL_WriteQuickSave(const char* path, const char* tag_lines, std::string& error);
