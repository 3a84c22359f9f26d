// Move texts, move parsing and the PV text.
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/gamelib/gamelib_util.h"

TEST(MoveTexts, LegalMovesOfFixturePositionsInSan) {
  const std::vector<std::string> lines = FixtureLines("gamelib_legal_san.txt");
  ASSERT_EQ(lines.size() % 2, 0u);
  ASSERT_GE(lines.size(), 30u);
  for (size_t i = 0; i < lines.size(); i += 2) {
    ASSERT_EQ(lines[i].rfind("fen: ", 0), 0u) << lines[i];
    ASSERT_EQ(lines[i + 1].rfind("san: ", 0), 0u) << lines[i + 1];
    const std::string fen = lines[i].substr(5);
    SetUpPosition(fen);
    EXPECT_EQ(SortedLegalSan(), lines[i + 1].substr(5)) << fen;
  }
}

TEST(MoveTexts, SanOfMovesPlayedInTurn) {
  const std::vector<std::string> lines = FixtureLines("gamelib_san_moves.txt");
  ASSERT_GE(lines.size(), 10u);
  for (const std::string& line : lines) {
    const size_t a = line.find('|'), b = line.rfind('|');
    ASSERT_TRUE(a != std::string::npos && b != a) << line;
    SetUpPosition(Trim(line.substr(0, a)));
    EXPECT_EQ(PlaySan(SplitWords(line.substr(a + 1, b - a - 1))), Trim(line.substr(b + 1))) << line;
  }
}

// Every form of one move, made against the position before the move.
TEST(MoveTexts, AllFormsOfAMove) {
  struct Case {
    const char* fen;
    const char* move;
    const char* forms[8];  // mvstr1 .. mvstr6, mvstr8, mvstr0 in SAN mode
    unsigned result;
  } cases[] = {
      {"startpos", "g1f3", {"g1f3", "Nf3", "Ngf3", "N1f3", "Ng1f3", "Nf3", "g1f3", "Nf3"}, 0},
      {"startpos", "e2e4", {"e2e4", "e4", "", "", "Pe2e4", "e4", "e2e4", "e4"}, 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6",
       {"e5d6", "ed", "ed6", "", "Pe5d6", "exd6", "e5d6ep", "exd6"}, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1",
       {"e1g1", "OO", "oo", "00", "Ke1g1", "O-O", "e1g1", "O-O"}, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8",
       {"e8c8", "OOO", "ooo", "000", "Ke8c8", "O-O-O", "e8c8", "O-O-O"}, 0},
      {"3r2k1/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8r",
       {"e7d8=R", "ed=R", "ed8=R", "", "Pe7d8=R", "exd8=R", "e7d8=R", "exd8=R"}, 4},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2",
       {"b1d2", "Nd2", "Nbd2", "N1d2", "Nb1d2", "Nbd2", "b1d2", "Nbd2"}, 1},
      {"k7/8/8/8/8/4R3/8/4R1K1 w - - 0 1", "e1e2",
       {"e1e2", "Re2", "Ree2", "R1e2", "Re1e2", "R1e2", "e1e2", "R1e2"}, 2},
      {"8/2k5/8/8/4Q2Q/8/8/K6Q w - - 0 1", "h4e1",
       {"h4e1", "Qe1", "Qhe1", "Q4e1", "Qh4e1", "Qh4e1", "h4e1", "Qh4e1"}, 3},
  };
  for (const Case& c : cases) {
    SetUpPosition(c.fen);
    const unsigned move = Coord(c.move);
    ASSERT_NE(move, 0u) << c.fen << " " << c.move;
    EXPECT_EQ(CL_CreateMoveStrings(move, 0), c.result) << c.move;
    const char* got[8] = {mvstr1, mvstr2, mvstr3, mvstr4, mvstr5, mvstr6, mvstr8, mvstr0};
    for (int i = 0; i < 8; i++) EXPECT_STREQ(got[i], c.forms[i]) << c.move << " form " << i;
  }
  // mvstr0 follows notation.
  SetUpPosition("startpos");
  notation = NOTATION_COORD;
  CL_CreateMoveStrings(Coord("g1f3"), 0);
  EXPECT_STREQ(mvstr0, "g1f3");
  notation = NOTATION_SAN;
  EXPECT_EQ(CL_CreateMoveStrings(0, 0), 0u);
  EXPECT_STREQ(mvstr1, "");
}

