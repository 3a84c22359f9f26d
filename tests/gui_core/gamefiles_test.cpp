// Load Game, Save Game, Load Position, UI_LoadPosition and Save Position
// through the scripted shell; the EPD record reader. (The PGN scanner is
// checked against the game library in pgnscan_test.cpp.)
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include <functional>
#include <string>
#include <vector>

#include "engine/chesslib.h"
#include "gui/core/gamefiles.h"
#include "gui/core/guistate.h"
#include "guitest.h"
#include "tests/fifo.h"

using namespace guitest;

namespace {

class GameFilesTest : public GuiCoreTest {};

const char THREE_GAMES[] =
    "[Event \"First\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n[Date \"2024.01.01\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 1-0\n\n"
    "[Event \"Second\"]\n[White \"Cid\"]\n[Black \"Dee\"]\n\n1. d4 d5 1/2-1/2\n\n"
    "[Event \"\"]\n[White \"Eve\"]\n[Black \"Fay\"]\n[Date \"2024.03.03\"]\n\n1. c4 Nf6 0-1\n";

TEST_F(GameFilesTest, LoadGameListsChoosesAndLoads) {
  pgnfile = folder + "three games.pgn";
  WriteFile(pgnfile, THREE_GAMES);
  computer = 'w';
  int loading_seen = -1;
  shell.handler = [&loading_seen](const std::string& line) {
    if (line.rfind("load_game", 0) == 0) loading_seen = loading_game;
    return false;
  };
  view.dialog_script = [](GuiDialog* d) {
    auto* g = static_cast<LoadGameDlg*>(d);
    EXPECT_EQ(g->entries, (std::vector<std::string>{"Ann-Bob,  First, 2024.01.01",
                                                    "Cid-Dee,  Second, ?", "Eve-Fay,  ?, 2024.03.03"}));
    EXPECT_EQ(g->selected, 0);
    g->search = "d4";
    UI_DialogAct(d, IDC_SEARCH);
    EXPECT_EQ(g->selected, 1);
    g->search = "no such text";
    UI_DialogAct(d, IDC_SEARCH);
    EXPECT_EQ(g->selected, 1);
    g->search = "";
    UI_DialogAct(d, IDC_SEARCH);  // the next game
    EXPECT_EQ(g->selected, 2);
    g->search = "e4";
    UI_DialogAct(d, IDC_SEARCH);  // only before the selected one
    EXPECT_EQ(g->selected, 2);
    g->selected = 1;
    UI_DialogAct(d, IDOK);
  };
  UI_LoadGameDialog();
  // The human now plays both sides: the analysis for him starts (show_search
  // is on).
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"load_game \"" + pgnfile + "\" 2", "set_ply 0",
                                                  "set_options analysis_mode 2",
                                                  "set_options analysis_time 999999", "begin_search"}));
  EXPECT_EQ(loading_seen, 1);
  EXPECT_EQ(loading_game, 0);
  EXPECT_EQ(computer, 'p');
  EXPECT_EQ(pgn_cnt, 2);
  EXPECT_EQ(pgn_max, 3);
}

TEST_F(GameFilesTest, LoadGameWithoutGamesOrFile) {
  // A file without tags lists nothing: it is loaded at once, as game 0.
  pgnfile = folder + "moves.pgn";
  WriteFile(pgnfile, "1. e4 e5 2. Nf3 *\n");
  prefs.show_search = 0;
  UI_LoadGameDialog();
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"load_game \"" + pgnfile + "\" 0", "set_ply 0"}));
  // No list: only the search pane of the game before is emptied.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"pane |"}));
  view.calls.clear();
  EXPECT_EQ(pgn_max, 0);

  shell.sent.clear();
  pgnfile = folder + "missing.pgn";
  UI_LoadGameDialog();
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_EQ(view.calls, (std::vector<std::string>{"box |Can't open " + pgnfile + "!|1"}));
}

// Only a regular file is listed: a device, a FIFO or a folder gets the
// message with the reason, and nothing is loaded (a FIFO without a writer
// would hold the GUI for ever, /dev/zero would fill the memory; /dev/null
// stands for the devices, so that a fault here fills no memory).
TEST_F(GameFilesTest, LoadGameAndPositionRefuseWhatIsNoRegularFile) {
  TestFifo fifo(folder + "fifo.pgn");
  ASSERT_TRUE(fifo.made());
  const struct {
    std::string file, reason;
  } cases[] = {{"/dev/null", "Not a regular file."},
               {fifo.path(), "Not a regular file."},
               {folder, "It is a folder."}};
  for (const auto& c : cases) {
    view.calls.clear();
    pgnfile = c.file;
    UI_LoadGameDialog();
    EXPECT_TRUE(shell.sent.empty()) << c.file;
    EXPECT_EQ(view.calls, (std::vector<std::string>{"box |Can't open " + c.file + "!\n" + c.reason + "|1"}));
    view.calls.clear();
    epdfile = c.file;
    UI_LoadPositionDialog();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"box |Can't open " + c.file + "!\n" + c.reason + "|1"}));
  }
}

