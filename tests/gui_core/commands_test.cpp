// The menu commands: each id with its state, its scripted answers and its
// lParam, against the exact lines sent and the state after.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/client.h"
#include "gui/core/cliptext.h"
#include "gui/core/commands.h"
#include "gui/core/gamepane.h"
#include "gui/core/guistate.h"
#include "gui/core/keys.h"
#include "gui/core/menuids.h"
#include "gui/core/menus.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"
#include "guitest.h"
#include "shell/shell.h"

using namespace guitest;

namespace {

// Checks each menu command by putting the GUI into a known state, calling UI_Command with an id
// and an lParam, running whatever the command deferred, and comparing the lines recorded in
// shell.sent, the calls recorded in view.calls and globals such as computer, oktomove and prefs
// with what the case expects. The fixture's Restart resets that shared state before each case, so
// a case's setup must come after it. Scripted answers reach the GUI through view.file_answers,
// view.dialog_answers, shell.handler and Reply. Most menus are tables of CommandCase rows run by
// RunCases. Commands whose effect spans several steps, such as Play Next Best Move, animation and
// batch analyses, are written out as sequences that feed the shell's replies between commands,
// with MiniGame answering takebacks from its own move list.
class CommandsTest : public GuiCoreTest {};

using Lines = std::vector<std::string>;

// Joins the lists in the order given, so Cat({{"new_game"}, Header("Human", "Velmor")}) yields
// five lines: new_game followed by Header's four; an empty list of parts yields an empty list.
Lines Cat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The lines of UI_Set_PGN_Header with a new game's tags, the game pane's
// refresh included.
Lines Header(const std::string& white, const std::string& black) {
  // Only the White and Black tags vary; the other tags are fixed, so a case that expects a header
  // after any command that resets the tags compares this whole line exactly.
  return {"set_pgnheader Event \"?\"; Site \"?\"; Date \"??.??.??\"; Round \"?\"; White \"" + white +
              "\"; Black \"" + black + "\"; Result \"*\";",
          "get_pgnheader", "get_history", "get_ply"};
}

// The lines that start the engine searching for a move: analysis mode 0 first, then begin_search.
// ANALYSE is the same start with analysis mode 2 and the analysis time shown, for analysing while
// the human plays.
const Lines PLAY = {"set_options analysis_mode 0", "begin_search"};
const Lines ANALYSE = {"set_options analysis_mode 2", "set_options analysis_time 999999",
                       "begin_search"};

// One row of a menu table: the setup, the command's id and lParam, the exact lines expected in
// shell.sent, a check on the state after, and view calls that must appear.
struct CommandCase {
  const char* name;
  std::function<void()> set;  // state and scripted answers before the command
  int id;
  // 0 for a pick from the menu; CMD_FROM_PROGRAM when the program issues the command itself, which
  // some commands take as a sign to skip their file dialog.
  int lparam;
  // Compared in full with shell.sent, so an empty list means the command must send nothing at all.
  Lines sent;
  std::function<void()> check;  // the state after
  // Only membership is checked: other view calls may come before, between or after these.
  std::vector<std::string> calls = {};  // view calls expected among those made
};

// Each case gets a fresh start from restart before its own setup runs; running the setup first
// would let the reset wipe the answers it queued.
void RunCases(const std::vector<CommandCase>& cases, const std::function<void()>& restart) {
  for (const CommandCase& c : cases) {
    // Tags every failure inside this iteration with the case's name, since all cases share one
    // test.
    SCOPED_TRACE(c.name);
    restart();
    c.set();
    UI_Command(c.id, c.lparam);
    // Work a command leaves for the next yield, such as File/Exit's "exit", is only sent here, so
    // skipping this would leave such lines out of shell.sent.
    UI_RunDeferred();
    EXPECT_EQ(shell.sent, c.sent);
    c.check();
    for (const std::string& call : c.calls) {
      bool seen = false;
      // A linear scan over every call made; order and duplicates do not matter.
      for (const std::string& v : view.calls) seen = seen || v == call;
      EXPECT_TRUE(seen) << "missing view call: " << call;
    }
  }
}

// Used as a setup that changes nothing or a check that asserts nothing.
void Nothing() {}

// Reads the whole menu state through UI_GetMenuState and compares one item's check mark; the id is
// streamed so a failure names the item.
void MenuCheck(int id, bool checked) {
  MenuState s;
  UI_GetMenuState(&s);
  EXPECT_EQ(s.Checked(id), checked) << id;
}

// A file chosen in the file dialog.
std::function<void()> Choose(const std::string& path) {
  // The path is captured by value so the closure can sit in a case table; with no answer queued
  // the dialog behaves as cancelled, which the cancelled cases rely on.
  return [path] { view.file_answers.push_back({true, path}); };
}

// The last "log_analysis" command sent: whether the shell writes the
// searches into the analysis log now.
std::string LastLogAnalysis() {
  // A later match replaces an earlier one, so the result is the most recent; with none sent it
  // stays empty. rfind(prefix, 0) == 0 is a starts-with test.
  std::string last;
  for (const std::string& line : shell.sent)
    if (line.rfind("log_analysis ", 0) == 0) last = line;
  return last;
}

// File menu cases: the choosers, loading and saving by name, stepping through a PGN file's games,
// and Exit.
TEST_F(CommandsTest, FileMenu) {
  const std::vector<CommandCase> cases = {
      {"Load Game: a file chosen",
       [] {
         // Choose returns a closure; the trailing () runs it now, inside this setup, before the
         // file is written.
         Choose("games.pgn")();
         // A file with one game, so loading it leaves curr_open at 1, the PGN list, as the check
         // expects.
         WriteFile("games.pgn", "[Event \"A\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. e4 *\n\n");
       },
       IDM_LOAD_GAME, 0, {},
       [] {
         // pgnfile takes the chosen name; the view calls expected are the chooser and the game
         // dialog.
         EXPECT_EQ(pgnfile, "games.pgn");
         EXPECT_EQ(curr_open, 1);
       },
       {"file Load Game", "dialog 108"}},
      {"Load Game: cancelled still marks the PGN list", [] { pgnfile = "old.pgn"; },
       IDM_LOAD_GAME, 0, {},
       [] {
         // With no answer queued the chooser is cancelled, pgnfile keeps its old name, and
         // curr_open still becomes 1.
         EXPECT_EQ(pgnfile, "old.pgn");
         EXPECT_EQ(curr_open, 1);
       },
       {"file Load Game"}},
      {"Load Game from the program: no file dialog, the named file",
       [] {
         // With CMD_FROM_PROGRAM the name comes from szFileName rather than from a chooser.
         szFileName = "start.pgn";
         WriteFile("start.pgn", "[Event \"A\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. e4 *\n\n");
       },
       IDM_LOAD_GAME, CMD_FROM_PROGRAM, {},
       [] {
         EXPECT_EQ(pgnfile, "start.pgn");
         // No view call may start with "file ", proving no chooser was opened.
         for (const std::string& v : view.calls) EXPECT_NE(v.rfind("file ", 0), 0u) << v;
       },
       {"dialog 108"}},
      {"Load Game during a replay stops the replay",
       [] {
         // A replay in progress: the command must first send "animate 0" and clear the flag.
         animate = 1;
         Choose("games.pgn")();
         WriteFile("games.pgn", "[Event \"A\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. e4 *\n\n");
       },
       IDM_LOAD_GAME, 0, {"animate 0"}, [] { EXPECT_EQ(animate, 0); }},
      {"Load Game: a name that cannot go in a command line",
       [] { Choose("bad\"name.pgn")(); }, IDM_LOAD_GAME, 0, {},
       [] {
         // The double quote cannot be carried inside the quoted name of a command line, so the
         // name is refused: pgnfile stays empty and a box reports the name.
         EXPECT_EQ(pgnfile, "");
         EXPECT_EQ(view.calls.back(), "box Velmor|This file name cannot be used:\nbad\"name.pgn|1");
       }},
      // The longest name that fits a command line with its command word,
      // quotes and number, and one character more.
      {"Save Position: the longest name", Choose(std::string(SHELL_LINE_MAX - 32, 'p')), IDM_SAVE_POSITION, 0, {},
       [] { EXPECT_EQ(epdfile, std::string(SHELL_LINE_MAX - 32, 'p')); }, {"dialog 112"}},
      {"Save Position: a name too long for a command line", Choose(std::string(SHELL_LINE_MAX - 31, 'p')),
       IDM_SAVE_POSITION, 0, {},
       [] {
         // The box gives 2015 as the limit, which equals SHELL_LINE_MAX - 32, so these two cases
         // agree only while SHELL_LINE_MAX is 2047: 2015 characters are taken, 2016 are refused.
         EXPECT_EQ(epdfile, "");
         EXPECT_EQ(view.calls.back().rfind("box Velmor|This file name is too long (at most 2015 characters):\npppp", 0),
                   0u);
       }},
      {"Save Game", Choose("out.pgn"), IDM_SAVE_GAME, 0, {},
       [] { EXPECT_EQ(pgnfile, "out.pgn"); }, {"file Save Game", "dialog 111"}},
      {"Save Game cancelled", [] { pgnfile = "old.pgn"; }, IDM_SAVE_GAME, 0, {},
       [] { EXPECT_EQ(pgnfile, "old.pgn"); }},
      {"Load Position",
       [] {
         // An EPD file with one record, the start position with an id opcode.
         Choose("pos.epd")();
         WriteFile("pos.epd", std::string(START_EPD) + " id \"one\";\n");
       },
       IDM_LOAD_POSITION, 0, {},
       [] {
         EXPECT_EQ(epdfile, "pos.epd");
         // curr_open 2 marks the EPD list, as 1 marks the PGN list.
         EXPECT_EQ(curr_open, 2);
       },
       {"file Load Position", "dialog 110"}},
      {"Load Position cancelled still marks the EPD list", Nothing, IDM_LOAD_POSITION, 0, {},
       [] { EXPECT_EQ(curr_open, 2); }},
      {"Save Position", Choose("saved.epd"), IDM_SAVE_POSITION, 0, {},
       [] { EXPECT_EQ(epdfile, "saved.epd"); }, {"file Save Position", "dialog 112"}},
      {"Load Previous at the first game loads it again",
       [] {
         // pgn_cnt counts games from 1 here: at game 1 of 4, Load Previous cannot go lower and
         // loads game 1 again.
         curr_open = 1;
         pgnfile = "my games.pgn";
         pgn_cnt = 1;
         pgn_max = 4;
         // The engine playing White before the load; after it computer is 'p', the human on both
         // sides.
         computer = 'w';
       },
       IDM_LOAD_PREVIOUS, 0, {"load_game \"my games.pgn\" 1", "set_ply 0"},
       [] {
         EXPECT_EQ(pgn_cnt, 1);
         EXPECT_EQ(computer, 'p');
       }},
      {"Load Previous goes down one game",
       [] {
         // From game 3 of 4 the previous game is 2, sent as the number after the quoted name.
         curr_open = 1;
         pgnfile = "g.pgn";
         pgn_cnt = 3;
         pgn_max = 4;
       },
       IDM_LOAD_PREVIOUS, 0, {"load_game \"g.pgn\" 2", "set_ply 0"},
       [] { EXPECT_EQ(pgn_cnt, 2); }},
      {"Load Next at the last game loads it again",
       [] {
         // At game 4 of 4 Load Next stays at 4 and reloads it.
         curr_open = 1;
         pgnfile = "g.pgn";
         pgn_cnt = 4;
         pgn_max = 4;
       },
       IDM_LOAD_NEXT, 0, {"load_game \"g.pgn\" 4", "set_ply 0"}, [] { EXPECT_EQ(pgn_cnt, 4); }},
      {"Load Next with no game listed loads nothing",
       [] {
         // pgn_cnt and pgn_max stay as Restart left them, which this case expects to list no game,
         // so nothing is sent.
         curr_open = 1;
         pgnfile = "g.pgn";
       },
       IDM_LOAD_NEXT, 0, {}, Nothing},
      {"Load Next with no file open", Nothing, IDM_LOAD_NEXT, 0, {},
       [] { EXPECT_EQ(computer, 'p'); }},
      {"Exit closes the program from the next yield", Nothing, IDM_EXIT, 0, {"exit"}, Nothing},
  };
  // The lambda captures this so each case calls the fixture's own Restart.
  RunCases(cases, [this] { Restart(); });
}

// Each command's file chooser: title, filter, pattern, the folder it starts
// in, and whether it names a file to save (a new name) or one to open.
TEST_F(CommandsTest, EachFileChooserAsksForItsKindOfFileInItsFolder) {
  // request is the chooser's text as the view records it: title, filter, pattern, folder, and 1
  // for a save or 0 for an open.
  struct Case {
    int id;
    std::string request;
  };
  // Distinct folders for the two kinds, so each request shows which folder its command chose.
  pgn_path = "/games/pgn/";
  epd_path = "/suites/epd/";
  const std::vector<Case> cases = {
      {IDM_LOAD_GAME, "Load Game|PGN Files (*.pgn)|*.pgn|/games/pgn/|0"},
      {IDM_SAVE_GAME, "Save Game|PGN Files (*.pgn)|*.pgn|/games/pgn/|1"},
      {IDM_LOAD_POSITION, "Load Position|EPD Files (*.epd)|*.epd|/suites/epd/|0"},
      {IDM_SAVE_POSITION, "Save Position|EPD Files (*.epd)|*.epd|/suites/epd/|1"},
      {IDM_ANALYZE_PGN, "Analyze Games|PGN Files (*.pgn)|*.pgn|/games/pgn/|0"},
      {IDM_ANALYZE_EPD, "Score Positions|EPD Files (*.epd)|*.epd|/suites/epd/|0"},
      {IDM_SELECT_BOOK, "Load Opening Book|VBK Files (*.vbk)|*.vbk|" + prog_path + "|0"},
  };
  // No answers are queued, so every chooser is cancelled and no command may send a line.
  const size_t sent = shell.sent.size();
  for (const Case& c : cases) {
    // Cleared each time so each comparison sees only this command's request.
    view.file_requests.clear();
    UI_Command(c.id, 0);  // cancelled: nothing follows
    EXPECT_EQ(view.file_requests, std::vector<std::string>{c.request}) << c.id;
  }
  EXPECT_EQ(shell.sent.size(), sent);
}

// EPD records are counted from 0 here: epd_cnt 1 with epd_max 2 is the last record.
TEST_F(CommandsTest, LoadNextAtTheLastRecordLoadsItAgainWithTheHumanPlayingBoth) {
  // Two records differing only in the black king's square, so each set_position line shows which
  // one loaded.
  WriteFile("suite.epd", "8/8/8/8/8/8/8/K6k w - - id \"a\";\n"
                         "8/8/8/8/8/8/8/K5k1 w - - id \"b\";\n");
  curr_open = 2;
  epdfile = "suite.epd";
  epd_max = 2;
  epd_cnt = 1;
  // The engine plays Black before the load, to show the load hands both sides to the human.
  computer = 'b';
  int computer_at_set_position = 0;
  // Only observes: it notes computer's value when set_position goes out and returns false for
  // every line.
  shell.handler = [&](const std::string& line) {
    if (line.rfind("set_position", 0) == 0) computer_at_set_position = computer;
    return false;
  };
  UI_Command(IDM_LOAD_NEXT, 0);
  EXPECT_EQ(epd_cnt, 1);
  EXPECT_EQ(computer, 'p');
  // The position is set up with the human already on both sides.
  EXPECT_EQ(computer_at_set_position, 'p');
  ASSERT_FALSE(shell.sent.empty());
  // The record's FEN fields go to the shell without the id, which instead becomes the view's
  // annotation.
  EXPECT_EQ(shell.sent[0], "set_position 8/8/8/8/8/8/8/K5k1 w - -");
  EXPECT_EQ(view.annotation, "id \"b\";");
  // Cleared so the count below covers only the two Load Previous commands.
  shell.sent.clear();
  // From record 1 the first step goes to record 0 and the second stays at 0, so record "a" loads
  // twice.
  UI_Command(IDM_LOAD_PREVIOUS, 0);
  UI_Command(IDM_LOAD_PREVIOUS, 0);
  EXPECT_EQ(epd_cnt, 0);
  int loads = 0;
  for (const std::string& line : shell.sent)
    if (line == "set_position 8/8/8/8/8/8/8/K6k w - -") loads++;
  EXPECT_EQ(loads, 2);
}

// Copy Position fetches the position from the shell, and the scripted answer reaches the
// clipboard; the paste commands only ask the view for the clipboard's text, 1 for a game and 2 for
// a position.
TEST_F(CommandsTest, ClipboardMenu) {
  const std::vector<CommandCase> cases = {
      {"Copy Position", Nothing, IDM_COPY_POSITION, 0, {"get_position"}, Nothing,
       {std::string("clipboard ") + START_EPD}},
      {"Paste Game asks for the clipboard's text", Nothing, IDM_PASTE_GAME, 0, {}, Nothing,
       {"paste 1"}},
      {"Paste Position asks for the clipboard's text", Nothing, IDM_PASTE_POSITION, 0, {},
       Nothing, {"paste 2"}},
  };
  RunCases(cases, [this] { Restart(); });
}

// Both copies go through a file the shell writes and the GUI reads back.
TEST_F(CommandsTest, CopyGameAndCopyDiagramPutTheShellsFilesOnTheClipboard) {
  shell.handler = [](const std::string& line) {
    // The name sits between the 11 characters of save_game, a space and the opening quote, and the
    // closing quote: substr(11, size - 12) takes just the name.
    if (line.rfind("save_game \"", 0) == 0) {
      WriteFile(line.substr(11, line.size() - 12), "[Event \"?\"]\n\n1. e4 *\n");
      return true;
    }
    if (line == "get_diagram") {
      // The diagram file holds a ';', which reaches the clipboard as a space: "8 ;r n b" becomes
      // "8  r n b".
      WriteFile("tmp001", "8 ;r n b\n");
      Reply("diagram tmp001");
      return true;
    }
    return false;
  };
  UI_Command(IDM_COPY_GAME, 0);
  UI_Command(IDM_COPY_DIAGRAM, 0);
  std::vector<std::string> clip;
  for (const std::string& c : view.calls)
    if (c.rfind("clipboard ", 0) == 0) clip.push_back(c);
  // Exactly two clipboard calls in this order: the game text, then the diagram.
  EXPECT_EQ(clip, std::vector<std::string>({"clipboard [Event \"?\"]\n\n1. e4 *\n",
                                            "clipboard 8  r n b\n"}));
}

// Pasting waits for the view's answer: nothing is sent until UI_PasteText delivers the text.
TEST_F(CommandsTest, PasteGameLoadsTheTextWhenItArrives) {
  computer = 'w';
  UI_Command(IDM_PASTE_GAME, 0);
  EXPECT_TRUE(shell.sent.empty());
  // The text goes to the shell through a temporary file whose name starts with "tmp", then the
  // game is set back to its first ply.
  UI_PasteText(PASTE_GAME, "1. e4 e5 *");
  ASSERT_EQ(shell.sent.size(), 2u);
  EXPECT_EQ(shell.sent[0].rfind("load_game \"tmp", 0), 0u) << shell.sent[0];
  EXPECT_EQ(shell.sent[1], "set_ply 0");
  // Loading a pasted game hands both sides to the human, as a file load does.
  EXPECT_EQ(computer, 'p');
}

// Play menu cases: who plays which side, thinking and moving now, stepping through the game,
// replay, adjudication and rating.
TEST_F(CommandsTest, PlayMenu) {
  const std::vector<CommandCase> cases = {
      {"Start New Game clears the replay and the analyses",
       [] {
         // Every replay and analysis flag set at once, to show a new game clears each of them.
         animate = analyze_game = analyze_pgn = analyze_epd = 1;
         computer = 'b';
       },
       IDM_NEW_GAME, 0, Cat({{"new_game"}, Header("Human", "Velmor")}),
       [] {
         // The sum is 0 only if all four flags are cleared.
         EXPECT_EQ(animate + analyze_game + analyze_pgn + analyze_epd, 0);
       }},
      {"Velmor Plays White on its move", [] { side_to_move = 'w'; }, IDM_PLAYS_WHITE, 0,
       Cat({Header("Velmor", "Human"), PLAY}),
       [] {
         // Taking the side to move starts a search at once: PLAY follows the header, and oktomove
         // is set.
         EXPECT_EQ(computer, 'w');
         EXPECT_EQ(oktomove, 1);
       }},
      {"Velmor Plays Black with White to move: the analysis stops for the human",
       [] { side_to_move = 'w'; }, IDM_PLAYS_BLACK, 0, Header("Human", "Velmor"),
       [] { EXPECT_EQ(computer, 'b'); }},
      {"Human Plays Both analyses with show_search", [] { computer = 'w'; },
       IDM_HUMAN_PLAYS_BOTH, 0, Cat({{"abort_search"}, Header("Human", "Human"), ANALYSE}),
       [] { EXPECT_EQ(computer, 'p'); }},
      {"Human Plays Both ends an analysis (the shell's abort does)",
       [] {
         // With show_search off no analysis starts afterwards, so ANALYSE is missing from the
         // expected lines.
         analyze_pgn = 1;
         prefs.show_search = 0;
       },
       IDM_HUMAN_PLAYS_BOTH, 0, Cat({{"abort_search"}, Header("Human", "Human")}),
       [] { EXPECT_EQ(analyze_pgn, 0); }},
      {"Velmor Plays Both", Nothing, IDM_PLAYS_BOTH, 0,
       Cat({Header("Velmor", "Velmor"), {"set_options analysis_mode 0", "self_play"}}),
       [] {
         // 's' is the value for the engine playing both sides, started with self_play rather than
         // begin_search.
         EXPECT_EQ(computer, 's');
         EXPECT_EQ(oktomove, 1);
       }},
      {"Switch Sides: the engine takes the side to move",
       [] {
         // The engine plays Black with White to move; switching gives it White, the side to move,
         // so it searches at once.
         computer = 'b';
         side_to_move = 'w';
       },
       IDM_SWITCH_SIDES, 0, Cat({{"end_search"}, Header("Velmor", "Human"), PLAY}),
       [] {
         EXPECT_EQ(computer, 'w');
         EXPECT_EQ(oktomove, 1);
       }},
      {"Switch Sides while the human plays both: the header, and the analysis", Nothing,
       IDM_SWITCH_SIDES, 0, Cat({{"end_search"}, Header("Human", "Human"), ANALYSE}),
       [] { EXPECT_EQ(computer, 'p'); }},
      {"Start Thinking", [] { side_to_move = 'b'; }, IDM_START_THINKING, 0, PLAY,
       [] {
         // The engine takes whichever side is to move, here Black, and starts searching.
         EXPECT_EQ(computer, 'b');
         EXPECT_EQ(oktomove, 1);
       }},
      {"Start Thinking during an analysis only takes the side",
       [] {
         // With an EPD analysis running no line is sent; only computer changes.
         side_to_move = 'b';
         analyze_epd = 1;
       },
       IDM_START_THINKING, 0, {}, [] { EXPECT_EQ(computer, 'b'); }},
      {"Move Now", Nothing, IDM_MOVE_NOW, 0, {"end_search"}, Nothing},
      {"Rewind", [] { oktomove = 1; }, IDM_REWIND, 0, {"set_ply 0"},
       [] { EXPECT_EQ(oktomove, 0); }},
      {"Undo", [] { oktomove = 1; }, IDM_UNDO, 0, {"back"}, [] { EXPECT_EQ(oktomove, 0); }},
      {"Forward", [] { oktomove = 1; }, IDM_FORWARD, 0, {"forward"},
       [] { EXPECT_EQ(oktomove, 0); }},
      {"Fast Forward", [] { oktomove = 1; }, IDM_FAST_FORWARD, 0, {"set_ply 599"},
       [] { EXPECT_EQ(oktomove, 0); }},
      {"Animate starts a replay of the moves ahead",
       [] {
         // Three moves with ply 1, so two moves lie ahead and a replay can start.
         move_history = "e4 e5 Nf3 ";
         ply = 1;
         oktomove = 1;
       },
       IDM_ANIMATE, 0, {"abort_search", "animate 1000"},
       [] {
         // A running replay clears oktomove.
         EXPECT_EQ(animate, 1);
         EXPECT_EQ(oktomove, 0);
       }},
      {"Animate again stops it", [] { animate = 1; }, IDM_ANIMATE, 0,
       {"abort_search", "animate 0"}, [] { EXPECT_EQ(animate, 0); }},
      {"Animate at the last move has nothing to replay",
       [] {
         // ply 2 with two moves in the history: nothing lies ahead, so nothing is sent and animate
         // stays 0.
         move_history = "e4 e5 ";
         ply = 2;
       },
       IDM_ANIMATE, 0, {}, [] { EXPECT_EQ(animate, 0); }},
      {"Adjudicate Game", [] { computer = 'w'; }, IDM_ADJUDICATE, 0, {}, Nothing,
       {"dialog 124"}},
      {"Show Rating without rated games", Nothing, IDM_SHOW_RATING, 0, {}, Nothing,
       {"box Velmor|No games available for computing rating|1"}},
      {"Adjudicate Game while the engine plays both does nothing",
       [] { computer = 's'; }, IDM_ADJUDICATE, 0, {},
       [] { EXPECT_TRUE(view.calls.empty()); }},
  };
  RunCases(cases, [this] { Restart(); });
}

// During a replay the GUI must not start the engine's search even when the engine's side comes on
// move.
TEST_F(CommandsTest, AnimateWithTheEngineOnTheMoveSendsNoSearchAndEndsWithTheLastMove) {
  computer = 'b';
  oktomove = 1;
  side_to_move = 'w';
  // The shell's game and the GUI's copies are given the same history and ply, as if the shell had
  // already reported them.
  shell.game.history = "e4 e5 Nf3 Nc6 ";
  shell.game.ply = 1;
  move_history = shell.game.history;
  ply = 1;
  UI_Command(IDM_ANIMATE, 0);
  // The shell replays the stored moves: Black (the engine) is on the move
  // after the first, and the last one ends the replay.
  const char* positions[] = {
      "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6",
      "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -",
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
  };
  // Each Reply is the shell's report of the next replayed position, at plies 2, 3 and 4; at ply 4,
  // the last of four moves, the replay ends, so animate reads 1, 1, 0.
  for (int i = 0; i < 3; i++) {
    shell.game.ply = 2 + i;
    shell.game.epd = positions[i];
    Reply(std::string("position ") + positions[i]);
    EXPECT_EQ(animate, i < 2 ? 1 : 0) << i;
  }
  // Black, the engine's side, was on move at ply 3, yet no search was started.
  EXPECT_FALSE(WasSent("begin_search"));
  // Animate again starts nothing: the game is at its last move.
  size_t mark = shell.sent.size();
  // At the last move a second Animate has nothing ahead, so it sends nothing.
  UI_Command(IDM_ANIMATE, 0);
  EXPECT_EQ(SentFrom(mark), Lines());
  EXPECT_EQ(animate, 0);
}

// A scripted shell that keeps a game as a list of moves and a ply: "back",
// "get_prev_move" and a search's move are answered from it.
struct MiniGame {
  // moves holds the game's line; at is the ply, the number of moves played so far.
  std::vector<std::string> moves;
  int at = 0;
  void Announce() {
    shell.game.ply = at;
    // "none" answers get_prev_move at the start; otherwise the move that led to the current ply.
    shell.game.prev_move = at ? moves[static_cast<size_t>(at - 1)] : "none";
    // Only the side to move changes with the ply's parity; the board itself stays the same.
    shell.game.epd = at % 2 ? "8/8/8/8/8/8/8/K6k b - -" : "8/8/8/8/8/8/8/K6k w - -";
    // Both reports go out at once, as the shell's answers to whatever changed the ply.
    Reply("position " + shell.game.epd);
    Reply("ply " + std::to_string(at));
  }
  // The shell takes "back" from this game; the game must outlive the test.
  void AnswerBack() {
    // Handles "back" by stepping the ply down and reporting; every other line gets false.
    shell.handler = [this](const std::string& line) {
      if (line != "back") return false;
      at--;
      Announce();
      return true;
    };
  }
  void Play(const std::string& m) {
    // Cuts the line at the current ply before adding, so a move after a takeback replaces the
    // rest: at 1 with moves e2e4 e7e5, Play("c7c5") leaves e2e4 c7c5.
    moves.resize(static_cast<size_t>(at));
    moves.push_back(m);
    at++;
    Announce();
  }
};

// Each Play Next Best Move takes back the engine's last answer and adds it to the moves the engine
// must leave out at that ply.
TEST_F(CommandsTest, PlayNextBestMoveExcludesTheEnginesMovesAtOnePly) {
  MiniGame g;
  g.AnswerBack();
  computer = 'b';
  prefs.show_search = 0;
  g.Play("e2e4");
  // The engine's first answer at ply 1, which the first Play Next Best Move takes back.
  g.Play("e7e5");  // the engine's answer
  // Each round takes back the last answer and plays the next one in its place, so the game stays
  // two moves long while e7e5 and c7c5 are excluded.
  for (const char* next : {"c7c5", "e7e6"}) {
    UI_Command(IDM_PLAY_NEXT_BEST, 0);
    g.Play(next);  // the engine's next best answer
  }
  size_t mark = shell.sent.size();
  UI_Command(IDM_PLAY_NEXT_BEST, 0);
  Lines sent = SentFrom(mark);
  // The engine must not search before it knows what to leave out.
  ASSERT_GE(sent.size(), 4u);
  // The move to exclude is asked for before the takeback, so the exclusion list is complete before
  // any search.
  EXPECT_EQ(sent[0], "get_prev_move");
  EXPECT_EQ(sent[1], "back");
  // The engine's clock, held once its move was taken back, runs when it is
  // asked to move again.
  EXPECT_EQ(Lines(sent.end() - 4, sent.end()),
            Lines({"ignore_moves e7e5 c7c5 e7e6 ", "pause_clock 0", "set_options analysis_mode 0", "begin_search"}));
  // Only one search for the whole command.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "begin_search"), 1);
  // After the takeback the game is at ply 1, the ply the list belongs to.
  EXPECT_EQ(ignore.ply, 1);
  EXPECT_EQ(oktomove, 1);

  // After a move of the game the list starts over.
  g.Play("d7d5");
  g.Play("g1f3");
  g.Play("b8c6");
  mark = shell.sent.size();
  UI_Command(IDM_PLAY_NEXT_BEST, 0);
  EXPECT_TRUE(WasSent("ignore_moves b8c6 "));
  EXPECT_EQ(ignore.ply, 3);
}

// The ep suffix of an en passant capture is dropped: e5d6ep is excluded as e5d6.
TEST_F(CommandsTest, PlayNextBestMoveExcludesAnEnPassantCaptureByItsSquares) {
  MiniGame g;
  g.AnswerBack();
  computer = 'w';
  prefs.show_search = 0;
  g.Play("e5d6ep");
  UI_Command(IDM_PLAY_NEXT_BEST, 0);
  EXPECT_TRUE(WasSent("ignore_moves e5d6 "));
}

// With no move to take back the command stops after asking for the previous move: no back and no
// search.
TEST_F(CommandsTest, PlayNextBestMoveAtTheStartDoesNothing) {
  computer = 'w';
  UI_Command(IDM_PLAY_NEXT_BEST, 0);
  EXPECT_EQ(shell.sent, Lines({"get_prev_move"}));
}

TEST_F(CommandsTest, PlayNextBestMoveRefusesMoreThanAFullList) {
  MiniGame g;
  g.AnswerBack();
  computer = 'b';
  prefs.show_search = 0;
  g.Play("e2e4");
  // Twenty moves, each the engine's answer, then excluded.
  for (int i = 0; i < IGNORE_MOVES_COUNT_MAX; i++) {
    g.Play(std::string("a7a") + char('1' + i % 8));
    UI_Command(IDM_PLAY_NEXT_BEST, 0);
  }
  // Twenty moves of four characters and a space make 100 characters.
  EXPECT_EQ(ignore.moves.size(), 100u);
  // A new answer at the full list's ply.
  g.Play("h7h6");
  size_t mark = shell.sent.size();
  UI_Command(IDM_PLAY_NEXT_BEST, 0);
  // Refused before the move is taken back, and said.
  EXPECT_EQ(SentFrom(mark), Lines({"get_prev_move"}));
  EXPECT_EQ(view.calls.back(), "box Velmor|No more moves can be excluded in this position.|1");
  // The game is still two moves long: the answer was not taken back.
  EXPECT_EQ(g.at, 2);
}

// With the human on both sides the first move of the variation in pvstr is excluded, and the
// analysis restarts with the list.
TEST_F(CommandsTest, PlayNextBestMoveForTheHumanExcludesTheVariationsFirstMove) {
  pvstr = "e2e4 e7e5";
  ply = 4;
  UI_Command(IDM_PLAY_NEXT_BEST, 0);
  pvstr = "d2d4 d7d5";
  // A second variation adds its first move to the same list.
  UI_Command(IDM_PLAY_NEXT_BEST, 0);
  EXPECT_EQ(shell.sent, Cat({{"ignore_moves e2e4 "}, ANALYSE, {"ignore_moves e2e4 d2d4 "}, ANALYSE}));
  shell.sent.clear();
  // With no variation shown there is nothing to exclude, and nothing is sent.
  pvstr.clear();
  UI_Command(IDM_PLAY_NEXT_BEST, 0);
  EXPECT_TRUE(shell.sent.empty());
}

// Analysis menu cases: hints, the analysis display, recording the variation, variations in the
// game, search logging, and the three batch analyses.
TEST_F(CommandsTest, AnalysisMenu) {
  const std::vector<CommandCase> cases = {
      {"Get Hint", Nothing, IDM_GET_HINT, 0, {"get_hint"}, Nothing},
      {"Show Analysis off while the human plays both", Nothing, IDM_SHOW_ANALYSIS, 0,
       {"abort_search", "set_options analysis_mode 0"},
       [] { EXPECT_EQ(prefs.show_search, 0); }},
      {"Show Analysis off while the engine plays",
       [] { computer = 'w'; }, IDM_SHOW_ANALYSIS, 0, {"set_options analysis_mode 0"}, Nothing},
      {"Show Analysis on", [] { prefs.show_search = 0; }, IDM_SHOW_ANALYSIS, 0, ANALYSE,
       [] { EXPECT_EQ(prefs.show_search, 1); }},
      {"Show Analysis on while the engine plays",
       [] {
         // The engine is playing, so turning the display on sends nothing: no analysis search
         // starts.
         prefs.show_search = 0;
         computer = 'b';
       },
       IDM_SHOW_ANALYSIS, 0, {}, [] { EXPECT_EQ(prefs.show_search, 1); }},
      {"Show Analysis during a game analysis only changes the display",
       [] { analyze_game = 1; }, IDM_SHOW_ANALYSIS, 0, {},
       [] {
         // The display turns off while the game analysis keeps running and nothing is sent.
         EXPECT_EQ(prefs.show_search, 0);
         EXPECT_EQ(analyze_game, 1);
       }},
      {"Record Principal Variation", [] { view.annotation = "old"; }, IDM_RECORD_PV, 0,
       {"set_comment old "}, Nothing},
      {"Start Variation", Nothing, IDM_START_VARIATION, 0, {"start_variation"},
       [] { EXPECT_EQ(variation, 1); }},
      {"End Variation", [] { variation = 1; }, IDM_END_VARIATION, 0, {"end_variation"},
       [] { EXPECT_EQ(variation, 0); }},
      {"Log Search Information", Nothing, IDM_LOG_SEARCH, 0, {},
       [] { EXPECT_EQ(prefs.log_search, 1); }},
      {"Analyze Game on", [] { prefs.analysis_variations = 3; }, IDM_ANALYZE_GAME, 0,
       {"set_options analysis_moves 3", "analyze_game"},
       [] { EXPECT_EQ(analyze_game, 1); }},
      // The player stops a running analysis; the searches after it write no
      // analysis log.
      {"Analyze Game off",
       [] {
         // The first press starts the analysis; clearing sent leaves only the second press's lines
         // to compare.
         UI_Command(IDM_ANALYZE_GAME, 0);
         shell.sent.clear();
       },
       IDM_ANALYZE_GAME, 0, {"log_analysis 0", "abort_search"},
       [] { EXPECT_EQ(analyze_game, 0); }},
      {"Analyze PGN File", Choose("my games.pgn"), IDM_ANALYZE_PGN, 0,
       {"log_analysis 1", "analyze_pgn \"my games.pgn\""},
       [] {
         EXPECT_EQ(analyze_pgn, 1);
         EXPECT_EQ(pgnfile, "my games.pgn");
       },
       {"file Analyze Games"}},
      {"Analyze PGN File cancelled leaves no flag", Nothing, IDM_ANALYZE_PGN, 0, {},
       [] {
         EXPECT_EQ(analyze_pgn, 0);
         MenuCheck(IDM_ANALYZE_PGN, false);
       }},
      {"Analyze PGN File off",
       [] {
         // Starts a PGN analysis the same way before the press under test turns it off.
         view.file_answers.push_back({true, "my games.pgn"});
         UI_Command(IDM_ANALYZE_PGN, 0);
         shell.sent.clear();
       },
       IDM_ANALYZE_PGN, 0, {"log_analysis 0", "abort_search"},
       [] { EXPECT_EQ(analyze_pgn, 0); }},
      {"Analyze EPD File", Choose("suite.epd"), IDM_ANALYZE_EPD, 0,
       {"analyze_epd \"suite.epd\" 2"},
       [] {
         EXPECT_EQ(analyze_epd, 1);
         EXPECT_EQ(epdfile, "suite.epd");
       },
       {"file Score Positions"}},
      {"Analyze EPD File from the program: no dialog", [] { szFileName = "cmd.epd"; },
       IDM_ANALYZE_EPD, CMD_FROM_PROGRAM, {"analyze_epd \"cmd.epd\" 2"},
       [] {
         // The EPD analysis starts from szFileName with no chooser.
         EXPECT_EQ(analyze_epd, 1);
         for (const std::string& v : view.calls) EXPECT_NE(v.rfind("file ", 0), 0u) << v;
       }},
      {"Analyze EPD File off", [] { analyze_epd = 1; }, IDM_ANALYZE_EPD, 0, {"abort_search"},
       [] { EXPECT_EQ(analyze_epd, 0); }},
      {"a second analysis takes the place of the first",
       [] {
         // Only analyze_epd is expected: the game analysis flag is cleared by starting the new
         // job, with no abort_search sent.
         analyze_game = 1;
         Choose("s.epd")();
       },
       IDM_ANALYZE_EPD, 0, {"analyze_epd \"s.epd\" 2"},
       [] {
         EXPECT_EQ(analyze_game, 0);
         EXPECT_EQ(analyze_epd, 1);
       }},
  };
  RunCases(cases, [this] { Restart(); });
}

// While an analysis of the game or of a file runs, the status bar's job part
// says which one runs and into which file; when it ends, by itself or by
// the player, the part and the search log name the file that holds its
// work.
TEST_F(CommandsTest, AnAnalysisSaysWhatRunsAndWhereItsWorkWent) {
  // The folder's name without its trailing separator, as the status text shows it.
  const std::string here = folder.substr(0, folder.size() - 1);
  const std::string pgn = "analysis.pgn (in " + here + ")", epd = "analysis.epd (in " + here + ")";
  struct Case {
    const char* name;
    std::function<void()> start;
    std::string running;
    std::function<void()> end;
    std::string ended;
  };
  // Returns a closure that sends the shell's end-of-job report for the job word given: game, pgn
  // or epd.
  auto batch_end = [](const char* job) { return [job] { Reply(std::string("batch_end ") + job); }; };
  const std::vector<Case> cases = {
      {"Analyze Game", [] { UI_Command(IDM_ANALYZE_GAME, 0); }, "Analysing the game into " + pgn,
       batch_end("game"), "Done: see " + pgn + " for the game analysis"},
      {"Analyze PGN File",
       [] {
         // The status text names the file by its base name only: club.pgn, not games/club.pgn.
         view.file_answers.push_back({true, "games/club.pgn"});
         UI_Command(IDM_ANALYZE_PGN, 0);
       },
       "Analysing the games of club.pgn into " + pgn, batch_end("pgn"), "Done: see " + pgn + " for the analysis of club.pgn"},
      {"Analyze EPD File",
       [] {
         view.file_answers.push_back({true, "suite.epd"});
         UI_Command(IDM_ANALYZE_EPD, 0);
       },
       "Scoring suite.epd into " + epd, batch_end("epd"),
       "Done: see " + epd + " for the scoring of suite.epd"},
      {"Analyze Game stopped by the player, the shell's word for it after",
       [] { UI_Command(IDM_ANALYZE_GAME, 0); }, "Analysing the game into " + pgn,
       [] {
         UI_Command(IDM_ANALYZE_GAME, 0);
         Reply("batch_end game");
       },
       "Stopped: see " + pgn + " for the game analysis"},
      {"Start New Game stops it", [] { UI_Command(IDM_ANALYZE_GAME, 0); }, "Analysing the game into " + pgn,
       [] { UI_Command(IDM_NEW_GAME, 0); }, "Stopped: see " + pgn + " for the game analysis"},
      {"an error on the way is told with the file",
       [] {
         view.file_answers.push_back({true, "suite.epd"});
         UI_Command(IDM_ANALYZE_EPD, 0);
       },
       "Scoring suite.epd into " + epd,
       [] {
         // Two error lines arrive before the end; only the first appears in the expected status
         // text.
         Reply("error analyze_epd: cannot write analysis.epd: Permission denied");
         Reply("error analyze_epd: line 9 skipped: blank");
         Reply("batch_end epd");
       },
       "Done: see " + epd + " for the scoring of suite.epd" + "; analyze_epd: cannot write analysis.epd: Permission denied"},
  };
  // Each case restarts and turns search logging on, so the log file receives the ended text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    prefs.log_search = 1;
    c.start();
    EXPECT_EQ(view.status[STATUS_JOB], c.running);
    // The game may not be changed while a batch analysis runs.
    EXPECT_FALSE(UI_MayChangeGame());
    c.end();
    EXPECT_EQ(view.status[STATUS_JOB], c.ended);
    EXPECT_TRUE(UI_MayChangeGame());
    // The log must hold the ended text as a whole line.
    EXPECT_NE(ReadFile("log").find(c.ended + "\n"), std::string::npos) << ReadFile("log");
    // The analysis log (analysis.pgn) is written no more once its analysis
    // has ended: the searches of the game that follows add nothing to it.
    if (c.running.find("analysis.pgn") != std::string::npos) {
      EXPECT_EQ(LastLogAnalysis(), "log_analysis 0");
    }
  }
}

