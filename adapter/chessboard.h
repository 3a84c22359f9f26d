// The adapter's own chess model: moves, move lists, positions and game
// records, FEN in and out, and coordinate move texts. The move generator and
// the SAN texts are in movegen.h.
#pragma once
#include <cstdint>

namespace tolvex {

// Squares are 0x88 numbers: rank * 16 + file, a1 = 0, h8 = 0x77.
constexpr int kNoSquare = 136;

// Piece codes; a black piece is its white code + 6.
enum Piece {
  EMPTY = 0,
  WPAWN = 1, WKNIGHT, WBISHOP, WROOK, WQUEEN, WKING,
  BPAWN = 7, BKNIGHT, BBISHOP, BROOK, BQUEEN, BKING,
};

// Flags of a move.
enum MoveFlag : uint8_t {
  MF_CAPTURE = 1,
  MF_ENPASSANT = 2,  // set together with MF_CAPTURE
  MF_CASTLING = 4,
  MF_PAWN = 8,
  MF_DOUBLE = 0x10,  // set together with MF_PAWN
  MF_PROMOTION = 0x20,
};

// Castling rights.
enum Castling { WHITE_SHORT = 1, WHITE_LONG = 2, BLACK_SHORT = 4, BLACK_LONG = 8 };

// Results of reading a move text.
enum MoveTextStatus { MT_FOUND = 0, MT_TOO_SHORT = 1, MT_NO_MATCH = 2 };

inline int PieceType(int piece) { return piece > 6 ? piece - 6 : piece; }
inline bool IsWhitePiece(int piece) { return piece >= 1 && piece <= 6; }
inline bool IsBlackPiece(int piece) { return piece >= 7 && piece <= 12; }
// The piece of a type (1 pawn .. 6 king) in a colour (0 white, 1 black).
inline int MakePiece(int type, int side) { return type + 6 * side; }
inline bool OnBoard(int square) { return (square & 0x88) == 0; }
// The piece type (2 knight .. 6 king) of a letter N B R Q K; 0 for any other.
int PieceTypeOfLetter(char letter);

class ChessMove {
 public:
  ChessMove() = default;
  virtual ~ChessMove() = default;
  ChessMove(const ChessMove &) = default;
  ChessMove &operator=(const ChessMove &) = default;

  void Clear() { *this = ChessMove(); }
  bool IsEmpty() const { return from == to; }
  // Equal moves have the same from-square, to-square and promotion.
  bool operator==(const ChessMove &o) const { return from == o.from && to == o.to && promotion == o.promotion; }

  int32_t from = 0;
  int32_t to = 0;
  uint8_t flags = 0;
  int32_t promotion = 0;
  int32_t captured = 0;
  int32_t old_castling = 0;
  int32_t old_ep = kNoSquare;
  int32_t old_clock = 0;
  int32_t status = MT_FOUND;
};

class MoveList {
 public:
  static constexpr int kCapacity = 1024;
  MoveList() = default;
  virtual ~MoveList() = default;

  // Appends a copy; a full list ignores the move.
  void Add(const ChessMove &move) {
    if (count < kCapacity) moves[count++] = move;
  }
  // Index of the first entry equal to move, or count when there is none.
  int Find(const ChessMove &move) const;
  void Clear() { count = 0; }

  ChessMove moves[kCapacity];
  int count = 0;
};

class BasicBoard {
 public:
  BasicBoard() { BasicBoard::Clear(); }
  virtual ~BasicBoard() = default;
  BasicBoard(const BasicBoard &) = default;
  BasicBoard &operator=(const BasicBoard &) = default;

  // 0 equal; else the first difference: 1 squares, 2 castling, 3 en-passant
  // square, 4 side to move. The half-move clock is not compared.
  virtual int Compare(const BasicBoard &other) const;
  virtual void CopyFrom(const BasicBoard &other);
  // Empty board, no castling rights, no en-passant square, White to move.
  virtual void Clear();
  virtual void SetSquare(int square, int piece);

  int32_t squares[128];
  int32_t castling;
  int32_t ep_square;
  int32_t side;  // 0 White to move, 1 Black
  int32_t halfmove_clock;
};

// Form of a move text.
enum MoveTextForm { FORM_SAN, FORM_COORD };

class ChessBoard : public BasicBoard {
 public:
  ChessBoard() = default;
  ~ChessBoard() override = default;

  // Reads FEN text (placement, side, castling, en passant); the board is
  // cleared first and fields that are missing stay cleared.
  void SetFen(const char *text);
  // Writes the FEN text of the position into out (at least 100 bytes).
  char *GetFen(char *out) const;
  // Makes the move; with check, refuses (false, board unchanged) a move that
  // is empty, castles out of or through check, or leaves its king attacked.
  bool PlayMove(const ChessMove &move, bool check);

  // Move texts (movegen.cpp).
  static void CleanMoveText(char *text);
  // Reads a SAN, long algebraic or coordinate move (the first 18 characters
  // count); an empty move with status 1 or 2 when there is no unique legal one.
  ChessMove ParseMoveText(const char *text) const;
  // Writes a legal move as SAN or coordinate text; out (at least 16 bytes)
  // stays empty for a move that is not legal here.
  char *MoveToText(const ChessMove &move, char *out, MoveTextForm form) const;
  // The piece of a letter (B K N Q R) in the colour of the side to move; 0 otherwise.
  int PieceFromLetter(char letter) const;
  static char PieceLetter(int piece);
  static bool IsPieceLetter(char c);
  static bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }
  static bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }
};

// A start position and the moves played from it (the entries before the
// first empty one).
class GameRecord {
 public:
  static constexpr int kMaxMoves = 1024;
  GameRecord() = default;
  virtual ~GameRecord() = default;

  void Clear();
  int CountMoves() const;
  // The start position with the moves played on it; refused moves are passed over.
  void ReplayOnto(ChessBoard &board) const;
  // Appends a move after the last one; false when the record is full.
  bool Append(const ChessMove &move);
  // The FEN text of the start position with its own move counters (the
  // start's half-move clock and start_move_number) into out (at least 128 bytes).
  char *StartFen(char *out) const;

  ChessBoard start;
  ChessMove moves[kMaxMoves];
  // The move number of the start position (FEN's last field).
  int32_t start_move_number = 1;
};

// The UCI coordinate text of a move (e2e4, e7e8q) into out (at least 6 bytes).
char *MoveToCoord(const ChessMove &move, char *out);
// Reads a coordinate move against board: squares, promotion piece and the
// flags the board implies. False for malformed text or an empty from-square.
bool ParseCoordMove(const BasicBoard &board, ChessMove &move, const char *text);

extern const char *const kStartFen;

}  // namespace tolvex
