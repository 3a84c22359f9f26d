// Setup mode: entering and leaving it, editing the board by keys, menu and
// mouse, and the positions refused on the way out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/core/board.h"
#include "gui/core/commands.h"
#include "gui/core/guistate.h"
#include "gui/core/keys.h"
#include "gui/core/menuids.h"
#include "gui/core/menus.h"
#include "gui/core/seams.h"
#include "gui/core/setup.h"
#include "guitest.h"

using namespace guitest;

namespace {

using Lines = std::vector<std::string>;

// Square index from a name, a1 = 0 and rank by rank: "a2" is 8 and "e4" is 4 + 8 * 3 = 28.
int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// A board from a FEN board field.
void SetBoard(char board[64], const std::string& field) {
  // Squares the field skips stay blank.
  std::memset(board, ' ', 64);
  // The field starts at a8 (56); after a rank of eight, sq is 8 past its start, so '/' steps back
  // 16 to the next rank down: 64 - 16 = 48, a7.
  int sq = 56;
  for (char c : field) {
    if (c == '/') sq -= 16;
    else if (c >= '1' && c <= '8') sq += c - '0';
    else board[sq++] = c;
  }
}

// Castling rights come only from a king and a same-coloured rook on their home squares, and the en
// passant square is always "-": the second case has no rook on a8, so "q" drops out.
TEST(SetupFen, BoardSideCastlingAndNoEnPassantSquare) {
  struct Case {
    const char* board;
    int side;
    const char* fen;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R", 'w', "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
      {"4k2r/8/8/8/8/8/8/R3K2R", 'w', "4k2r/8/8/8/8/8/8/R3K2R w KQk -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R", 'b', "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"},
      // A king off its square, or a rook of the other colour, gives no right.
      {"r2k3r/8/8/8/8/8/8/r3K2R", 'w', "r2k3r/8/8/8/8/8/8/r3K2R w K -"},
      {"8/8/8/8/8/8/8/8", 'w', "8/8/8/8/8/8/8/8 w - -"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", 'b',
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"},
  };
  for (const Case& c : cases) {
    char board[64];
    SetBoard(board, c.board);
    EXPECT_EQ(UI_SetupFen(board, c.side), c.fen) << c.board;
  }
}

class SetupTest : public GuiCoreTest {
 protected:
  // Setup mode entered from a game at the start position.
  void Enter() {
    // The core takes the start position from the shell before entering, so each test edits a known
    // board.
    Reply(std::string("position ") + START_EPD);
    UI_Command(IDM_SETUP_POSITION, 0);
    // Marks taken after entering, so Sent() and the calls count cover only what follows.
    mark = shell.sent.size();
    calls = view.calls.size();
  }
  // The pointer over a square of the board.
  void PointAt(const char* square) {
    int col, row;
    // SquareCell gives the drawn cell of the square, with rotation, and the pointer goes to the
    // cell's centre: bdx + col * sqwidth + sqwidth / 2, and bdextra below bdy.
    SquareCell(Sq(square), prefs.boardrotation != 0, &col, &row);
    const BoardGeometry& g = board_geometry;
    cursx = g.bdx + col * g.sqwidth + g.sqwidth / 2;
    cursy = g.bdy + g.bdextra + row * g.sqheight + g.sqheight / 2;
  }
  void TypeAt(const char* square, int c) {
    PointAt(square);
    UI_KeyChar(c);
  }
  Lines Sent() const { return SentFrom(mark); }
  std::string Board() const { return std::string(ui_board, 64); }

  size_t mark = 0;
  size_t calls = 0;
};

// With the computer playing White, analysis, animation and a half-typed "e2" all on, entering must
// turn every one of them off.
TEST_F(SetupTest, EnteringStopsTheEngineAndSwapsTheMenus) {
  computer = 'w';
  analyze_game = 1;
  animate = 1;
  kbcnt = 2;
  std::strcpy(keybuffr, "e2");
  size_t from = shell.sent.size();
  UI_Command(IDM_SETUP_POSITION, 0);
  EXPECT_EQ(SentFrom(from), Lines({"animate 0", "abort_search"}));
  EXPECT_EQ(setup, 1);
  EXPECT_EQ(computer, 'p');
  EXPECT_EQ(analyze_game + animate + kbcnt, 0);
  EXPECT_EQ(view.calls.back(), "menu");
  MenuState s;
  UI_GetMenuState(&s);
  EXPECT_TRUE(s.Checked(IDM_ADD_WHITE));
  EXPECT_FALSE(s.Checked(IDM_ADD_BLACK));
}

// While setup is 1, keys place white men whatever their case; Add Black sets setup 2, makes Black
// the side to move, and places black men.
TEST_F(SetupTest, KeysPlaceMenOfTheColourChosen) {
  Enter();
  const std::string start = Board();
  TypeAt("e4", 'q');
  EXPECT_EQ(ui_board[Sq("e4")], 'Q');
  UI_Command(IDM_ADD_BLACK, 0);
  EXPECT_EQ(setup, 2);
  EXPECT_EQ(side_to_move, 'b');
  TypeAt("d5", 'N');
  EXPECT_EQ(ui_board[Sq("d5")], 'n');
  TypeAt("e2", ' ');  // a blank empties the square
  EXPECT_EQ(ui_board[Sq("e2")], ' ');
  // 'x', '[' and a carriage return neither place a man nor undo one, so a3 stays empty.
  TypeAt("a3", 'x');  // no man
  TypeAt("a3", '[');  // no undo either
  TypeAt("a3", '\r');
  EXPECT_EQ(ui_board[Sq("a3")], ' ');
  UI_Command(IDM_ADD_WHITE, 0);
  EXPECT_EQ(setup, 1);
  EXPECT_EQ(side_to_move, 'w');
  // Off the board nothing is placed.
  cursx = -1000;
  cursy = 100000;
  UI_KeyChar('k');
  UI_RunDeferred();
  EXPECT_EQ(kbcnt, 0);
  EXPECT_EQ(Sent(), Lines());
  // The start position with only the three edits made above.
  std::string want = start;
  want[Sq("e4")] = 'Q';
  want[Sq("d5")] = 'n';
  want[Sq("e2")] = ' ';
  EXPECT_EQ(Board(), want);
}

// An open PGN file gives page up, ']' and Enter a game to move through, but in setup mode none of
// them touches the board or sends a line.
TEST_F(SetupTest, GameChangingKeysAndTheShellsPositionsLeaveTheBoardAlone) {
  Enter();
  UI_Command(IDM_CLEAR_BOARD, 0);
  EXPECT_EQ(Board(), std::string(64, ' '));
  curr_open = 1;
  pgnfile = "g.pgn";
  pgn_max = pgn_cnt = 2;
  UI_KeyUp(KEY_PAGE_UP);
  UI_KeyChar(']');
  UI_KeyChar(KEY_ENTER);
  UI_RunDeferred();
  // The engine's last move arrives late: the board being edited stays.
  Reply("move 1. e4");
  Reply("position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  // Neither the late move nor the shell's position replaces the cleared board.
  EXPECT_EQ(Board(), std::string(64, ' '));
  EXPECT_EQ(Sent(), Lines());
  EXPECT_EQ(setup, 1);
}

// A drag from e2 to e5 moves the pawn on the edited board; no move goes to the shell.
TEST_F(SetupTest, ADragMovesAManOnTheBoardOnly) {
  Enter();
  int x, y;
  PointAt("e2");
  UI_BoardLeftDown(cursx, cursy);
  PointAt("e5");
  x = cursx;
  y = cursy;
  UI_BoardMouseMove(x, y);
  UI_BoardLeftUp(x, y);
  UI_RunDeferred();
  EXPECT_EQ(ui_board[Sq("e2")], ' ');
  EXPECT_EQ(ui_board[Sq("e5")], 'P');
  EXPECT_EQ(Sent(), Lines());
}

// Leaving as Black sends the position with Black to move and castling rights taken from the board,
// then a fresh header with both players "Human", and restores the main menu bar.
TEST_F(SetupTest, LeavingSetsThePositionUpAndTheTagsAfterIt) {
  Enter();
  SetBoard(ui_board, "r3k2r/8/8/8/8/8/8/R3K2R");
  UI_Command(IDM_EXIT_SETUP_BLACK, 0);
  EXPECT_EQ(setup, 0);
  EXPECT_EQ(side_to_move, 'b');
  Lines sent = Sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], "set_position r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
  EXPECT_EQ(sent[1], "set_pgnheader Event \"?\"; Site \"?\"; Date \"??.??.??\"; Round \"?\"; "
                     "White \"Human\"; Black \"Human\"; Result \"*\";");
  EXPECT_EQ(view.calls[calls], "menu");
  int count;
  EXPECT_EQ(UI_MenuBar(&count), VELMOR_MENU);
}

TEST_F(SetupTest, TheShellsAnswerAfterLeavingIsTakenAsUsual) {
  Enter();
  SetBoard(ui_board, "4k3/8/8/8/8/8/8/4K2R");
  const std::string fen = "4k3/8/8/8/8/8/8/4K2R w K -";
  // The scripted shell takes the set position and answers as a shell would: idle, the position,
  // then ply 0.
  shell.handler = [&](const std::string& line) {
    if (line != "set_position " + fen) return false;
    shell.game.epd = fen;
    Reply("idle");
    Reply("position " + fen);
    Reply("ply 0");
    return true;
  };
  UI_Command(IDM_EXIT_SETUP_WHITE, 0);
  EXPECT_EQ(epdstr, fen);
  EXPECT_TRUE(WasSent("begin_search"));  // the analysis for the human
}

// Each refused position sends nothing, keeps setup 1 and the board as edited, and shows a box that
// starts with the reason text.
TEST_F(SetupTest, PositionsThatCannotBePlayedAreRefusedAndSetupStays) {
  struct Case {
    const char* what;
    const char* board;
    int exit_id;
  };
  const Case cases[] = {
      {"an empty board", "8/8/8/8/8/8/8/8", IDM_EXIT_SETUP_WHITE},
      {"two white kings", "4k3/8/8/8/8/8/8/K3K3", IDM_EXIT_SETUP_WHITE},
      {"no black king", "8/8/8/8/8/8/8/4K3", IDM_EXIT_SETUP_BLACK},
      {"a pawn on rank 8", "P3k3/8/8/8/8/8/8/4K3", IDM_EXIT_SETUP_WHITE},
      {"a pawn on rank 1", "4k3/8/8/8/8/8/8/p3K3", IDM_EXIT_SETUP_BLACK},
      {"Black, not to move, in check", "4k3/8/8/8/8/8/8/K3R3", IDM_EXIT_SETUP_WHITE},
      {"White, not to move, in check", "4k3/8/8/8/8/8/4q3/4K3", IDM_EXIT_SETUP_BLACK},
      {"seventeen white men", "4k3/8/8/8/8/1QQQQQQQ/QQQQQQQQ/4K3", IDM_EXIT_SETUP_WHITE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from a fresh core, so no state from the case before carries over.
    Restart();
    Enter();
    SetBoard(ui_board, c.board);
    const std::string before = Board();
    UI_Command(c.exit_id, 0);
    EXPECT_EQ(Sent(), Lines());
    EXPECT_EQ(setup, 1);
    EXPECT_EQ(Board(), before);
    ASSERT_GT(view.calls.size(), calls);
    EXPECT_EQ(view.calls.back().rfind("box Velmor|This position cannot be played: ", 0), 0u)
        << view.calls.back();
  }
  // The side to move may stand in check.
  Restart();
  // The same rook check that is refused with White to move passes with Black to move.
  Enter();
  SetBoard(ui_board, "4k3/8/8/8/8/8/8/K3R3");
  UI_Command(IDM_EXIT_SETUP_BLACK, 0);
  EXPECT_EQ(setup, 0);
  EXPECT_TRUE(WasSent("set_position 4k3/8/8/8/8/8/8/K3R3 b - -"));
}

// Choosing Setup Position while in setup leaves it without sending the edited board: only
// get_position goes out, and the cleared board is replaced by the start position.
TEST_F(SetupTest, SetupPositionAgainLeavesWithTheShellsPosition) {
  Enter();
  UI_Command(IDM_CLEAR_BOARD, 0);
  UI_Command(IDM_SETUP_POSITION, 0);
  EXPECT_EQ(setup, 0);
  EXPECT_EQ(Sent(), Lines({"get_position"}));
  char start[64];
  SetBoard(start, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  EXPECT_EQ(Board(), std::string(start, 64));
}

}  // namespace