// The shell tells the end of a job that a command ended too, even when that
// command starts the next job: each end clears only its own job.
TEST_F(CommandsTest, TheEndOfAStoppedAnalysisLeavesTheNextOneRunning) {
  // The folder's name without its trailing separator, as the status text shows it.
  const std::string here = folder.substr(0, folder.size() - 1);
  UI_Command(IDM_ANALYZE_GAME, 0);
  shell.handler = [](const std::string& line) {
    // Answers the start of either file analysis with the end of the game analysis, as if the shell
    // ended the old job on taking the new one.
    if (line.rfind("analyze_pgn ", 0) == 0 || line.rfind("analyze_epd ", 0) == 0) Reply("batch_end game");
    return false;
  };
  view.file_answers.push_back({true, "club.pgn"});
  UI_Command(IDM_ANALYZE_PGN, 0);
  // The late end of the game analysis cleared only analyze_game; the PGN analysis keeps running.
  EXPECT_EQ(analyze_game, 0);
  EXPECT_EQ(analyze_pgn, 1);
  EXPECT_FALSE(UI_MayChangeGame());
  EXPECT_EQ(view.status[STATUS_JOB], "Analysing the games of club.pgn into analysis.pgn (in " + here + ")");
  // The game analysis' end leaves the analysis log on for the new one.
  EXPECT_EQ(LastLogAnalysis(), "log_analysis 1");
  // The end of a multi-move analysis is no end of these.
  Reply("batch_end moves");
  EXPECT_EQ(analyze_pgn, 1);
  // Only the PGN analysis's own end report clears it.
  Reply("batch_end pgn");
  EXPECT_EQ(analyze_pgn, 0);
  EXPECT_EQ(view.status[STATUS_JOB], "Done: see analysis.pgn (in " + here + ") for the analysis of club.pgn");
}