// A line too long to be text is no part of any game or record: the lists
// go on without it and say so once.
TEST_F(GameFilesTest, LinesTooLongToBeTextAreSkippedWithAMessage) {
  const std::string too_long(CL_LINE_MAX + 1, 'x');
  const std::string skipped = " longer than " + std::to_string(CL_LINE_MAX) + " characters skipped.|1";
  pgnfile = folder + "long.pgn";
  WriteFile(pgnfile, "[Event \"A\"]\n\n{" + too_long + "\n1. e4 *\n\n[Event \"B\"]\n\n1. d4 *\n");
  std::vector<std::string> entries;
  view.dialog_script = [&entries](GuiDialog* d) {
    entries = static_cast<LoadGameDlg*>(d)->entries;
    UI_DialogAct(d, IDCANCEL);
  };
  UI_LoadGameDialog();
  EXPECT_EQ(entries, (std::vector<std::string>{"?-?,  A, ?", "?-?,  B, ?"}));
  EXPECT_EQ(view.calls.front(), "box Velmor|" + pgnfile + ": 1 line" + skipped);

  view.calls.clear();
  epdfile = folder + "long.epd";
  WriteFile(epdfile, "8/8/8/8/8/8/8/K6k w - - id \"" + too_long + "\";\r\n" + too_long + "\r\n"
                     "8/8/8/8/8/8/8/K6k b - - id \"kings\";\n");
  view.dialog_script = [&entries](GuiDialog* d) {
    entries = static_cast<LoadPositionDlg*>(d)->entries;
    UI_DialogAct(d, IDCANCEL);
  };
  UI_LoadPositionDialog();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], "id \"kings\";");
  EXPECT_EQ(view.calls.front(), "box Velmor|" + epdfile + ": 2 lines" + skipped);
}

TEST_F(GameFilesTest, LoadGameCancel) {
  pgnfile = folder + "g.pgn";
  WriteFile(pgnfile, THREE_GAMES);
  computer = 'w';
  UI_LoadGameDialog();
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_EQ(computer, 'w');
}

// Runs the Save Game dialog with a script; returns the lines sent.
std::vector<std::string> SaveGame(const std::function<void(SaveGameDlg*)>& user) {
  view.dialog_script = [&user](GuiDialog* d) { user(static_cast<SaveGameDlg*>(d)); };
  size_t from = shell.sent.size();
  UI_SaveGameDialog();
  return SentFrom(from);
}

TEST_F(GameFilesTest, SaveGameNeedsBothPlayers) {
  pgnfile = folder + "out.pgn";
  ui_pgn_header = {"Open", "Here", "2024.01.02", "3", "Ann", "", "*"};
  std::vector<std::string> sent = SaveGame([](SaveGameDlg* d) {
    EXPECT_EQ(d->event + "|" + d->white + "|" + d->black, "Open|Ann|");
    UI_DialogAct(d, IDOK);
    EXPECT_FALSE(d->closed);
    d->black = "Bob";
    d->white = "";
    UI_DialogAct(d, IDOK);
    EXPECT_FALSE(d->closed);
    d->white = "Ann Smith";
    d->result_tag = "1-0";
    UI_DialogAct(d, IDOK);
  });
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "set_pgnheader Event \"Open\"; Site \"Here\"; Date \"2024.01.02\"; Round "
                      "\"3\"; White \"Ann Smith\"; Black \"Bob\"; Result \"1-0\";",
                      "get_pgnheader", "get_history", "get_ply",
                      "save_game \"" + pgnfile + "\""}));
  EXPECT_EQ(view.calls[1], "box |Must specify White and Black players|1");
  EXPECT_EQ(view.calls[2], "box |Must specify White and Black players|1");
}

// The Result field's drop-down list offers the four results of a game.
TEST_F(GameFilesTest, SaveGameOffersTheResults) {
  pgnfile = folder + "out.pgn";
  std::vector<std::string> offered;
  SaveGame([&offered](SaveGameDlg* d) {
    offered = d->result_choices;
    UI_DialogAct(d, IDCANCEL);
  });
  EXPECT_EQ(offered, (std::vector<std::string>{"1-0", "0-1", "1/2-1/2", "*"}));
}

