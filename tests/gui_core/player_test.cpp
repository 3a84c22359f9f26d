// What the player is told after his own commands: the shell's errors for
// the file commands he starts from a menu or a dialog (and only those), and
// what the GUI shows of a game once another has taken its place (the
// search pane, the opening name).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/cliptext.h"
#include "gui/core/commands.h"
#include "gui/core/dialogs.h"
#include "gui/core/gamefiles.h"
#include "gui/core/guistate.h"
#include "gui/core/menuids.h"
#include "gui/core/notify.h"
#include "gui/core/seams.h"
#include "gui/core/setup.h"
#include "guitest.h"

using namespace guitest;

namespace {

class PlayerTest : public GuiCoreTest {};

// The message boxes shown, as the recording view notes them, once the
// calls waiting for the next yield have run.
std::vector<std::string> Boxes() {
  UI_RunDeferred();
  return ShownBoxes();
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A scripted shell that answers the command starting with `word` by an
// error line, and the GUI's own queries (those it sends while it handles
// the player's command included) by errors too, which must not be shown.
// "$FILE" in error stands for the file the command names (the work file of
// Copy Game, whose name the test cannot know).
void FailWith(const std::string& word, const std::string& error) {
  shell.handler = [word, error](const std::string& line) {
    if (StartsWith(line, word)) {
      // A position change first: the GUI's own commands run nested inside.
      Reply(std::string("position ") + START_EPD);
      std::string text = error;
      const size_t at = text.find("$FILE");
      if (at != std::string::npos) {
        std::string file = line.substr(std::min(line.size(), word.size() + 1));
        if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
        text.replace(at, 5, file);
      }
      Reply("error " + text);
      return true;
    }
    if (line == "get_pgnheader" || line == "get_clock") {
      Reply("error " + line + ": refused");
      return true;
    }
    return false;
  };
}

const char ONE_GAME[] = "[Event \"A\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. e4 *\n";

TEST_F(PlayerTest, TheShellsErrorsForThePlayersFileCommandsAreShown) {
  struct Case {
    const char* name;
    const char* word;  // the command the shell refuses
    const char* error;
    std::function<void()> run;
    const char* shown = nullptr;  // the box's text, when not the error's
  };
  const std::vector<Case> cases = {
      {"Save Game", "save_game", "save_game: game not saved in ro/g.pgn",
       [] {
         ui_pgn_header.White = "Ann";
         ui_pgn_header.Black = "Bob";
         view.file_answers.push_back({true, "ro/g.pgn"});
         view.dialog_answers.push_back(1);
         UI_Command(IDM_SAVE_GAME, 0);
       }},
      {"Select Opening Book", "load_book", "load_book: book file g.pgn not used: not a book",
       [] {
         view.file_answers.push_back({true, "g.pgn"});
         UI_Command(IDM_SELECT_BOOK, 0);
       }},
      {"Load Game", "load_game", "load_game: cannot read g.pgn",
       [] {
         WriteFile("g.pgn", ONE_GAME);
         view.file_answers.push_back({true, "g.pgn"});
         view.dialog_answers.push_back(1);
         UI_Command(IDM_LOAD_GAME, 0);
       }},
      {"Load Next", "load_game", "load_game: cannot read g.pgn",
       [] {
         pgnfile = "g.pgn";
         curr_open = 1;
         pgn_cnt = 1;
         pgn_max = 2;
         UI_Command(IDM_LOAD_NEXT, 0);
       }},
      {"Analyze PGN File", "analyze_pgn", "analyze_pgn: no game 1 in g.pgn",
       [] {
         view.file_answers.push_back({true, "g.pgn"});
         UI_Command(IDM_ANALYZE_PGN, 0);
       }},
      {"Analyze EPD File", "analyze_epd", "analyze_epd: cannot open s.epd",
       [] {
         view.file_answers.push_back({true, "s.epd"});
         UI_Command(IDM_ANALYZE_EPD, 0);
       }},
      {"Start Variation", "start_variation", "start_variation: game not saved: cannot write tmp000",
       [] { UI_Command(IDM_START_VARIATION, 0); }},
      // The shell names the work file; the player hears of the pasted text.
      {"Paste Game", "load_game", "load_game: no game 1 in tmp.1663.0.tmp: game kept",
       [] { UI_PasteGame("1. e4 *"); }, "The pasted text holds no game that can be loaded: the game is kept."},
      {"Paste Game, unreadable", "load_game", "load_game: cannot open tmp.1663.0.tmp: Input/output error: game kept",
       [] { UI_PasteGame("1. e4 *"); },
       "The game cannot be pasted (the game is kept):\nload_game: cannot open tmp.1663.0.tmp: Input/output error: "
       "game kept"},
      // The same for Copy Game's work file.
      {"Copy Game", "save_game", "save_game: game not saved in $FILE: No space left on device",
       [] { UI_CopyGame(); },
       "The game cannot be copied: its work file in the current folder cannot be written (No space left on "
       "device)."},
      {"Copy Game, another refusal", "save_game", "save_game: line too long", [] { UI_CopyGame(); },
       "The game cannot be copied: save_game: line too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    FailWith(c.word, c.error);
    c.run();
    UI_RunDeferred();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string("box Velmor|") + (c.shown ? c.shown : c.error) + "|1"}));
  }
}

