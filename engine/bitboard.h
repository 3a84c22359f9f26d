// 64-bit bitboards: bit index rank * 8 + file (a1 = bit 0, h8 = bit 63),
// the bit scans and counts, and the square masks of the pawn structure and
// the evaluation.
#pragma once
#include <array>
#include <bit>
#include <cstdint>

using BITBOARD = uint64_t;

constexpr BITBOARD BB_ONE = 1;
constexpr BITBOARD BB_EMPTY = 0;
// Light squares have rank index + file index odd (b1, d1, .., a2, ..).
constexpr BITBOARD BB_LtSquares = 0x55AA55AA55AA55AAULL;
constexpr BITBOARD BB_DkSquares = 0xAA55AA55AA55AA55ULL;

// s64lut[0x88 square] = bit index; every off-board square maps to 64.
inline constexpr std::array<int, 128> s64lut = [] {
  std::array<int, 128> t{};
  for (int sq = 0; sq < 128; sq++) t[sq] = (sq & 0x88) ? 64 : (sq >> 4) * 8 + (sq & 7);
  return t;
}();

// Masks filled by InitializeBitboards.
extern BITBOARD BB_a_file, BB_b_file, BB_c_file, BB_d_file;
extern BITBOARD BB_e_file, BB_f_file, BB_g_file, BB_h_file;
extern BITBOARD BB_File[8];
extern BITBOARD BB_rank1, BB_rank2, BB_rank3, BB_rank4;
extern BITBOARD BB_rank5, BB_rank6, BB_rank7, BB_rank8;
extern BITBOARD BB_Rank[8];
extern BITBOARD BB_abc_files, BB_abcd_files, BB_efgh_files, BB_fgh_files;
extern BITBOARD BB_abcdefg_files, BB_bcdefgh_files, BB_bcdefg_files;
extern BITBOARD BB_rank234, BB_rank2345, BB_rank567, BB_rank4567;
extern BITBOARD BB_WhiteOutpost;  // files b-g of ranks 4-7
extern BITBOARD BB_BlackOutpost;  // files b-g of ranks 2-5
// Index: rank index r; all squares on the ranks above r.
extern BITBOARD BB_North[8];
// Index: rank index r; all squares on the ranks below r.
extern BITBOARD BB_South[8];
// Index: file index f; the neighbouring files that exist.
extern BITBOARD BB_AdjacentFiles[8];

void InitializeBitboards();

// Index of the lowest set bit; an empty board answers 63 (as does bit 63).
inline int GetLSB(BITBOARD b) { return std::countr_zero(b | 0x8000000000000000ULL); }

// Index of the lowest set bit (63 for an empty board), which is cleared.
inline int PopLSB(BITBOARD* b) {
  int i = GetLSB(*b);
  *b &= *b - 1;
  return i;
}

inline int CountBits(BITBOARD b) { return std::popcount(b); }