TEST_F(GameFilesTest, SaveGameFitsEachTagAndRefusesWhatTheShellWouldCut) {
  pgnfile = folder + "out.pgn";
  // Each field is cut to the width the game library reads back from a file.
  std::vector<std::string> sent = SaveGame([](SaveGameDlg* d) {
    d->event = std::string(100, 'e');
    d->site = std::string(40, 's');
    d->white = std::string(40, 'w');
    d->black = "B";
    d->date = d->round = d->result_tag = "";
    UI_DialogAct(d, IDOK);
  });
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], "set_pgnheader Event \"" + std::string(47, 'e') + "\"; Site \"" +
                         std::string(31, 's') + "\"; Date \"\"; Round \"\"; White \"" +
                         std::string(31, 'w') + "\"; Black \"B\"; Result \"\";");

  // Every field at its width stays within the shell's 259 characters of tags.
  sent = SaveGame([](SaveGameDlg* d) {
    d->event = std::string(60, 'e');
    d->site = std::string(40, 's');
    d->date = d->round = std::string(20, 'd');
    d->white = d->black = std::string(40, 'p');
    d->result_tag = std::string(20, 'r');
    UI_DialogAct(d, IDOK);
    EXPECT_TRUE(d->closed);
  });
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].size(), std::string("set_pgnheader ").size() + 68 + 47 + 31 + 15 + 15 + 31 + 31 + 15);
  EXPECT_LE(sent[0].size(), std::string("set_pgnheader ").size() + 259);

  // A quote or a semicolon would end a value early.
  sent = SaveGame([](SaveGameDlg* d) {
    d->white = "Ann \"the Bold\"";
    d->black = "Bob";
    UI_DialogAct(d, IDOK);
    EXPECT_FALSE(d->closed);
    d->white = "Ann; Bob";
    UI_DialogAct(d, IDOK);
    EXPECT_FALSE(d->closed);
  });
  EXPECT_TRUE(sent.empty());

  // A file name that makes the command line too long.
  pgnfile = folder + std::string(2100, 'f') + ".pgn";
  sent = SaveGame([](SaveGameDlg* d) {
    d->white = "Ann";
    d->black = "Bob";
    UI_DialogAct(d, IDOK);
    EXPECT_FALSE(d->closed);
  });
  EXPECT_TRUE(sent.empty());
}

TEST(EpdRecordTest, Lines) {
  struct Case {
    const char* line;
    bool record;
    const char* position;
    const char* operations;
  };
  const Case cases[] = {
      {"8/8/8/8/8/8/8/K6k w - - bm Kb2; id \"one\";", true, "8/8/8/8/8/8/8/K6k w - -",
       "bm Kb2; id \"one\";"},
      {"8/8/8/8/8/8/8/K6k w - - id \"cr\";\r", true, "8/8/8/8/8/8/8/K6k w - -", "id \"cr\";"},
      {"  8/8/8/8/8/8/8/K6k  b  -  -   c0 \"wide\";", true, "8/8/8/8/8/8/8/K6k b - -",
       "c0 \"wide\";"},
      {"8/8/8/8/8/8/8/K6k\tw\t-\t-\tbm Ka2;", true, "8/8/8/8/8/8/8/K6k w - -", "bm Ka2;"},
      {"; 8/8/8/8/8/8/8/K6k w - - bm Kb2;", false, "", ""},
      {"8/8/8/8/8/8/8/K6k w - -", false, "", ""},
      {"8/8/8/8/8/8/8/K6k w - -   ", false, "", ""},
      {"8/8/8/8/8/8/8/K6k w", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    EpdRecord r;
    ASSERT_EQ(EpdSplitRecord(c.line, &r), c.record) << c.line;
    if (!c.record) continue;
    EXPECT_EQ(r.position, c.position) << c.line;
    EXPECT_EQ(r.operations, c.operations) << c.line;
  }
}

const char EPD_FILE[] =
    "; positions for the test\r\n"
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id \"start\"; bm e4;\r\n"
    "8/8/8/8/8/8/8/K6k w - -\r\n"
    "8/8/8/8/8/8/8/K6k b - - id \"kings\"; bm Kg2;\n"
    "4k3/8/8/8/8/8/8/4K2R w K - id \"last\"; bm O-O;";  // no line end

TEST_F(GameFilesTest, EpdFileRecords) {
  WriteFile(folder + "p.epd", EPD_FILE);
  std::vector<EpdRecord> records;
  ASSERT_TRUE(EpdReadRecords(folder + "p.epd", &records));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].operations, "id \"start\"; bm e4;");
  EXPECT_EQ(records[1].position, "8/8/8/8/8/8/8/K6k b - -");
  EXPECT_EQ(records[2].operations, "id \"last\"; bm O-O;");
  EXPECT_FALSE(EpdReadRecords(folder + "none.epd", &records));
}