// A game that loads only up to a move that is not legal, its first one
// too: the shell's notice about the player's load is shown as the shell
// words it (in the player's terms for a pasted game, whose work file the
// player never named); a "message" line of the game library's own is not.
TEST_F(PlayerTest, TheShellsNoticeOfALoadThatStopsAtAMoveIsShown) {
  const std::string stops = " stops at a move that is not legal: 0 half-moves loaded";
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"Load Game",
       [] {
         WriteFile("g.pgn", ONE_GAME);
         view.file_answers.push_back({true, "g.pgn"});
         view.dialog_answers.push_back(1);
         UI_Command(IDM_LOAD_GAME, 0);
       },
       "load_game: game 1 of g.pgn" + stops},
      {"Load Next",
       [] {
         pgnfile = "g.pgn";
         curr_open = 1;
         pgn_cnt = 1;
         pgn_max = 2;
         UI_Command(IDM_LOAD_NEXT, 0);
       },
       "load_game: game 2 of g.pgn" + stops},
      {"Paste Game", [] { UI_PasteGame("[Event \"?\"]\n\n1. e5 *"); },
       "The pasted game stops at a move that is not legal: 0 half-moves loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    shell.handler = [&stops](const std::string& line) {
      if (!StartsWith(line, "load_game ")) return false;
      // The file and game number as the GUI sent them.
      std::string file = line.substr(10);
      std::string n = "1";
      if (file.front() == '"') {
        const size_t close = file.find('"', 1);
        if (close + 1 < file.size()) n = file.substr(close + 2);
        file = file.substr(1, close - 1);
      }
      Reply("message a line of the game library's own");
      Reply(std::string("position ") + START_EPD);
      Reply("ply 0");
      Reply("message load_game: game " + n + " of " + file + stops);
      return true;
    };
    c.run();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box Velmor|" + c.shown + "|1"}));
  }
}

TEST_F(PlayerTest, ARefusedLoadLeavesTheGameWhereItStands) {
  WriteFile("g.pgn", ONE_GAME);
  FailWith("load_game", "load_game: cannot read g.pgn");
  view.file_answers.push_back({true, "g.pgn"});
  view.dialog_answers.push_back(1);
  UI_Command(IDM_LOAD_GAME, 0);
  // No rewind of the game the player has: "set_ply 0" is not sent.
  EXPECT_FALSE(WasSent("set_ply 0"));
  EXPECT_EQ(loading_game, 0);
}

TEST_F(PlayerTest, ErrorsOfTheGuisOwnCommandsStayInTheTrace) {
  std::string trace = folder + "trace";
  UI_OpenTrace(trace.c_str());
  shell.handler = [](const std::string& line) {
    if (line == "get_clock" || line == "set_options eval_info 1") {
      Reply("error " + line + ": refused");
      return true;
    }
    return false;
  };
  UI_Send("get_clock");
  UI_Command(IDM_EVAL_WINDOW, 0);  // a menu command, but not a file command
  Reply("error analyze_epd: line 3 skipped: blank");  // during a run, later
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(ReadFile(trace).find("< error get_clock: refused\n"), std::string::npos);
}