// The stored information word of a made move remakes its texts without the
// board; a promotion with check reports both bits.
TEST(MoveTexts, StoredInformationRemakesTheTexts) {
  SetUpPosition("3r2k1/4P3/8/8/8/8/8/4K3 w - - 0 1");
  ASSERT_EQ(CL_PerformMove(Coord("e7d8q")), 0);
  const unsigned info = Game->move_info[0];
  EXPECT_EQ(info >> 8, (MI_PROMOTION | MI_CHECK) >> 8);
  EXPECT_EQ(CL_CreateMoveStrings(Game->moves[0], info), (MI_PROMOTION | MI_CHECK) >> 8);
  EXPECT_STREQ(mvstr6, "exd8=Q+");

  // Both disambiguation bits stored: the whole from-square is written.
  SetUpPosition("8/2k5/8/8/4Q2Q/8/8/K6Q w - - 0 1");
  ASSERT_EQ(CL_PerformMove(Coord("h4e1")), 0);
  EXPECT_STREQ(mvstr6, "Qh4e1");
  EXPECT_EQ(CL_CreateMoveStrings(Game->moves[0], Game->move_info[0]), 3u);
  EXPECT_STREQ(mvstr6, "Qh4e1");
}

TEST(MoveParser, MoveLikeWords) {
  for (const char* m : {"e2e4", "e7e8q", "e7e8=Q", "Nf3", "exd5", "O-O", "0-0-0", "Nbd2", "R1e2",
                        "Qh4xe1+", "e8=Q", "ed", "e4", "b1-c3", "e5?!"})
    EXPECT_TRUE(CL_LooksLikeMove(m)) << m;
  for (const char* m : {"hello", "xyzzy", "protover", "e9e4", "i2i4", "Zf3", "12345", "", "Velmor", "quick-save",
                        "format", "1-0", "12."})
    EXPECT_FALSE(CL_LooksLikeMove(m)) << m;
}

