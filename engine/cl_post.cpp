// The game library's side of a request to the engine: the game record copied
// into the parameter block, the legal-move questions a front-end asks before
// it posts a request, and the quick-save game.
#include <string>

#include "engine/chesslib.h"
#include "engine/position.h"
#include "platform/files.h"

// The quick-save writes a line break after every tenth move, so a 25-ply game gets breaks after
// moves 10 and 20 and ends its last line after move 25.
constexpr int QUICKSAVE_MOVES_PER_LINE = 10;

void CL_UpdateParamBlock() {
  for (int sq = 0; sq < 128; ++sq) PB->start_board[sq] = Game->start_board[sq];
  PB->start_side = Game->start_side;
  int ply = Game->ply;
  // The ply is capped at MAX_GAME_PLY - 1 so the zero written after the moves lands at that index
  // at most. A longer record is cut.
  if (ply > MAX_GAME_PLY - 1) ply = MAX_GAME_PLY - 1;
  PB->ply = static_cast<int16_t>(ply);
  for (int i = 0; i < ply; ++i) PB->moves[i] = Game->moves[i];
  PB->moves[ply] = 0;
  PB->side = Game->side;
  // With moves to replay, the block carries the start position's en-passant square and castling
  // rights, since the moves are replayed from start_board. With none, it takes the current values.
  PB->ep_square = ply > 0 ? Game->start_ep : Game->ep_square;
  PB->castling = ply > 0 ? Game->start_castling : Game->castling;

  const auto* tc = TimeControl;
  PB->tc_mode = static_cast<int16_t>(tc->mode);
  PB->tc_moves = static_cast<int16_t>(tc->moves);
  PB->tc_seconds = tc->seconds;
  PB->tc_increment = tc->increment;
  PB->tc_depth = static_cast<int16_t>(tc->depth);
  PB->tc_nodes = static_cast<uint32_t>(tc->nodes);
  PB->operator_time = tc->operator_time;
  PB->clock[0] = tc->clock[0];
  PB->clock[1] = tc->clock[1];
}

bool CL_IsLegalMove(unsigned move) {
  // A zero move is refused before any move list is generated.
  if (!move) return false;
  CL_GenerateMoveList(Game->side);
  for (int i = 0; i < Game->legal_count; ++i)
    if (Game->legal_moves[i] == move) return CL_TestLegality(move) != 0;
  return false;
}

unsigned CL_FirstLegalMove() {
  CL_GenerateMoveList(Game->side);
  for (int i = 0; i < Game->legal_count; ++i)
    if (CL_TestLegality(Game->legal_moves[i])) return Game->legal_moves[i];
  // No move passes the test, for instance in mate or stalemate.
  return 0;
}

int CL_GameState() {
  CL_GenerateMoveList(Game->side);
  const int mate = CL_IsMate();
  // Mate or stalemate wins over a draw. Zero means the game goes on.
  if (mate == CL_MATE || mate == CL_STALEMATE) return mate;
  return CL_IsDraw() ? CL_DRAW : 0;
}

bool CL_WriteQuickSave(const char* path, const char* tag_lines, std::string& error) {
  std::string text = CL_QUICKSAVE_HEADER;
  text += '\n';
  // Tag lines go in exactly as given, so the caller supplies their line breaks.
  if (tag_lines) text += tag_lines;
  // Without a record, only the header, the tags and the closing blank line are written.
  const int ply = Game ? Game->ply : 0;
  for (int i = 0; i < ply; ++i) {
    char move[COORD_TEXT_SIZE];
    text += MoveCoordText(Game->moves[i], move, COORD_UPPER);
    text += ' ';
    if ((i + 1) % QUICKSAVE_MOVES_PER_LINE == 0) text += '\n';
  }
  text += "\n\n";
  // The result is ReplaceFile's, with its message in error.
  return plat::ReplaceFile(path, text.data(), text.size(), error);
}