// The shell as it treats positions and comments: "set_position" starts a new
// game whose comment is what the old game held at ply 0.
void PositionShell() {
  shell.game.comment = "left over";
  shell.handler = [](const std::string& line) {
    if (line.rfind("set_position ", 0) == 0) {
      shell.game.epd = line.substr(13);
      Reply("idle");
      Reply("position " + shell.game.epd);
      Reply("ply 0");
      return true;
    }
    if (line.rfind("set_comment ", 0) == 0) {
      shell.game.comment = line.substr(12);
      return true;
    }
    return false;
  };
}

TEST_F(GameFilesTest, LoadPositionMakesTheOperationsTheCommentOnce) {
  epdfile = folder + "p.epd";
  WriteFile(epdfile, EPD_FILE);
  PositionShell();
  // The engine would play White: the position must not start its search.
  computer = 'w';
  oktomove = 1;
  int computer_at_position = 0;
  auto inner = shell.handler;
  shell.handler = [&](const std::string& line) {
    if (line.rfind("set_position", 0) == 0) computer_at_position = computer;
    return inner(line);
  };
  view.dialog_script = [](GuiDialog* d) {
    auto* p = static_cast<LoadPositionDlg*>(d);
    EXPECT_EQ(p->entries, (std::vector<std::string>{"id \"start\"; bm e4;", "id \"kings\"; bm Kg2;",
                                                    "id \"last\"; bm O-O;"}));
    EXPECT_EQ(p->selected, -1);
    p->selected = 2;
    UI_DialogAct(d, IDOK);
  };
  UI_LoadPositionDialog();
  EXPECT_EQ(epd_max, 3);
  EXPECT_EQ(epd_cnt, 2);
  EXPECT_EQ(computer_at_position, 'p');
  EXPECT_EQ(shell.game.epd, "4k3/8/8/8/8/8/8/4K2R w K -");
  EXPECT_EQ(shell.game.comment, "id \"last\"; bm O-O;");
  EXPECT_EQ(view.annotation, "id \"last\"; bm O-O;");
  EXPECT_FALSE(WasSent("set_options analysis_mode 0"));
  // The new game's tags come after the position (which clears them).
  size_t position = 0, header = 0;
  for (size_t i = 0; i < shell.sent.size(); i++) {
    if (shell.sent[i].rfind("set_position", 0) == 0) position = i;
    if (shell.sent[i].rfind("set_pgnheader", 0) == 0) header = i;
  }
  EXPECT_GT(header, position);
  EXPECT_NE(shell.sent[header].find("White \"Human\"; Black \"Human\""), std::string::npos);
}