TEST_F(PlayerTest, SeveralErrorsOfOneCommandShareOneBox) {
  shell.handler = [](const std::string& line) {
    if (StartsWith(line, "save_game")) {
      for (int i = 1; i <= 10; i++) Reply("error save_game: problem " + std::to_string(i));
      return true;
    }
    return false;
  };
  EXPECT_FALSE(UI_SendForPlayer("save_game \"x.pgn\""));
  std::string text;
  for (int i = 1; i <= 8; i++) text += (i > 1 ? "\n" : "") + std::string("save_game: problem ") + std::to_string(i);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"box Velmor|" + text + "\n(and 2 more)|1"}));
  // A command the shell carries out says so.
  shell.handler = nullptr;
  EXPECT_TRUE(UI_SendForPlayer("save_game \"x.pgn\""));
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(PlayerTest, AFailedSavePositionIsToldAndTheDialogStaysOpen) {
  epdfile = folder + "no such folder/p.epd";
  bool stayed_open = false;
  view.dialog_script = [&stayed_open](GuiDialog* d) {
    UI_DialogAct(d, IDOK);
    stayed_open = !d->closed;
  };
  UI_SavePositionDialog();
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"box Velmor|The position was not saved in " + epdfile +
                                               ": No such file or directory|1"}));
}

TEST_F(PlayerTest, AFailedCopyOrPasteGameIsTold) {
  // The work files go into the current folder: one that is gone, where no
  // file can be made (whoever the user is).
  const std::string gone = folder + "gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  UI_CopyGame();
  UI_PasteGame("1. e4 *");
  ASSERT_EQ(chdir(folder.c_str()), 0);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(StartsWith(boxes[0], "box Velmor|The game cannot be copied: ")) << boxes[0];
  EXPECT_TRUE(StartsWith(boxes[1], "box Velmor|The game cannot be pasted: ")) << boxes[1];
  EXPECT_TRUE(shell.sent.empty() || shell.sent.back().rfind("load_game", 0) != 0);
}

TEST_F(PlayerTest, LoadPositionRefusesARecordThatIsNoPosition) {
  epdfile = folder + "p.epd";
  WriteFile(epdfile,
            "8/8/8/8/8/8/8/8 w - - id \"empty\"; bm Ka1;\n"
            "4k3/8/8/8/8/8/8/4K2R w K - id \"rook\"; bm Rh8+;\n");
  view.annotation = "the old comment";
  computer = 'w';
  epd_cnt = 0;
  UI_LoadPosition("");
  EXPECT_TRUE(shell.sent.empty());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(StartsWith(Boxes()[0], "box Velmor|This record holds no position that can be set up:\n"))
      << Boxes()[0];
  EXPECT_EQ(view.annotation, "the old comment");
  EXPECT_EQ(computer, 'w');

  // A record the shell refuses stores no comment either.
  view.calls.clear();
  shell.handler = [](const std::string& line) {
    if (!StartsWith(line, "set_position ")) return false;
    Reply("error set_position: illegal position: no room");
    return true;
  };
  epd_cnt = 1;
  UI_LoadPosition("");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"box Velmor|set_position: illegal position: no room|1"}));
  for (const std::string& line : shell.sent) EXPECT_FALSE(StartsWith(line, "set_comment")) << line;
  EXPECT_EQ(view.annotation, "the old comment");
  EXPECT_EQ(computer, 'w');
}

TEST_F(PlayerTest, AfterLoadGameTheAnalysisForThePlayerResumes) {
  WriteFile("g.pgn", ONE_GAME);
  for (int show : {1, 0}) {
    SCOPED_TRACE(show);
    Restart();
    prefs.show_search = show;
    computer = 'b';
    pgnfile = "g.pgn";
    view.dialog_answers.push_back(1);
    UI_LoadGameDialog();
    // The loading's own positions start nothing; the position loaded does.
    std::vector<std::string> want = {"load_game \"g.pgn\" 1", "set_ply 0"};
    if (show) want.insert(want.end(), {"set_options analysis_mode 2", "set_options analysis_time 999999", "begin_search"});
    EXPECT_EQ(shell.sent, want);
  }
}

// ---- A game replaced ----

// A report of the search that ran for the game before.
const char OLD_REPORT[] =
    "report ce 85; se 0; it 6; acd 6; acs 2.0; mvn 3; mvc 20; acn 5000; acq 0; ace 0; achp 0; "
    "ach 0; acl 0; acttf 0; pv e2e4 e7e5 g1f3;";
