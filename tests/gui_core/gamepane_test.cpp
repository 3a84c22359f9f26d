// The game pane (its lines, clocks, double click and buttons), the
// annotation pane's store, the book list, and the "promote" reply.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/core/client.h"
#include "gui/core/commands.h"
#include "gui/core/dialogs.h"
#include "gui/core/gamepane.h"
#include "gui/core/guistate.h"
#include "gui/core/menuids.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "guitest.h"

using namespace guitest;

namespace {

class GamePaneTest : public GuiCoreTest {};

const std::vector<std::string> TAGS = {"Event: Open", "Site: Here", "Date: 2024.01.02",
                                       "Round: 3",    "White: Ann", "Black: Bob",
                                       "Result: *"};

TEST_F(GamePaneTest, LinesOfTheGame) {
  struct Case {
    std::string history;
    int ply;
    std::vector<std::string> moves;  // the lines after the tags
    int selected;
  };
  const Case cases[] = {
      {"", 0, {"  1."}, 7},
      {"e4", 1, {"   1.  e4", "     ..."}, 8},
      {"e4 e5 Nf3", 3, {"   1.  e4", "         ...             e5", "   2.  Nf3", "     ..."}, 10},
      // Back at the start of a longer game: the first line is selected.
      {"e4 e5", 0, {"   1.  e4", "         ...             e5", "  2."}, 7},
  };
  for (const Case& c : cases) {
    shell.game.pgnheader = "Title \"?\"; Event \"Open\"; Site \"Here\"; Date \"2024.01.02\"; "
                           "Round \"3\"; White \"Ann\"; Black \"Bob\"; Result \"*\";";
    shell.game.history = c.history;
    shell.game.ply = c.ply;
    UI_RefreshGame();
    std::vector<std::string> expected = TAGS;
    expected.insert(expected.end(), c.moves.begin(), c.moves.end());
    EXPECT_EQ(view.game_lines, expected) << c.history;
    EXPECT_EQ(view.game_selected, c.selected) << c.history;
  }
}

TEST_F(GamePaneTest, ClocksInWholeSecondsWithTheSideToMoveMarked) {
  shell.game.wclock = 3725.9;
  shell.game.bclock = 59.99;
  side_to_move = 'w';
  UI_RefreshClocks();
  EXPECT_EQ(view.white_clock, "* 01:02:05");
  EXPECT_EQ(view.black_clock, "00:00:59  ");
  side_to_move = 'b';
  shell.game.wclock = 360000.0;  // 100 hours
  UI_RefreshClocks();
  EXPECT_EQ(view.white_clock, "  100:00:00");
  EXPECT_EQ(view.black_clock, "00:00:59 *");
}

TEST_F(GamePaneTest, DoubleClickOnAMoveLineSetsThePly) {
  oktomove = 1;
  UI_GameListPick(3);  // a tag line
  UI_GameListPick(-1);
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_EQ(oktomove, 1);
  UI_GameListPick(7);
  UI_GameListPick(10);
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"set_ply 0", "set_ply 3"}));
  EXPECT_EQ(oktomove, 0);
  setup = 1;
  UI_GameListPick(8);
  EXPECT_EQ(shell.sent.size(), 2u);
}

TEST_F(GamePaneTest, ButtonsRunTheirCommandsOnlyWhenTheMenuOffersThem) {
  const int buttons[] = {IDC_GAME_REWIND, IDC_GAME_BACK, IDC_GAME_FORWARD, IDC_GAME_FAST_FORWARD};
  const int commands[] = {IDM_REWIND, IDM_UNDO, IDM_FORWARD, IDM_FAST_FORWARD};
  for (int b : buttons) UI_GameButton(b);
  UI_GameButton(1012);  // not a button
  ASSERT_EQ(UI_DeferredCount(), 4);
  for (int i = 0; i < 4; i++) {
    GuiDeferredFn fn;
    int a, b;
    ASSERT_TRUE(UI_DeferredAt(i, &fn, &a, &b));
    EXPECT_EQ(a, commands[i]);
  }
  UI_ClearDeferred();
  int* flags[] = {&analyze_game, &analyze_pgn, &analyze_epd, &setup};
  for (int* f : flags) {
    *f = 1;
    for (int b : buttons) UI_GameButton(b);
    EXPECT_EQ(UI_DeferredCount(), 0);
    *f = 0;
  }
}

TEST_F(GamePaneTest, BookMoveStoresThePendingCommentThenPlays) {
  view.annotation = "a note";
  UI_AnnotationEdited();
  oktomove = 0;
  UI_BookMovePick("Nf3(120)");
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"set_comment a note", "make_move Nf3"}));
  EXPECT_EQ(oktomove, 1);
  UI_BookMovePick("(5)");
  EXPECT_EQ(shell.sent.size(), 2u);
}

// A book move changes the game: not while a position is set up or an
// analysis runs.
TEST_F(GamePaneTest, NoBookMoveDuringAnAnalysisOrSetup) {
  int* flags[] = {&analyze_game, &analyze_pgn, &analyze_epd, &setup};
  for (int* f : flags) {
    *f = 1;
    UI_BookMovePick("Nf3(120)");
    EXPECT_TRUE(shell.sent.empty());
    *f = 0;
  }
  UI_BookMovePick("Nf3(120)");
  EXPECT_EQ(shell.sent, std::vector<std::string>{"make_move Nf3"});
}

