// A parameter block with console settings and freshly built engine tables,
// for tests that call the search functions directly.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/eval.h"
#include "engine/mvgen.h"
#include "engine/search.h"
#include "engine/ttable.h"
#include "engine/velmor.h"
#include "tools/toolpos.h"
#include "tools/toolsearch.h"

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreState();
    pb_ = ParamBlock{};
    PB = &pb_;
    SetToolDefaults(&pb_, 1 << 20);
    pb_.tc_depth = 60;
    InitBoardTables();
    InitializeEval();
    ASSERT_EQ(InitTTable(), 1);
  }
  void TearDown() override { ResetCoreState(); }
  // Sets the engine board and prepares a fresh search; the side to move.
  int Load(const std::string& fen) {
    std::string err;
    EXPECT_TRUE(LoadPosition(fen, err)) << err;
    gen_all_promotions = false;
    for (tPLY& ip : INFO) ip.mv = 0;  // no move leads to a node the test enters directly
    InitSearch();
    return GameList[GameCnt].side;
  }
  // Plays coordinate moves (no promotions) on the board as game moves.
  void Play(std::initializer_list<const char*> moves) {
    for (const char* t : moves) {
      const unsigned m = Move(t);
      tNODE node{static_cast<uint16_t>(m), 0, 0};
      MakeMove(GameList[GameCnt].side, 0, &node);
    }
  }
  static unsigned Move(const char* t) {
    const int from = (t[1] - '1') * 16 + (t[0] - 'a');
    const int to = (t[3] - '1') * 16 + (t[2] - 'a');
    return static_cast<unsigned>(from << 8 | to);
  }
  // The ordering score of move m in the list of ply.
  static int ScoreOf(int ply, unsigned m) {
    for (const tNODE* p = INFO[ply].list; p->move != END_OF_LIST; p++)
      if (p->move == m) return p->score;
    ADD_FAILURE() << "move not in the list";
    return -99999;
  }
  ParamBlock pb_;
};
