// The adapter's move generator: pseudo-legal and legal moves, attack and
// check tests, making and taking back moves on a ChessBoard.
#pragma once
#include "adapter/chessboard.h"

namespace tolvex {

class MoveGenerator {
 public:
  MoveGenerator();
  virtual ~MoveGenerator() = default;

  // Moves of the pawn on square.
  virtual void PawnMoves(const ChessBoard &board, MoveList &list, int square);
  // The move four times, promoting to queen, rook, bishop and knight.
  virtual void AddPromotions(const ChessBoard &board, MoveList &list, const ChessMove &move);
  // One step along each of eight offsets.
  virtual void StepMoves(const ChessBoard &board, MoveList &list, int square, const int *offsets);
  // Rays along four directions.
  virtual void SlideMoves(const ChessBoard &board, MoveList &list, int square, const int *directions);
  virtual void KingMoves(const ChessBoard &board, MoveList &list, int square);
  virtual void KnightMoves(const ChessBoard &board, MoveList &list, int square);
  // Whether side (0 White, 1 Black) attacks square.
  virtual bool IsAttacked(const ChessBoard &board, int square, int side) const;
  virtual void BuildKnightTable();
  // Whether the king of side is attacked; false when it has no king.
  virtual bool InCheck(const ChessBoard &board, int side) const;
  virtual void GenerateMoves(const ChessBoard &board, MoveList &list);
  virtual void GenerateLegalMoves(const ChessBoard &board, MoveList &list);
  // Makes the move and stores in it what UndoMove needs.
  virtual void DoMove(ChessBoard &board, ChessMove &move);
  virtual void UndoMove(ChessBoard &board, const ChessMove &move);
  virtual bool IsLegal(const ChessBoard &board, const ChessMove &move);

 private:
  void Append(const ChessBoard &board, MoveList &list, int from, int to, uint8_t flags);
  // A pawn move with what it takes; one that promotes is added four times.
  void AddPawnMove(const ChessBoard &board, MoveList &list, int from, int to, uint8_t flags, int captured,
                   bool promotes);
  // Whether a castling move of side starts with its king (on king) attacked
  // or passes an attacked square.
  bool CastlingCrossesCheck(const ChessBoard &board, const ChessMove &move, int king, int side) const;
  ChessMove scratch_;
};

// The square of the king of side (0 White, 1 Black); kNoSquare when it has none.
int FindKing(const ChessBoard &board, int side);

}  // namespace tolvex
