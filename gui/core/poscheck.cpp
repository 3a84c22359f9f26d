#include "gui/core/poscheck.h"

#include <cstdint>
#include <sstream>
#include <string>

#include "engine/chesslib.h"
#include "engine/position.h"

// The GUI's own sentence for each fault the position checker finds.
static const char* Reason(int fault, int fault_side) {
  switch (fault) {
    case POS_PAWN_ON_EDGE: return "A pawn stands on the first or the last rank.";
    case POS_NO_KING:
    case POS_KINGS: return "Each side needs exactly one king.";
    case POS_TOO_MANY_MEN:
      return fault_side == BLACK ? "Black has more than 16 men." : "White has more than 16 men.";
    case POS_TOO_MANY_PAWNS:
      return fault_side == BLACK ? "Black has more than 8 pawns." : "White has more than 8 pawns.";
    case POS_OPPONENT_IN_CHECK: return "The side that is not to move is in check.";
    case POS_BAD_EP: return "The en-passant square is not behind a pawn that has just moved.";
    default: return "The board holds something that is no man.";
  }
}

static bool Check(const uint16_t* board, int side, int ep, std::string* reason) {
  int fault_side = WHITE;
  const int fault = CheckPosition(board, side, ep, POSCHECK_ALL, &fault_side);
  if (fault == POS_OK) return true;
  *reason = Reason(fault, fault_side);
  return false;
}

bool UI_CheckMovesOfPosition(const std::string& position, const std::string& moves, std::string* bad) {
  std::istringstream words(moves);
  std::string word;
  bad->clear();
  // The record is a work area for the time: the game, with its comments,
  // is put aside and back (with no record nothing is kept). The parser's
  // "?" for a text that names several moves is no output of the GUI's.
  CL_GameSnapshot aside(CL_GameSnapshot::CL_TAKE_COMMENTS);
  if (!aside.kept()) {
    words >> *bad;
    return false;
  }
  void (*const output)(const char*) = CL_Output;
  CL_Output = [](const char*) {};
  bool legal = CL_SetPosition(position.c_str()) == 0;
  while (legal && words >> word) {
    CL_GenerateMoveList(Game->side);
    unsigned move = 0;
    int index = 0;
    legal = CL_ParseMove(word.c_str(), &move, &index) == 1 && CL_TestLegality(move);
    if (!legal) *bad = word;
  }
  if (!legal && bad->empty()) *bad = moves;
  CL_Output = output;
  aside.Restore();
  return legal;
}

bool UI_CheckFen(const std::string& fen, std::string* reason) {
  tFENPOSITION pos;
  switch (ReadFen(fen.c_str(), &pos)) {
    case FEN_OK: break;
    case FEN_BAD_SIDE: *reason = "The side to move is not \"w\" or \"b\"."; return false;
    case FEN_BAD_CASTLING: *reason = "The castling field is not \"-\" or letters of \"KQkq\"."; return false;
    case FEN_BAD_EP: *reason = "The en-passant field is not \"-\" or a square."; return false;
    default: *reason = "The board field is not eight ranks of eight squares."; return false;
  }
  // Fields left out are no part of the text to check.
  if (pos.fields < 2) {
    *reason = "The side to move is not \"w\" or \"b\".";
    return false;
  }
  if (pos.castling_repeat) {
    *reason = "The castling field is not \"-\" or letters of \"KQkq\".";
    return false;
  }
  return Check(pos.board, pos.side, pos.ep, reason);
}
