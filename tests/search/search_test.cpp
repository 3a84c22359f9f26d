// The node search, the quiescence search and move ordering, called directly.
#include <algorithm>

#include "tests/search/search_fixture.h"

namespace {

// Stand pat at or above beta returns beta before any move is generated.
TEST_F(SearchTest, QuiescenceStandPatCutsBeforeGenerating) {
  const int side = Load("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
  INFO[2].list = Tree + 500;
  INFO[2].list->move = 0x1234;  // sentinel: a generator would overwrite it
  uint16_t pv[MAXPLY] = {};
  const int64_t q = QNodeCount;
  EXPECT_EQ(Q_Search(side, 2, 0, -100, 50, 60, 0, pv), 50);
  EXPECT_EQ(QNodeCount, q + 1);
  EXPECT_EQ(INFO[2].list->move, 0x1234);
}

// Quiet checks are generated only at depths 0 and -1, and there a check
// that loses the moving piece is not searched; after razoring (depth > 0)
// it is.
TEST_F(SearchTest, QuiescenceQuietChecksByDepth) {
  // The knight on c4 can check from b6 or d6, both covered by the c7 pawn.
  const int side = Load("2k5/2p5/8/8/2N5/8/8/7K w - -");
  uint16_t pv[MAXPLY] = {};
  struct Case {
    int depth;
    int generated;  // list entries
    int searched;
  } cases[] = {{-2, 0, 0}, {-1, 2, 0}, {0, 2, 0}, {1, 2, 2}};
  for (const Case& c : cases) {
    INFO[2].list = Tree;
    Q_Search(side, 2, c.depth, -5000, 5000, 0, 0, pv);
    int n = 0;
    for (const tNODE* p = INFO[2].list; p->move != END_OF_LIST; p++) n++;
    EXPECT_EQ(n, c.generated) << "depth " << c.depth;
    EXPECT_EQ(INFO[2].moves_searched, c.searched) << "depth " << c.depth;
  }
}

// Taking one of the opponent's last two pawns is searched even when it loses
// the capturer and is futile; with a third pawn on the board it is not.
TEST_F(SearchTest, QuiescenceSearchesCapturesOfTheLastPawns) {
  uint16_t pv[MAXPLY] = {};
  // Depth -2: captures only, no quiet checks.
  int side = Load("7k/8/4p3/3p4/8/8/8/3Q3K w - -");
  INFO[2].list = Tree;
  Q_Search(side, 2, -2, 500, 600, 0, 0, pv);
  EXPECT_EQ(INFO[2].moves_searched, 1);

  side = Load("7k/p7/4p3/3p4/8/8/8/3Q3K w - -");
  INFO[2].list = Tree;
  Q_Search(side, 2, -2, 500, 600, 0, 0, pv);
  EXPECT_EQ(INFO[2].moves_searched, 0);
}

// In check, prescore counts the legal moves only: a single block here.
TEST_F(SearchTest, PrescoreInCheckCountsLegalMoves) {
  const int side = Load("6k1/8/8/8/8/5B2/6PP/r6K w - -");
  GenerateAll(side, 1);
  EXPECT_EQ(prescore(side, 1, 1), 1);
  int legal = 0;
  for (const tNODE* p = INFO[1].list; p->move != END_OF_LIST; p++)
    if (p->move) legal++;
    else EXPECT_EQ(p->score, -10000);
  EXPECT_EQ(legal, 1);
}

// Not in check: a losing capture of a defended pawn is divided by 16, unless
// it is the table move; killers and history order the quiet moves.
TEST_F(SearchTest, PrescoreOrderingRules) {
  const int side = Load("7k/8/4p3/3p4/8/8/8/3Q3K w - -");
  const unsigned qxd5 = Move("d1d5");
  GenerateAll(side, 1);
  const int generated = ScoreOf(1, qxd5);
  int entries = 0;
  for (const tNODE* p = INFO[1].list; p->move != END_OF_LIST; p++) entries++;
  EXPECT_EQ(prescore(side, 1, 0), entries);
  EXPECT_EQ(ScoreOf(1, qxd5), generated / 16);

  INFO[1].hashmv = static_cast<uint16_t>(qxd5);
  INFO[1].killer1 = static_cast<uint16_t>(Move("d1d3"));
  INFO[1].killer2 = static_cast<uint16_t>(Move("d1d2"));
  HistoryTable[(QUEEN << 7) + 0x13 + (WHITE << 3)] = 400;  // d1-d2: sqrt(400) / 2 = 10
  GenerateAll(side, 1);
  prescore(side, 1, 0);
  EXPECT_EQ(ScoreOf(1, qxd5), 5000);
  EXPECT_EQ(ScoreOf(1, Move("d1d3")), 100);
  EXPECT_EQ(ScoreOf(1, Move("d1d2")), 100);
  EXPECT_EQ(ScoreOf(1, Move("d1c1")), 0);
}

// The fifty-move rule scores a draw before anything else is looked at.
TEST_F(SearchTest, FiftyMoveRuleIsADraw) {
  const int side = Load("4k3/8/8/8/8/8/8/R3K3 w - - 100 80");
  GameList[GameCnt].rule50 = 100;
  drawscore[side] = 1234;
  uint16_t pv[MAXPLY] = {};
  INFO[2].list = Tree;
  const int64_t n = PB->nodes;
  EXPECT_EQ(Search(side, 2, 4, -9999, 9999, NODE_CUT, pv), 1234);
  EXPECT_EQ(PB->nodes, n + 1);
}

// A repetition of a position met since the root is a draw at once; one that
// occurred only before the root needs two earlier occurrences.
TEST_F(SearchTest, RepetitionRules) {
  uint16_t pv[MAXPLY] = {};
  struct Case {
    int game_plies;  // of the knight dance Nf3 Nf6 Ng1 Ng8 played before the root
    int tree_plies;  // played in the tree
    bool draw;
  } cases[] = {{0, 4, true}, {3, 1, false}, {7, 1, true}, {2, 2, false}, {6, 2, true}};
  const char* dance[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (const Case& c : cases) {
    Load("startpos");
    int k = 0;
    for (; k < c.game_plies; k++) Play({dance[k % 4]});
    INFO[1].list = Tree;
    tNODE nodes[8];
    for (int i = 0; i < c.tree_plies; i++, k++) {
      nodes[i] = {static_cast<uint16_t>(Move(dance[k % 4])), 0, 0};
      INFO[i + 2].list = Tree;
      MakeMove(GameList[GameCnt].side, i + 1, &nodes[i]);
    }
    const int side = GameList[GameCnt].side;
    drawscore[side] = 1234;
    const int v = Search(side, c.tree_plies + 1, 0, -9999, 9999, NODE_CUT, pv);
    EXPECT_EQ(v == 1234, c.draw) << c.game_plies << " + " << c.tree_plies << " gave " << v;
    for (int i = 0; i < c.tree_plies; i++) UnmakeMove(GameList[GameCnt - 1].side);
  }
}

// A lone knight cannot score above 0 for its side from ply 4 on.
TEST_F(SearchTest, LoneMinorNeverWins) {
  const int side = Load("8/8/8/4k3/8/3p4/8/2N1K3 w - -");
  uint16_t pv[MAXPLY] = {};
  INFO[3].list = INFO[4].list = Tree;
  EXPECT_LE(Search(side, 4, 0, -500, 500, NODE_CUT, pv), 0);
  EXPECT_GT(Search(side, 3, 0, -500, 500, NODE_CUT, pv), 0);
}

// The history update that passes 14900 halves the whole table.
TEST_F(SearchTest, HistoryIsHalvedBeyondItsLimit) {
  const int side = Load("k7/8/8/8/8/8/8/K7 w - -");
  std::fill(std::begin(HistoryTable), std::end(HistoryTable), 14900);
  HistoryTable[0] = 100;
  uint16_t pv[MAXPLY] = {};
  INFO[2].list = Tree;
  FW_Search(side, 2, 1, -9999, 9999, 0, NODE_PV, pv);
  EXPECT_EQ(HistoryTable[0], 50);
  EXPECT_EQ(*std::max_element(std::begin(HistoryTable), std::end(HistoryTable)), 7450);
  EXPECT_NE(pv[2], 0);
}

}  // namespace