// The book window says why it lists no move when no book could be opened:
// the file missing (the shell opens none without a word), or refused by the
// shell; a book that opens brings the list back.
TEST_F(GamePaneTest, TheBookWindowSaysWhenThereIsNoBook) {
  // The shell refuses the books named "bad".
  shell.handler = [](const std::string& line) {
    if (line.rfind("load_book ", 0) == 0 && line.find("bad") != std::string::npos) {
      Reply("error load_book: book file " + line.substr(11, line.size() - 12) +
            " not used: its records are out of order");
      return true;
    }
    return false;
  };
  struct Case {
    const char* name;
    std::function<void()> open;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"the program's book missing at start-up", [] { UI_Init(); },
       "No opening book: velmor.vbk is not in the program folder " + folder + "."},
      {"a book chosen that the shell refuses",
       [this] {
         WriteFile("bad.vbk", std::string(20, '\0'));
         view.file_answers.push_back({true, folder + "bad.vbk"});
         UI_Command(IDM_SELECT_BOOK, 0);
       },
       "No opening book: bad.vbk is not used: its records are out of order."},
      {"a book chosen that is gone",
       [] {
         view.file_answers.push_back({true, "/nonexistent/velmor/other.vbk"});
         UI_Command(IDM_SELECT_BOOK, 0);
       },
       "No opening book: other.vbk is not in /nonexistent/velmor/."},
      {"a book chosen that opens",
       [this] {
         UI_Init();
         WriteFile("good.vbk", std::string(20, '\0'));
         view.file_answers.push_back({true, folder + "good.vbk"});
         UI_Command(IDM_SELECT_BOOK, 0);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.book_note = "(unset)";
    c.open();
    UI_RunDeferred();
    EXPECT_EQ(view.book_note, c.note);
    // The note stays for every position until a book opens.
    Reply(std::string("position ") + START_EPD);
    EXPECT_EQ(view.book_note, c.note);
  }
}

TEST_F(GamePaneTest, StoringTheAnnotation) {
  struct Case {
    std::string text;
    bool edited;
    std::string sent;  // "" for nothing
  };
  const Case cases[] = {
      {"two\r\nlines", true, "set_comment two\nlines"},
      {"not edited", false, ""},
      // Erased completely: the comment the game holds stays.
      {"", true, ""},
  };
  for (const Case& c : cases) {
    shell.sent.clear();
    UI_LoadComment();
    view.annotation = c.text;
    if (c.edited) UI_AnnotationEdited();
    UI_StoreComment();
    if (c.sent.empty())
      EXPECT_FALSE(WasSent("set_comment " + c.text)) << c.text;
    else
      EXPECT_EQ(shell.sent.back(), c.sent);
  }
}

TEST_F(GamePaneTest, ACommentLongerThanACommandLineIsCutWithANotice) {
  // 2034 plain characters, then a two-byte character across the limit.
  std::string text = std::string(2034, 'x') + "\xc3\xa9" + std::string(100, 'y');
  view.annotation = text;
  UI_AnnotationEdited();
  UI_StoreComment();
  ASSERT_EQ(shell.sent.size(), 1u);
  EXPECT_EQ(shell.sent[0], "set_comment " + std::string(2034, 'x'));
  EXPECT_EQ(view.annotation, std::string(2034, 'x'));
  ASSERT_FALSE(view.calls.empty());
  EXPECT_EQ(view.calls.back().rfind("box Velmor|The comment was cut to its first 2034", 0), 0u)
      << view.calls.back();

  shell.sent.clear();
  view.annotation = std::string(2035, 'z');  // just fits
  UI_AnnotationEdited();
  UI_StoreComment();
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"set_comment " + std::string(2035, 'z')}));
}

TEST_F(GamePaneTest, PromoteReplyAsksForThePieceAndSendsTheMoveAgain) {
  shell.handler = [](const std::string& line) {
    if (line != "make_move e7e8" && line != "make_move e8") return false;
    Reply("promote");
    return true;
  };
  view.dialog_script = [](GuiDialog* d) {
    EXPECT_EQ(d->id, DLG_PROMOTE);
    EXPECT_EQ(static_cast<PromoteDlg*>(d)->radio, IDC_RADIO_QUEEN);
    static_cast<PromoteDlg*>(d)->radio = IDC_RADIO_1;
    UI_DialogAct(d, IDC_RADIO_1);
    UI_DialogAct(d, IDOK);
  };
  UI_Send("make_move e7e8");
  // The dialog waits until the command has ended.
  EXPECT_EQ(view.calls.size(), 0u);
  UI_RunDeferred();
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"make_move e7e8", "make_move e7e8=N"}));
  EXPECT_EQ(promote_piece, 'N');

  // Closing the dialog keeps the preset queen.
  view.dialog_script = nullptr;
  UI_Send("make_move e8");
  UI_RunDeferred();
  EXPECT_EQ(shell.sent.back(), "make_move e8=Q");

  // With the deferred-call queue full, the dialog opens inside the command
  // rather than the move being lost.
  FillDeferredQueue();
  shell.sent.clear();
  UI_Send("make_move e7e8");
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"make_move e7e8", "make_move e7e8=Q"}));
  UI_ClearDeferred();

  // A "promote" that answers no move asks nothing.
  shell.sent.clear();
  Reply("promote");
  UI_Send("get_ply");
  EXPECT_EQ(UI_DeferredCount(), 0);
}

}  // namespace
