// Square masks of the pawn structure and the evaluation.
#include "engine/bitboard.h"

// Fills every square mask from BB_File and BB_Rank, which must be set first because every later
// mask is built from them: file f is bit f of each rank, so BB_File[2] is 0x0404040404040404, and
// rank r is the eight bits from 8*r. The named files and ranks, their unions and the outposts
// follow in that order. BB_North[7] and BB_South[0] come out empty, and the a and h files get only
// one adjacent file.
void InitializeBitboards() {
  for (int f = 0; f < 8; f++) BB_File[f] = 0x0101010101010101ULL << f;
  for (int r = 0; r < 8; r++) BB_Rank[r] = 0xFFULL << (8 * r);

  BB_a_file = BB_File[0]; BB_b_file = BB_File[1]; BB_c_file = BB_File[2]; BB_d_file = BB_File[3];
  BB_e_file = BB_File[4]; BB_f_file = BB_File[5]; BB_g_file = BB_File[6]; BB_h_file = BB_File[7];
  BB_rank1 = BB_Rank[0]; BB_rank2 = BB_Rank[1]; BB_rank3 = BB_Rank[2]; BB_rank4 = BB_Rank[3];
  BB_rank5 = BB_Rank[4]; BB_rank6 = BB_Rank[5]; BB_rank7 = BB_Rank[6]; BB_rank8 = BB_Rank[7];

  BB_abc_files = BB_a_file | BB_b_file | BB_c_file;
  BB_abcd_files = BB_abc_files | BB_d_file;
  BB_efgh_files = BB_e_file | BB_f_file | BB_g_file | BB_h_file;
  BB_fgh_files = BB_f_file | BB_g_file | BB_h_file;
  BB_abcdefg_files = ~BB_h_file;
  BB_bcdefgh_files = ~BB_a_file;
  BB_bcdefg_files = ~(BB_a_file | BB_h_file);

  BB_rank234 = BB_rank2 | BB_rank3 | BB_rank4;
  BB_rank2345 = BB_rank234 | BB_rank5;
  BB_rank567 = BB_rank5 | BB_rank6 | BB_rank7;
  BB_rank4567 = BB_rank4 | BB_rank567;
  BB_WhiteOutpost = BB_bcdefg_files & BB_rank4567;
  BB_BlackOutpost = BB_bcdefg_files & BB_rank2345;

  for (int r = 0; r < 8; r++) {
    BB_North[r] = 0;
    BB_South[r] = 0;
    for (int i = r + 1; i < 8; i++) BB_North[r] |= BB_Rank[i];
    for (int i = 0; i < r; i++) BB_South[r] |= BB_Rank[i];
  }
  for (int f = 0; f < 8; f++) {
    BB_AdjacentFiles[f] = 0;
    if (f > 0) BB_AdjacentFiles[f] |= BB_File[f - 1];
    if (f < 7) BB_AdjacentFiles[f] |= BB_File[f + 1];
  }
}