TEST_F(GameFilesTest, LoadPositionBySearchAndByNumber) {
  epdfile = folder + "p.epd";
  WriteFile(epdfile, EPD_FILE);
  PositionShell();
  struct Case {
    int cnt;
    std::string search;
    int cnt_after;
    std::string epd;  // "" when nothing is set up
  };
  const Case cases[] = {
      {-1, "Kg2", 1, "8/8/8/8/8/8/8/K6k b - -"},
      {-1, "", 0, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
      {0, "Kg2", 0, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
      {-1, "nowhere", -1, ""},
      {3, "", 3, ""},
  };
  for (const Case& c : cases) {
    shell.sent.clear();
    epd_cnt = c.cnt;
    UI_LoadPosition(c.search);
    EXPECT_EQ(epd_cnt, c.cnt_after) << c.search;
    if (c.epd.empty())
      EXPECT_TRUE(shell.sent.empty()) << c.search;
    else
      EXPECT_TRUE(WasSent("set_position " + c.epd)) << c.search;
  }
  // The dialog's search text, with no entry chosen.
  view.dialog_script = [](GuiDialog* d) {
    static_cast<LoadPositionDlg*>(d)->search = "kings";
    UI_DialogAct(d, IDOK);
  };
  UI_LoadPositionDialog();
  EXPECT_EQ(epd_cnt, 1);

  epdfile = folder + "missing.epd";
  view.calls.clear();
  UI_LoadPositionDialog();
  EXPECT_EQ(view.calls, (std::vector<std::string>{"box |Can't open " + epdfile + "!|1"}));
  EXPECT_EQ(epd_max, 0);
}

// Save Position checks its best move on the game record, as the engine run
// holds it.
class SavePositionTest : public GameFilesTest {
 protected:
  void SetUp() override {
    GameFilesTest::SetUp();
    ASSERT_EQ(CL_Init(), 0);
    CL_InitGame(CL_STARTPOS, 15, -1);
  }
  void TearDown() override {
    CL_Close();
    GameFilesTest::TearDown();
  }
};

TEST_F(SavePositionTest, SavePositionAppendsOneRecord) {
  epdfile = folder + "out.epd";
  WriteFile(epdfile, "earlier line\n");
  shell.game.epd = "8/8/8/8/8/8/8/K6k w - -";
  view.dialog_script = [](GuiDialog* d) {
    auto* s = static_cast<SavePositionDlg*>(d);
    EXPECT_EQ(s->epd_id + s->best_move, "");
    s->epd_id = "corner kings";
    s->best_move = "Kb2";
    UI_DialogAct(d, IDOK);
  };
  UI_SavePositionDialog();
  EXPECT_EQ(ReadFile(epdfile),
            "earlier line\n8/8/8/8/8/8/8/K6k w - - id \"corner kings\"; bm Kb2;\n");

  // A file that cannot be written keeps the dialog open.
  epdfile = folder + "a folder";
  mkdir(epdfile.c_str(), 0700);
  bool stayed = false;
  view.dialog_script = [&stayed](GuiDialog* d) {
    UI_DialogAct(d, IDOK);
    stayed = !d->closed;
  };
  UI_SavePositionDialog();
  EXPECT_TRUE(stayed);
}

// An ID that would break the record, and a best move that is no legal
// move of the position, are refused as Save Game refuses its tags: the
// dialog stays open and nothing is written. A legal move is taken as typed,
// in either form; no best move writes none.
TEST_F(SavePositionTest, SavePositionRefusesWhatWouldBreakTheRecord) {
  epdfile = folder + "out.epd";
  const std::string position = "r3k3/8/8/8/8/8/4P3/4K2R w Kq -";
  shell.game.epd = position;
  // The game record holds a game of its own, which the check leaves as it is.
  CL_InitGame(CL_STARTPOS, 15, -1);
  CL_GenerateMoveList(Game->side);
  unsigned move = 0;
  int index = 0;
  ASSERT_EQ(CL_ParseMove("e4", &move, &index), 1);
  ASSERT_EQ(CL_PerformMove(move), 0);
  char before[CL_FEN_SIZE];
  CL_GetPosition(before);
  struct Case {
    const char* id;
    const char* bm;
    std::string box;      // "" when saved
    std::string written;  // the record, when saved
  };
  const Case cases[] = {
      {"my \"pos\"; x", "e4", "An ID may not hold a double quote or a semicolon.", ""},
      {"a;b", "e4", "An ID may not hold a double quote or a semicolon.", ""},
      {"x", "zz9", "The best move must be a legal move of the position: zz9 is not.", ""},
      {"x", "e5", "The best move must be a legal move of the position: e5 is not.", ""},
      {"x", "Kd2 O-O-O", "The best move must be a legal move of the position: O-O-O is not.", ""},
      {"x", "e4 Ra1", "The best move must be a legal move of the position: Ra1 is not.", ""},
      {"x", "Nf3", "The best move must be a legal move of the position: Nf3 is not.", ""},
      {"x", "e4;", "The best move must be a legal move of the position: e4; is not.", ""},
      {"san", "O-O", "", position + " id \"san\"; bm O-O;\n"},
      {"coordinates", "e2e4", "", position + " id \"coordinates\"; bm e2e4;\n"},
      {"two", "e4 Rh8+", "", position + " id \"two\"; bm e4 Rh8+;\n"},
      {"none", "", "", position + " id \"none\";\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " / " + c.bm);
    std::remove(epdfile.c_str());
    view.calls.clear();
    bool closed = false;
    view.dialog_script = [&c, &closed](GuiDialog* d) {
      auto* sp = static_cast<SavePositionDlg*>(d);
      sp->epd_id = c.id;
      sp->best_move = c.bm;
      UI_DialogAct(d, IDOK);
      closed = d->closed;
    };
    UI_SavePositionDialog();
    EXPECT_EQ(closed, c.box.empty());
    const std::vector<std::string> boxes = ShownBoxes();
    if (c.box.empty()) {
      EXPECT_EQ(ReadFile(epdfile), c.written);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_FALSE(std::filesystem::exists(epdfile));
      EXPECT_EQ(boxes, (std::vector<std::string>{"box Velmor|" + c.box + "|1"}));
    }
    char after[CL_FEN_SIZE];
    CL_GetPosition(after);
    EXPECT_STREQ(after, before);
    EXPECT_EQ(Game->ply, 1);
  }
}

}  // namespace
