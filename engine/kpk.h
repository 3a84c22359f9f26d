// King and pawn against king: a bitbase of exact results, built once per run
// by retrograde analysis.
#pragma once
#include <cstdint>

constexpr int KPK_BYTES = 24576;  // 24 pawn squares x 64 x 64 king squares x 2 sides to move, one bit each

// One bit per position in the normal form: the pawn moves toward rank 1 and
// stands on files a-d. A set bit means the pawn side wins.
extern uint8_t kpkdb[KPK_BYTES];

// Fills kpkdb; only the first call does any work.
void InitializeKPK();

// Bit number of a position already in the normal form; squares are 0x88.
int KPKIndex(int pawn, int attacker_king, int defender_king, int pawn_side_to_move);

// Result for an engine position of king and pawn against king: 1 when the side
// with the pawn wins. pawn_side is the side that owns the pawn (0 White), stm
// the side to move; squares are 0x88.
int ProbeKPK(int pawn_side, int pawn, int attacker_king, int defender_king, int stm);

// Puts the three squares into the normal form of the bitbase in place.
void KPKNormalForm(int pawn_side, int* pawn, int* attacker_king, int* defender_king);
