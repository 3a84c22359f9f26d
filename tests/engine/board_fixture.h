// Helpers for the board tests: loading positions and comparing whole board
// states.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/ataks.h"
#include "engine/mvgen.h"
#include "tools/toolpos.h"

// Every structure make and unmake keep, as one comparable record.
struct BoardState {
  // Snapshot of the 0x88 board: 128 entries, of which only the on-board half holds men.
  int board[128];
  int PieceList[2][16];
  int PieceIndex[128];
  int PieceCnt[2], PawnCnt[2], KingSq[2];
  int mtl[2], npmtl[2], mtl_sig[2];
  uint64_t PawnBB[2];
  uint32_t hashbd1, hashbd2;
  int GameCnt;

  // Copies every global that make and unmake keep into a fresh record; pair it with Restore to put
  // a position back, or with Differs to check that a sequence of calls left the position as it
  // found it.
  static BoardState Take() {
    BoardState s;
    std::memcpy(s.board, ::board, sizeof s.board);
    std::memcpy(s.PieceList, ::PieceList, sizeof s.PieceList);
    std::memcpy(s.PieceIndex, ::PieceIndex, sizeof s.PieceIndex);
    for (int i = 0; i < 2; i++) {
      s.PieceCnt[i] = ::PieceCnt[i];
      s.PawnCnt[i] = ::PawnCnt[i];
      s.KingSq[i] = ::KingSq[i];
      s.mtl[i] = ::mtl[i];
      s.npmtl[i] = ::npmtl[i];
      s.mtl_sig[i] = ::mtl_sig[i];
      s.PawnBB[i] = ::PawnBB[i];
    }
    s.hashbd1 = ::hashbd1;
    s.hashbd2 = ::hashbd2;
    s.GameCnt = ::GameCnt;
    return s;
  }

  void Restore() const {
    std::memcpy(::board, board, sizeof board);
    std::memcpy(::PieceList, PieceList, sizeof PieceList);
    std::memcpy(::PieceIndex, PieceIndex, sizeof PieceIndex);
    for (int i = 0; i < 2; i++) {
      ::PieceCnt[i] = PieceCnt[i];
      ::PawnCnt[i] = PawnCnt[i];
      ::KingSq[i] = KingSq[i];
      ::mtl[i] = mtl[i];
      ::npmtl[i] = npmtl[i];
      ::mtl_sig[i] = mtl_sig[i];
      ::PawnBB[i] = PawnBB[i];
    }
    ::hashbd1 = hashbd1;
    ::hashbd2 = hashbd2;
    ::GameCnt = GameCnt;
  }

  // Same position and derived data; slot order inside the lists may differ.
  std::string Differs(const BoardState& o) const {
    // Every entry is compared, off-board ones included, so stray writes outside the board also
    // show up.
    for (int sq = 0; sq < 128; sq++)
      if (board[sq] != o.board[sq]) return "board square " + std::to_string(sq);
    for (int i = 0; i < 2; i++) {
      if (PieceCnt[i] != o.PieceCnt[i]) return "PieceCnt";
      if (PawnCnt[i] != o.PawnCnt[i]) return "PawnCnt";
      if (KingSq[i] != o.KingSq[i]) return "KingSq";
      if (mtl[i] != o.mtl[i]) return "mtl";
      if (npmtl[i] != o.npmtl[i]) return "npmtl";
      if (mtl_sig[i] != o.mtl_sig[i]) return "mtl_sig";
      if (PawnBB[i] != o.PawnBB[i]) return "PawnBB";
    }
    if (hashbd1 != o.hashbd1 || hashbd2 != o.hashbd2) return "keys";
    if (GameCnt != o.GameCnt) return "GameCnt";
    // Each man sits in a live slot of its side's list that points back at it.
    for (int sq = 0; sq < 128; sq++) {
      const int w = board[sq];
      if (!w || !OnBoard(sq)) continue;
      const int s = PieceSide(w), slot = PieceIndex[sq];
      // Pawns fill the top PawnCnt slots of a side's list: with PawnCnt 3, slots 13 to 15 are pawn
      // slots and other men must sit below PieceCnt.
      const bool pawn_slot = slot >= 16 - PawnCnt[s];
      // The range is checked before PieceList is indexed, so a corrupt index gives a message
      // rather than an out-of-bounds read.
      if (slot < 0 || slot > 15 || PieceList[s][slot] != sq) return "piece index of square " + std::to_string(sq);
      if (pawn_slot != (PieceType(w) == PAWN) || (!pawn_slot && slot >= PieceCnt[s]))
        return "slot region of square " + std::to_string(sq);
    }
    return "";
  }
};

// A failed ASSERT inside this helper returns only from Load, so the calling test keeps running on
// whatever position was left.
inline void Load(const std::string& fen) {
  std::string err;
  ASSERT_TRUE(LoadPosition(fen, err)) << fen << ": " << err;
}

// 0x88 square of a name such as "e4".
inline int Sq(const char* name) { return (name[1] - '1') * 16 + (name[0] - 'a'); }

inline unsigned Mv(const char* from, const char* to, unsigned flags = 0) {
  // From goes in the high byte and to in the low byte: e2 is 0x14 and e4 is 0x34, giving 0x1434.
  return static_cast<unsigned>(Sq(from) << 8 | Sq(to)) | flags;
}

inline void Play(int side, unsigned move, int ply = 1) {
  // The cast keeps only the low 16 bits of move; the other two node fields start at zero.
  tNODE n{static_cast<uint16_t>(move), 0, 0};
  MakeMove(side, ply, &n);
}

// Whether the list of ply holds the move.
inline bool InList(int ply, unsigned move) {
  // The scan relies on the list ending in END_OF_LIST.
  for (tNODE* p = INFO[ply].list; p->move != END_OF_LIST; p++)
    if (p->move == move) return true;
  return false;
}
