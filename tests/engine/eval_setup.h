// Test helpers for the evaluation: engine start-up with fixed settings, an
// engine position from FEN, and the colour-flipped twin of a FEN.
#pragma once
#include <cctype>
#include <sstream>
#include <string>

#include "engine/eval.h"
#include "engine/mvgen.h"
#include "engine/velmor.h"

namespace evaltest {

// Builds the tables once with the console defaults for the piece values and
// weights of 100.
inline void StartEngine(int passed_pawn_weight = 100, int king_safety_weight = 100) {
  static ParamBlock block{};
  ResetCoreState();
  block = ParamBlock{};
  PB = &block;
  const int16_t values[5] = {100, 340, 340, 540, 1060};
  for (int i = 0; i < 5; i++) PB->piece_value[i] = values[i];
  PB->passed_pawn_weight = static_cast<int16_t>(passed_pawn_weight);
  PB->king_safety_weight = static_cast<int16_t>(king_safety_weight);
  InitBoardTables();
  InitHashKeys();
  InitializeEval();
}

inline int PieceWord(char c) {
  const int white = std::isupper(static_cast<unsigned char>(c)) ? 1 : 0;
  int type = 0;
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'p': type = PAWN; break;
    case 'n': type = KNIGHT; break;
    case 'b': type = BISHOP; break;
    case 'r': type = ROOK; break;
    case 'q': type = QUEEN; break;
    case 'k': type = KING; break;
    default: return -1;
  }
  return type | (white ? WHITE_BIT : BLACK_BIT) | piece_bit[type];
}

// Sets the engine board as Synch would, with the game history at record 0.
// Returns the side to move, or -1 for a malformed FEN.
inline int SetFEN(const std::string& fen) {
  std::istringstream in(fen);
  std::string place, stm, castling = "-", ep = "-";
  int rule50 = 0;
  in >> place >> stm >> castling >> ep >> rule50;
  for (int& w : board) w = 0;
  int rank = 7, file = 0;
  for (char c : place) {
    if (c == '/') {
      rank--;
      file = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      file += c - '0';
    } else {
      const int w = PieceWord(c);
      if (w < 0 || rank < 0 || file > 7) return -1;
      board[rank * 16 + file++] = w;
    }
  }
  GameCnt = 0;
  GameList[0] = tGAMEHIST{};
  GameList[0].side = static_cast<int8_t>(stm == "b" ? BLACK : WHITE);
  GameList[0].ep = NO_EP;
  if (ep.size() == 2) GameList[0].ep = static_cast<int8_t>((ep[1] - '1') * 16 + (ep[0] - 'a'));
  uint8_t lost = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;
  if (castling.find('K') != std::string::npos && board[0x04] == WKING && board[0x07] == WROOK) lost &= ~CASTLE_WK;
  if (castling.find('Q') != std::string::npos && board[0x04] == WKING && board[0x00] == WROOK) lost &= ~CASTLE_WQ;
  if (castling.find('k') != std::string::npos && board[0x74] == BKING && board[0x77] == BROOK) lost &= ~CASTLE_BK;
  if (castling.find('q') != std::string::npos && board[0x74] == BKING && board[0x70] == BROOK) lost &= ~CASTLE_BQ;
  GameList[0].castle_lost = lost;
  GameList[0].rule50 = static_cast<uint8_t>(rule50);
  CreatePieceList();
  GameList[0].key1 = hashbd1;
  GameList[0].key2 = hashbd2;
  return GameList[0].side;
}

// The twin with ranks mirrored, colours and the side to move exchanged.
inline std::string FlipFEN(const std::string& fen) {
  std::istringstream in(fen);
  std::string place, stm, castling = "-", ep = "-", rest;
  in >> place >> stm >> castling >> ep;
  std::getline(in, rest);
  std::string rows[8], row;
  int n = 0;
  std::istringstream ps(place);
  while (std::getline(ps, row, '/') && n < 8) rows[n++] = row;
  std::string out;
  for (int i = n - 1; i >= 0; i--) {
    for (char c : rows[i])
      out += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                         : static_cast<char>(std::toupper(c));
    if (i) out += '/';
  }
  std::string cs;
  if (castling == "-") {
    cs = "-";
  } else {
    for (char c : std::string("kqKQ"))
      if (castling.find(c) != std::string::npos) cs += static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  }
  std::string eps = ep;
  if (ep.size() == 2) eps[1] = static_cast<char>('1' + ('8' - ep[1]));
  return out + (stm == "w" ? " b " : " w ") + cs + " " + eps + rest;
}

// Root evaluation of a FEN for its side to move.
inline int EvalFEN(const std::string& fen) {
  const int side = SetFEN(fen);
  return evaluate(side, 1, 1, -9999, 9999);
}

}  // namespace evaltest