TEST(MoveParser, AcceptedFormsAndResults) {
  struct Case {
    const char* fen;
    const char* text;
    int result;
    const char* move;  // coordinate text of the expected move when result is 1
  } cases[] = {
      {"startpos", "e4", 1, "e2e4"},
      {"startpos", "e2e4", 1, "e2e4"},
      {"startpos", "e2-e4", 1, "e2e4"},
      {"startpos", "Pe2e4", 1, "e2e4"},
      {"startpos", "Nf3", 1, "g1f3"},
      {"startpos", "Ng1f3", 1, "g1f3"},
      {"startpos", "N1f3", 1, "g1f3"},
      {"startpos", "Ngf3!?", 1, "g1f3"},
      {"startpos", "Nf3+", 1, "g1f3"},
      {"startpos", "N", 0, nullptr},
      {"startpos", "nf3", 0, nullptr},
      {"startpos", "Nd2", 0, nullptr},
      {"startpos", "e5", 0, nullptr},
      {"startpos", "Zz9", 0, nullptr},
      {"startpos", "", 0, nullptr},
      {"startpos", "e9", 0, nullptr},
      {"startpos", "O-O", 0, nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", 1, "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0", 1, "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "o-o", 1, "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "OO", 1, "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", 1, "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0-0", 1, "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", 1, "e8c8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 1, "e1g1"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8", -1, nullptr},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", -1, nullptr},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", -1, nullptr},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8Q", 1, "e7e8q"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=N", 1, "e7e8n"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8=B", 1, "e7e8b"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8R", 1, "e7e8r"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", 1, "e5d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6ep", 1, "e5d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "ed", 1, "e5d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "ed6", 1, "e5d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "exd6", 0, nullptr},
      // A pinned knight's move matches nothing; the free knight's does.
      {"4k3/8/8/6N1/1b6/8/3N4/4K3 w - - 0 1", "Nde4", 0, nullptr},
      {"4k3/8/8/6N1/1b6/8/3N4/4K3 w - - 0 1", "Ne4", 1, "g5e4"},
      // Double check: nothing but a king move.
      {"4r1k1/8/8/8/8/3n4/8/R3K2R w KQ - 0 1", "Ra2", 0, nullptr},
      {"4r1k1/8/8/8/8/3n4/8/R3K2R w KQ - 0 1", "Kf1", 1, "e1f1"},
      // Three knights: each written form names one of them.
      {"4k3/8/8/1N3N2/8/1N6/8/4K3 w - - 0 1", "N3d4", 1, "b3d4"},
      {"4k3/8/8/1N3N2/8/1N6/8/4K3 w - - 0 1", "Nb5d4", 1, "b5d4"},
      {"4k3/8/8/1N3N2/8/1N6/8/4K3 w - - 0 1", "Nfd4", 1, "f5d4"},
      {"4k3/8/8/1N3N2/8/1N6/8/4K3 w - - 0 1", "Nbd4", 2, nullptr},
      {"4k3/8/8/1N3N2/8/1N6/8/4K3 w - - 0 1", "Nd4", 3, nullptr},
  };
  for (const Case& c : cases) {
    SetUpPosition(c.fen);
    const unsigned expected = c.move ? Coord(c.move) : 0;
    if (c.move) {
      ASSERT_NE(expected, 0u) << c.move;
    }
    const GameSnapshot before = GameSnapshot::Take();
    OutputSink sink;
    unsigned move = 12345;
    int index = -1;
    EXPECT_EQ(CL_ParseMove(c.text, &move, &index), c.result) << c.fen << " " << c.text;
    EXPECT_EQ(move, expected) << c.fen << " " << c.text;
    if (c.result == 1) {
      EXPECT_EQ(Game->legal_moves[index], expected) << c.text;
    }
    EXPECT_EQ(OutputSink::Text(), c.result >= 2 ? std::string(c.result - 1, '?') : "") << c.text;
    EXPECT_TRUE(GameSnapshot::Take() == before) << "parse changed the record: " << c.text;
  }
}

TEST(MoveParser, AmbiguousTextPrintsOneQuestionMarkPerFurtherMatch) {
  SetUpPosition("4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1");
  OutputSink sink;
  unsigned move = 1;
  int index = -1;
  EXPECT_EQ(CL_ParseMove("Nd2", &move, &index), 2);
  EXPECT_EQ(move, 0u);
  EXPECT_EQ(OutputSink::Text(), "?");
}

// Trying the candidates makes and takes back moves; the record, moves kept
// beyond the current ply included, is left as it was.
TEST(MoveParser, LeavesTheRecordAsItWas) {
  SetUpPosition("startpos");
  for (const char* m : {"e2e4", "d7d5", "e4e5", "f7f5", "g1f3"}) {
    ASSERT_EQ(CL_PerformMove(Coord(m)), 0);
    CL_GenerateMoveList(Game->side);
  }
  ASSERT_EQ(CL_PerformUnmove(), 0);  // g1f3 stays stored at ply 4
  CL_GenerateMoveList(Game->side);
  ASSERT_EQ(Game->ep_square, 0x55);
  const GameSnapshot before = GameSnapshot::Take();
  for (const char* text : {"exf6", "Ke2", "Qh5", "Nf3", "exd6", "xx", "Bb5+", "O-O"}) {
    unsigned move;
    int index;
    CL_ParseMove(text, &move, &index);
    EXPECT_TRUE(GameSnapshot::Take() == before) << text;
  }
  EXPECT_EQ(Game->moves[4], Coord("g1f3"));
}