// An analysis that does not start (its file cannot be opened, or holds no
// game) is refused by the shell with its error line alone: a box, the status
// bar names no job, the analysis log turned on for it is off again, and the
// analysis the player ended for it ends in the shell too, as the GUI shows.
TEST_F(CommandsTest, AnAnalysisThatDoesNotStartNamesNoJob) {
  // Each case refuses one file analysis, with or without a game analysis running first.
  struct Case {
    const char* name;
    int command;
    const char* error;
    bool ran_before;  // Analyze Game ran when the player chose the file
  };
  const Case cases[] = {
      {"PGN", IDM_ANALYZE_PGN, "analyze_pgn: no game 1 in empty.pgn", false},
      {"PGN after a game analysis", IDM_ANALYZE_PGN, "analyze_pgn: no game 1 in empty.pgn", true},
      {"EPD", IDM_ANALYZE_EPD, "analyze_epd: cannot open gone.epd: No such file or directory", false},
      {"EPD after a game analysis", IDM_ANALYZE_EPD, "analyze_epd: cannot open gone.epd: No such file or directory",
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Restart();
    if (k.ran_before) {
      UI_Command(IDM_ANALYZE_GAME, 0);
      ASSERT_EQ(analyze_game, 1);
    }
    const std::string error = k.error;
    // Answers the analysis command with only an error line and no end report; returns true since
    // it has answered it.
    shell.handler = [error](const std::string& line) {
      if (line.rfind("analyze_pgn ", 0) != 0 && line.rfind("analyze_epd ", 0) != 0) return false;
      Reply("error " + error);
      return true;
    };
    const size_t from = shell.sent.size();
    view.calls.clear();
    // The name the chooser returns, matching the file the error line names.
    view.file_answers.push_back({true, k.command == IDM_ANALYZE_PGN ? "empty.pgn" : "gone.epd"});
    UI_Command(k.command, 0);
    UI_RunDeferred();
    // No analysis flag is left set, including the game analysis that ran before.
    EXPECT_EQ(analyze_game + analyze_pgn + analyze_epd, 0);
    // The job part may still hold other text, but not the start of a running job's status.
    EXPECT_EQ(view.status[STATUS_JOB].rfind("Analysing", 0) == 0 || view.status[STATUS_JOB].rfind("Scoring", 0) == 0,
              false)
        << view.status[STATUS_JOB];
    EXPECT_NE(std::find(view.calls.begin(), view.calls.end(), "box Velmor|" + error + "|1"), view.calls.end());
    // The PGN analysis turns the log on before it starts, and a running game analysis had it on,
    // so in these cases it must end off; a plain EPD analysis sends no log_analysis line.
    if (k.command == IDM_ANALYZE_PGN || k.ran_before) {
      EXPECT_EQ(LastLogAnalysis(), "log_analysis 0");
    }
    const std::vector<std::string> sent = SentFrom(from);
    // Exactly one abort_search when a game analysis was running, none otherwise.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "abort_search"), k.ran_before ? 1 : 0)
        << ::testing::PrintToString(sent);
  }
}

// Settings menu cases: dialogs, the opening book and its style and variety, the player's name and
// sound.
TEST_F(CommandsTest, SettingsMenu) {
  const std::vector<CommandCase> cases = {
      {"Set Time Control", Nothing, IDM_TIME_CONTROL, 0, {}, Nothing, {"dialog 104"}},
      {"Adjust Clocks", Nothing, IDM_ADJUST_CLOCKS, 0, {"get_clock"}, Nothing, {"dialog 141"}},
      {"Select Opening Book", Choose("other.vbk"), IDM_SELECT_BOOK, 0,
       {"load_book \"other.vbk\"", "get_book_moves"},
       [] { EXPECT_EQ(book_file.substr(book_file.size() - 10), "velmor.vbk"); },
       {"file Load Opening Book"}},
      {"Select Opening Book cancelled", Nothing, IDM_SELECT_BOOK, 0, {}, Nothing},
      // The engine keeps the book's name in 120 bytes.
      {"Select Opening Book: the longest name", Choose(std::string(119, 'b')), IDM_SELECT_BOOK, 0,
       {"load_book \"" + std::string(119, 'b') + "\"", "get_book_moves"}, Nothing},
      {"Select Opening Book: a name too long for the engine", Choose(std::string(120, 'b')), IDM_SELECT_BOOK, 0, {},
       [] {
         // A 120-character name is refused before anything is sent, and the box states the limit.
         EXPECT_EQ(view.calls.back(),
                   "box Velmor|This file name is too long (at most 119 characters):\n" + std::string(120, 'b') + "|1");
       }},
      {"Standard", [] { prefs.book_style = 4; }, IDM_BOOK_STANDARD, 0,
       {"set_options book_style standard", "get_book_moves"},
       [] { EXPECT_EQ(prefs.book_style, 0); }},
      {"Classical", Nothing, IDM_BOOK_CLASSICAL, 0,
       {"set_options book_style classical", "get_book_moves"},
       [] { EXPECT_EQ(prefs.book_style, 1); }},
      {"Modern", Nothing, IDM_BOOK_MODERN, 0, {"set_options book_style modern", "get_book_moves"},
       [] { EXPECT_EQ(prefs.book_style, 2); }},
      {"Gambit", Nothing, IDM_BOOK_GAMBIT, 0, {"set_options book_style gambit", "get_book_moves"},
       [] { EXPECT_EQ(prefs.book_style, 4); }},
      {"Unorthodox", Nothing, IDM_BOOK_UNORTHODOX, 0,
       {"set_options book_style unorthodox", "get_book_moves"},
       [] { EXPECT_EQ(prefs.book_style, 8); }},
      {"None", Nothing, IDM_VARIETY_NONE, 0, {}, [] { EXPECT_EQ(prefs.book_variety, 0); }},
      {"Low", Nothing, IDM_VARIETY_LOW, 0, {}, [] { EXPECT_EQ(prefs.book_variety, 1); }},
      {"Medium", [] { prefs.book_variety = 0; }, IDM_VARIETY_MEDIUM, 0, {},
       [] { EXPECT_EQ(prefs.book_variety, 2); }},
      {"High", Nothing, IDM_VARIETY_HIGH, 0, {}, [] { EXPECT_EQ(prefs.book_variety, 3); }},
      {"Maximum", Nothing, IDM_VARIETY_MAXIMUM, 0, {}, [] { EXPECT_EQ(prefs.book_variety, 4); }},
      {"Set Engine Parameters", Nothing, IDM_ENGINE_PARAMETERS, 0, {}, Nothing, {"dialog 120"}},
      // OK takes the name into the tags; closing the dialog leaves it.
      {"Set Player Name", [] { view.dialog_answers.push_back(1); }, IDM_PLAYER_NAME, 0, Header("Human", "Human"),
       Nothing, {"dialog 125"}},
      {"Set Player Name closed", Nothing, IDM_PLAYER_NAME, 0, {}, Nothing, {"dialog 125"}},
      {"Sound", Nothing, IDM_SOUND, 0, {}, [] { EXPECT_EQ(prefs.sound, 1); }},
  };
  // The same reset runs before every settings case.
  RunCases(cases, [this] { Restart(); });
}

// View and Help menu cases: board size and rotation, the two tool windows with their places, help
// contents and About.
TEST_F(CommandsTest, ViewAndHelpMenus) {
  const std::vector<CommandCase> cases = {
      {"Board Size Medium", Nothing, IDM_BOARD_MEDIUM, 0, {"get_prev_move"},
       [] { EXPECT_EQ(prefs.piece_style, 1); }},
      {"Board Size Large", Nothing, IDM_BOARD_LARGE, 0, {"get_prev_move"},
       [] { EXPECT_EQ(prefs.piece_style, 2); }},
      {"Board Size Small", [] { prefs.piece_style = 2; }, IDM_BOARD_SMALL, 0, {"get_prev_move"},
       [] { EXPECT_EQ(prefs.piece_style, 0); }},
      {"Rotated Board", Nothing, IDM_ROTATE_BOARD, 0, {"get_prev_move"},
       [] { EXPECT_EQ(prefs.boardrotation, 1); }, {"board"}},
      {"Opening Moves Window from the menu toggles it: at its own place",
       [] {
         // The book window has a place of its own, so it opens there: tool 1 is the book window,
         // then shown, x and y.
         prefs.BookWindowX = 11;
         prefs.BookWindowY = 22;
         prefs.book_placed = 1;
         view.rects[WIN_MAIN] = {0, 0, 640, 530};
       },
       IDM_BOOK_WINDOW, 0, {}, [] { EXPECT_EQ(prefs.show_book, 1); }, {"tool 1 1 11 22"}},
      // Without a place of their own the tool windows open beside the main
      // window (client area 640 x 530 at 30, 40): the book window level with
      // its top, the evaluation window below the book window (220 high) and
      // a title bar; the place is theirs from then on.
      {"Opening Moves Window without a place: beside the main window",
       [] {
         // The right edge of the client area is 30 + 640 = 670, and the window opens at x 680,
         // with its top at the main window's y, 40.
         view.rects[WIN_MAIN] = {30, 40, 640, 530};
         BookWndHeight = 220;
       },
       IDM_BOOK_WINDOW, 0, {},
       [] {
         EXPECT_EQ(prefs.book_placed, 1);
         EXPECT_EQ(prefs.eval_placed, 0);
       },
       {"tool 1 1 680 40"}},
      {"Evaluation Window without a place: below the book window's place",
       [] {
         view.rects[WIN_MAIN] = {30, 40, 640, 530};
         BookWndHeight = 220;
       },
       IDM_EVAL_WINDOW, 0, {"set_options eval_info 1"},
       [] {
         // Only the evaluation window takes a place; the book window's stays unset.
         EXPECT_EQ(prefs.eval_placed, 1);
         EXPECT_EQ(prefs.book_placed, 0);
         // The same x as the book window's place, 680, and y 40 + 220 + 54 = 314.
         EXPECT_EQ(prefs.EvalWindowX, 680);
         EXPECT_EQ(prefs.EvalWindowY, 40 + 220 + 54);
       },
       {"tool 2 1 680 314"}},
      {"a tool window hidden keeps its place",
       [] {
         // Hiding sends eval_info 0 and leaves eval_placed unset.
         view.rects[WIN_MAIN] = {30, 40, 640, 530};
         prefs.show_eval = 1;
       },
       IDM_EVAL_WINDOW, 0, {"set_options eval_info 0"}, [] { EXPECT_EQ(prefs.eval_placed, 0); },
       {"tool 2 0 120 120"}},
      {"Opening Moves Window from the program follows the setting",
       [] { prefs.show_book = 0; }, IDM_BOOK_WINDOW, CMD_FROM_PROGRAM, {},
       [] { EXPECT_EQ(prefs.show_book, 0); }, {"tool 1 0 100 100"}},
      {"Evaluation Window from the menu", Nothing, IDM_EVAL_WINDOW, 0,
       {"set_options eval_info 1"}, [] { EXPECT_EQ(prefs.show_eval, 1); },
       {"tool 2 1 120 120"}},
      {"Evaluation Window from the program", [] { prefs.show_eval = 1; }, IDM_EVAL_WINDOW,
       CMD_FROM_PROGRAM, {"set_options eval_info 1"}, [] { EXPECT_EQ(prefs.show_eval, 1); },
       {"tool 2 1 120 120"}},
      {"Evaluation Window off", [] { prefs.show_eval = 1; }, IDM_EVAL_WINDOW, 0,
       {"set_options eval_info 0"}, [] { EXPECT_EQ(prefs.show_eval, 0); },
       {"tool 2 0 120 120"}},
      {"Contents", Nothing, IDM_HELP_CONTENTS, 0, {}, Nothing, {}},
      {"About", Nothing, IDM_ABOUT, 0, {}, Nothing, {"dialog 101"}},
  };
  // Each case restarts, so afterwards view.calls holds only the last case's calls, the About
  // dialog.
  RunCases(cases, [this] { Restart(); });
  EXPECT_EQ(view.calls, std::vector<std::string>({"dialog 101"}));
  Restart();
  // Contents was checked with no calls in the table; here the one help call is compared in full.
  UI_Command(IDM_HELP_CONTENTS, 0);
  EXPECT_EQ(view.calls, std::vector<std::string>({"help " + folder + "velmor.html"}));
}

// The evaluation window closed by its own OK or close box takes its
// menu item and the shell's lines with it: one pick of the item opens it
// again. Closed again while its setting is off, it only hides.
TEST_F(CommandsTest, EvaluationWindowClosedByItselfIsOffInTheMenuAndTheShell) {
  // Opened from the menu first so that closing it has a check mark to remove.
  Restart();
  UI_Command(IDM_EVAL_WINDOW, 0);
  MenuCheck(IDM_EVAL_WINDOW, true);
  shell.sent.clear();
  view.calls.clear();
  // Closing the window itself turns the setting off, tells the shell and unchecks the item.
  UI_EvalWindowClosed();
  EXPECT_EQ(prefs.show_eval, 0);
  EXPECT_EQ(shell.sent, Lines{"set_options eval_info 0"});
  EXPECT_EQ(view.calls, Lines{"tool 2 0 120 120"});
  MenuCheck(IDM_EVAL_WINDOW, false);

  shell.sent.clear();
  view.calls.clear();
  // One menu pick opens it again, since the setting is now off.
  UI_MenuCommand(IDM_EVAL_WINDOW);
  EXPECT_EQ(prefs.show_eval, 1);
  EXPECT_EQ(shell.sent, Lines{"set_options eval_info 1"});
  EXPECT_EQ(view.calls, Lines{"tool 2 1 120 120"});
  MenuCheck(IDM_EVAL_WINDOW, true);

  // The first close turns the setting off; the second, with it already off, only hides the window.
  UI_EvalWindowClosed();
  shell.sent.clear();
  view.calls.clear();
  UI_EvalWindowClosed();
  EXPECT_EQ(prefs.show_eval, 0);
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_EQ(view.calls, Lines{"tool 2 0 120 120"});
}

// The player's commands that wait for the next yield are not lost to a
// deferred-call queue that is full: they run at once, as a menu item's do.
TEST_F(CommandsTest, ThePlayersCommandsAreNotLostToAFullQueue) {
  // Each case names one way the player gives a command and the one line it must send at once.
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string sent;
  };
  const Case cases[] = {
      {"File/Exit", [] { UI_MenuCommand(IDM_EXIT); }, "exit"},
      {"the [ key", [] { UI_KeyChar('['); }, "back"},
      {"a game pane button", [] { UI_GameButton(IDC_GAME_REWIND); }, "set_ply 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // Fills the deferred-call queue so that a command relying on it would be lost.
    FillDeferredQueue();
    c.act();
    // No UI_RunDeferred runs here, so the line must have gone out during the command itself.
    EXPECT_EQ(shell.sent, std::vector<std::string>{c.sent});
    // Empties the full queue so it does not carry into the next case.
    UI_ClearDeferred();
  }
}

}  // namespace