// The final report of that search, which the shell sends once it has been
// stopped by the change (its variation is dropped).
const char STOPPED_REPORT[] =
    "report ce 85; se 0; it -1; acd 6; acs 2.1; mvn 3; mvc 20; acn 5100; acq 0; ace 0; achp 0; "
    "ach 0; acl 0; acttf 0; pv ;";
const char NEW_REPORT[] =
    "report ce -20; se 0; it 3; acd 3; acs 0.4; mvn 1; mvc 20; acn 900; acq 0; ace 0; achp 0; "
    "ach 0; acl 0; acttf 0; pv d2d4;";

TEST_F(PlayerTest, NewGameAndLoadGameClearTheSearchPane) {
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"Start New Game", [] { UI_Command(IDM_NEW_GAME, 0); }},
      {"Load Game",
       [] {
         WriteFile("g.pgn", ONE_GAME);
         view.file_answers.push_back({true, "g.pgn"});
         view.dialog_answers.push_back(1);
         UI_Command(IDM_LOAD_GAME, 0);
       }},
      {"Load Next",
       [] {
         WriteFile("g.pgn", ONE_GAME);
         pgnfile = "g.pgn";
         curr_open = 1;
         pgn_cnt = pgn_max = 1;
         UI_Command(IDM_LOAD_NEXT, 0);
       }},
      {"Paste Game", [] { UI_PasteGame("1. d4 *"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Restart();
    Reply("searching");
    Reply(OLD_REPORT);
    ASSERT_EQ(view.score, " Score:  00.85");
    ASSERT_EQ(pvstr, "e2e4 e7e5 g1f3");
    c.second();
    UI_RunDeferred();
    EXPECT_EQ(view.score, "");
    EXPECT_EQ(view.pv, "");
    EXPECT_EQ(pvstr, "");
    // The stopped search's last word does not bring its score back.
    Reply(STOPPED_REPORT);
    Reply("idle");
    EXPECT_EQ(view.score, "");
    // The next search is shown.
    Reply("searching");
    Reply(NEW_REPORT);
    EXPECT_EQ(view.score, " Score: -00.20");
    EXPECT_EQ(view.pv, " PV: d2d4");
  }
}

// A position in the opening list, and a set-up position that is not.
const char KNOWN_EPD[] = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
const char SET_UP_FEN[] = "4k3/8/8/8/8/8/8/4K2R w K -";

TEST_F(PlayerTest, APositionSetUpPastedOrLoadedHasNoOpeningName) {
  WriteFile(folder + "openings.epd",
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - v0 \"King's Pawn Game\";\n");
  WriteFile(folder + "p.epd", std::string(SET_UP_FEN) + " id \"rook\"; bm Rh8+;\n");
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"Setup Position",
       [] {
         UI_Command(IDM_SETUP_POSITION, 0);
         UI_Command(IDM_CLEAR_BOARD, 0);
         ui_board[4] = 'K';
         ui_board[7] = 'R';
         ui_board[60] = 'k';
         UI_Command(IDM_EXIT_SETUP_WHITE, 0);
       }},
      {"Paste Position", [] { UI_PastePosition(SET_UP_FEN); }},
      {"Load Position",
       [this] {
         epdfile = folder + "p.epd";
         epd_cnt = 0;
         UI_LoadPosition("");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Restart();
    // The scripted shell sets up what it is given.
    shell.handler = [](const std::string& line) {
      if (!StartsWith(line, "set_position ")) return false;
      shell.game.epd = line.substr(13);
      Reply("position " + shell.game.epd);
      return true;
    };
    Reply(std::string("position ") + KNOWN_EPD);
    ASSERT_EQ(view.opening, "King's Pawn Game");
    c.second();
    EXPECT_TRUE(WasSent(std::string("set_position ") + SET_UP_FEN));
    EXPECT_EQ(view.opening, "");
    EXPECT_EQ(opening_name, "");
  }
  // A known position set up shows its name.
  Restart();
  shell.handler = [](const std::string& line) {
    if (!StartsWith(line, "set_position ")) return false;
    Reply("position " + line.substr(13));
    return true;
  };
  UI_PastePosition(KNOWN_EPD);
  EXPECT_EQ(view.opening, "King's Pawn Game");
}

}  // namespace