TEST(MoveParser, OverLongAndMissingTextsMatchNothing) {
  SetUpPosition("startpos");
  const GameSnapshot before = GameSnapshot::Take();
  unsigned move = 7;
  int index = 0;
  const std::string long_text(5000, 'N');
  EXPECT_EQ(CL_ParseMove(long_text.c_str(), &move, &index), 0);
  EXPECT_EQ(move, 0u);
  // Decorations do not count toward the length: a long tail of marks is fine.
  EXPECT_EQ(CL_ParseMove(("Nf3" + std::string(300, '!')).c_str(), &move, &index), 1);
  EXPECT_EQ(CL_ParseMove(("e4" + std::string(60, 'a')).c_str(), &move, &index), 0);
  EXPECT_EQ(CL_ParseMove(nullptr, &move, &index), 0);
  EXPECT_TRUE(GameSnapshot::Take() == before);
}

// Small deterministic generator for the random games.
static uint32_t lcg_state;
static uint32_t NextRandom() {
  lcg_state = lcg_state * 1664525u + 1013904223u;
  return lcg_state >> 8;
}

// Along random games from several positions, every legal move's SAN and
// coordinate texts read back as that move, and the SAN replay of the game
// gives the same move words.
TEST(MoveParser, TextsOfEveryLegalMoveReadBackAlongRandomGames) {
  const char* starts[] = {
      "startpos",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "4k3/8/8/1N3N2/8/1N6/8/4K3 w - - 0 1",
      "8/2k5/8/8/4Q2Q/8/8/K6Q w - - 0 1",
      "1k6/1PPPPPP1/8/8/8/8/1pppppp1/1K6 w - - 0 1",
  };
  lcg_state = 2024;
  int checked = 0;
  for (const char* start : starts) {
    for (int game = 0; game < 6; game++) {
      SetUpPosition(start);
      std::vector<std::string> sans;
      std::vector<uint16_t> played;
      for (int ply = 0; ply < 120; ply++) {
        std::vector<uint16_t> legal;
        const std::vector<uint16_t> list(Game->legal_moves, Game->legal_moves + Game->legal_count);
        for (uint16_t m : list) {
          if (CL_PerformMove(m) != 0) continue;
          const std::string san = mvstr6, coord = mvstr1;
          CL_PerformUnmove();
          legal.push_back(m);
          unsigned got = 0;
          int index;
          ASSERT_EQ(CL_ParseMove(san.c_str(), &got, &index), 1) << start << " ply " << ply << " " << san;
          EXPECT_EQ(got, m) << san;
          ASSERT_EQ(CL_ParseMove(coord.c_str(), &got, &index), 1) << coord;
          EXPECT_EQ(got, m) << coord;
          checked++;
        }
        if (legal.empty() || CL_IsDraw()) break;
        const uint16_t m = legal[NextRandom() % legal.size()];
        ASSERT_EQ(CL_PerformMove(m), 0);
        sans.emplace_back(mvstr6);
        played.push_back(m);
        CL_GenerateMoveList(Game->side);
      }
      // Replay the game from its SAN texts.
      SetUpPosition(start);
      for (size_t i = 0; i < sans.size(); i++) {
        unsigned got = 0;
        int index;
        ASSERT_EQ(CL_ParseMove(sans[i].c_str(), &got, &index), 1) << sans[i];
        ASSERT_EQ(got, played[i]) << sans[i];
        ASSERT_EQ(CL_PerformMove(got), 0);
        CL_GenerateMoveList(Game->side);
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

TEST(PvText, WritesTheLineWithCheckMarksAndLeavesTheBoard) {
  SetUpPosition("startpos");
  const GameSnapshot before = GameSnapshot::Take();
  char out[CL_PV_TEXT_SIZE];
  const unsigned short pv[] = {0xFFFF, 0x1525, 0x6444, 0x1636, 0x7337, 0};  // f3 e5 g4 Qh4
  CL_GetPVstring(pv, out, 0);
  EXPECT_STREQ(out, "f3 e5 g4 Qh4+");
  CL_GetPVstring(pv, out, 1);
  EXPECT_STREQ(out, "f2f3 e7e5 g2g4 d8h4+");
  notation = NOTATION_COORD;
  CL_GetPVstring(pv, out, 0);
  EXPECT_STREQ(out, "f2f3 e7e5 g2g4 d8h4+");
  notation = NOTATION_SAN;
  EXPECT_TRUE(GameSnapshot::Take() == before);

  const unsigned short empty[] = {1, 0, 0x1424};
  CL_GetPVstring(empty, out, 0);
  EXPECT_STREQ(out, "");

  // Castling, en passant and a promotion inside the line.
  SetUpPosition("r3k3/6P1/8/3pP3/8/8/8/4K2R w Kq d6 0 1");
  const unsigned short line[] = {0, 0x4453, 0x7472, 0x0406, 0x7353, 0x6676 | 0x800, 0};
  CL_GetPVstring(line, out, 0);
  EXPECT_STREQ(out, "exd6 O-O-O O-O Rxd6 g8=Q+");
}

// A variation read after a move of the game position (a ponder search's
// expected reply): the move is made on the board only and not written, so
// a full record (599 moves, no room for it) gives the same text as a short
// one; the record stays as it was.
TEST(PvText, AfterAMoveOfTheGamePositionAlsoInAFullRecord) {
  const unsigned short pv[] = {0, 0x4163, 0x7463, 0};  // Bxd7+ Kxd7 after Bd7
  const unsigned after = 0x7263;                      // Bd7
  for (int shuffles : {0, 596}) {
    SCOPED_TRACE(shuffles);
    NewGame();
    std::vector<std::string> moves;
    const char* const knights[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < shuffles; i++) moves.push_back(knights[i % 4]);
    for (const char* m : {"e2e4", "d7d5", "f1b5"}) moves.push_back(m);
    ASSERT_EQ(PlaySan(moves).find("<illegal"), std::string::npos);
    ASSERT_EQ(Game->ply, shuffles + 3);
    const GameSnapshot before = GameSnapshot::Take();
    char out[CL_PV_TEXT_SIZE];
    CL_GetPVstring(pv, out, 0, after);
    EXPECT_STREQ(out, "Bxd7+ Kxd7");
    CL_GetPVstring(pv, out, 1, after);
    EXPECT_STREQ(out, "b5d7+ e8d7");
    // Without the move the variation is not one of this position.
    CL_GetPVstring(pv, out, 0);
    EXPECT_STREQ(out, "Bd7+ Kxd7");
    EXPECT_TRUE(GameSnapshot::Take() == before);
  }
}

TEST(PvText, WritesAtMost39MovesAndStopsPast240Characters) {
  SetUpPosition("startpos");
  unsigned short pv[60] = {0};
  const unsigned short cycle[4] = {0x0625, 0x7655, 0x2506, 0x5576};  // Nf3 Nf6 Ng1 Ng8
  for (int i = 1; i < 59; i++) pv[i] = cycle[(i - 1) % 4];
  char out[CL_PV_TEXT_SIZE];
  CL_GetPVstring(pv, out, 0);
  EXPECT_EQ(SplitWords(out).size(), 39u);
  EXPECT_LE(std::strlen(out), 249u);
  // Long texts (one queen moving to and fro, each move a check): the line
  // stops after the move that takes it past 240 characters (35 moves of
  // "Qh4e1+" and "Qe1h4+", 244 characters); the coordinate texts of the
  // same line fit all 39 moves.
  SetUpPosition("8/8/2k5/8/4Q2Q/8/8/K6Q w - - 0 1");
  unsigned short checks[50] = {0};
  for (int i = 1; i < 49; i++) checks[i] = (i & 1) ? 0x3704 : 0x0437;  // h4e1, e1h4
  CL_GetPVstring(checks, out, 0);
  EXPECT_EQ(SplitWords(out).size(), 35u);
  EXPECT_EQ(std::strlen(out), 244u);
  EXPECT_EQ(SplitWords(out)[34], "Qh4e1+");
  CL_GetPVstring(checks, out, 1);
  EXPECT_EQ(SplitWords(out).size(), 39u);
}
