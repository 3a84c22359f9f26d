// The settings file: the INI module's private-profile rules, UI_ReadINI's
// defaults and edge cases, UI_WriteINI's order and round trip, and
// UI_ApplyParams.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/core/guistate.h"
#include "gui/core/ini.h"
#include "gui/core/settings.h"
#include "gui/core/view.h"
#include "guitest.h"
#include "platform/files.h"
#include "tests/fifo.h"
#include "tests/platform/file_size_limit.h"

using namespace guitest;

namespace {

class SettingsTest : public GuiCoreTest {
 protected:
  // Writes velmor.ini in the test's folder and starts the core on it.
  void StartWith(const std::string& ini) {
    WriteFile(folder + "velmor.ini", ini);
    Restart();
  }
};

// The key=value lines of a settings file's text, in order.
std::vector<std::pair<std::string, std::string>> IniKeys(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> keys;
  size_t p = 0;
  while (p < text.size()) {
    size_t end = text.find('\n', p);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(p, end - p);
    const size_t eq = line.find('=');
    if (eq != std::string::npos && line[0] != ';') keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    p = end + 1;
  }
  return keys;
}

// ---- The INI module ----

TEST(IniTest, LeadingInteger) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"12", 12},      {"  12abc", 12}, {"-7", -7},       {"+5", 5},
      {"0x1F", 31},    {"0XfF", 255},   {"-0x10", -16},   {"abc", 0},
      {"", 0},         {"0x", 0},       {"- 3", 0},       {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},        {"3.9", 3},       {"007", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(IniParseInt(c.text), c.value) << c.text;
}

TEST(IniTest, LookupRules) {
  IniDoc doc;
  doc.lines = {"; a comment=with an equals sign",
               "[Engine]",
               "  Ponder = 0  ",
               "name = \"two words\"",
               "empty=",
               "word=abc",
               "# ponder=5",
               "[ENGINE]",
               "late=4",
               "[Other]",
               "ponder=9"};
  EXPECT_EQ(IniGetInt(doc, "engine", "PONDER", 1), 0);
  EXPECT_EQ(IniGetString(doc, "Engine", "name", ""), "two words");
  EXPECT_EQ(IniGetInt(doc, "Engine", "empty", 5), 0);   // present but no number
  EXPECT_EQ(IniGetInt(doc, "Engine", "word", 5), 0);
  EXPECT_EQ(IniGetInt(doc, "Engine", "missing", 5), 5);
  EXPECT_EQ(IniGetInt(doc, "Engine", "late", 0), 4);    // the section's second part
  EXPECT_EQ(IniGetInt(doc, "Other", "ponder", 0), 9);
  EXPECT_EQ(IniGetInt(doc, "Nowhere", "ponder", 3), 3);
  EXPECT_FALSE(IniHasKey(doc, "Engine", "; a comment"));
}

TEST(IniTest, WritingKeepsEveryOtherLine) {
  IniDoc doc;
  doc.lines = {"; top comment", "[Engine]", "Ponder=1", "; engine comment", "",
               "[Preferences]", "sound=0", ""};
  IniSetInt(&doc, "engine", "ponder", 0);       // replaced in place, spelling kept
  IniSetInt(&doc, "Engine", "draw_score", -25); // added after the section's last line
  IniSetString(&doc, "TimeControl", "moves", "40");  // a new section at the end
  IniSetString(&doc, "Preferences", "human", "Ann");
  EXPECT_EQ(doc.lines, (std::vector<std::string>{
                           "; top comment", "[Engine]", "Ponder=0", "; engine comment",
                           "draw_score=-25", "", "[Preferences]", "sound=0", "human=Ann", "",
                           "[TimeControl]", "moves=40"}));
}

TEST(IniTest, FilesWithCrLfAreReadAndWrittenWithLf) {
  std::string dir = TempFolder();
  std::string path = dir + "x.ini";
  WriteFile(path, "[A]\r\nk=5\r\n; note\r\n");
  IniDoc doc;
  ASSERT_TRUE(IniLoad(path, &doc));
  EXPECT_EQ(IniGetInt(doc, "a", "K", 0), 5);
  IniSetInt(&doc, "A", "j", 6);
  ASSERT_TRUE(IniSave(doc, path));
  EXPECT_EQ(ReadFile(path), "[A]\nk=5\n; note\nj=6\n");
  EXPECT_FALSE(IniLoad(dir + "none.ini", &doc));
  EXPECT_TRUE(doc.lines.empty());
  EXPECT_FALSE(IniSave(doc, dir + "no/such/folder.ini"));
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

// A settings file that is there but cannot be read whole is refused, with
// the reason, and never replaced: a device, a FIFO (which would hold the
// GUI for ever), a folder, a file with a line longer than any setting. A
// byte-order mark is no part of the first line.
TEST(IniTest, WhatCannotBeReadWholeIsRefusedAndKept) {
  std::string dir = TempFolder();
  const std::string bom = dir + "bom.ini";
  WriteFile(bom, "\xEF\xBB\xBF[A]\r\nk=5");
  IniDoc doc;
  ASSERT_TRUE(IniLoad(bom, &doc));
  EXPECT_EQ(IniGetInt(doc, "A", "k", 0), 5);
  EXPECT_FALSE(doc.unreadable);

  const std::string too_long = dir + "long.ini";
  const std::string text = "[A]\nk=5\nx=" + std::string(plat::TEXT_LINE_MAX, 'x') + "\n";
  WriteFile(too_long, text);
  TestFifo fifo(dir + "fifo.ini");
  ASSERT_TRUE(fifo.made());
  const struct {
    std::string path, error;
  } cases[] = {
      {too_long, too_long + ": line 3 is longer than " + std::to_string(plat::TEXT_LINE_MAX) + " characters"},
      {"/dev/null", "cannot open /dev/null: not a regular file"},
      {fifo.path(), "cannot open " + fifo.path() + ": not a regular file"},
      {dir, "cannot open " + dir + ": it is a folder"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(IniLoad(c.path, &doc)) << c.path;
    EXPECT_TRUE(doc.unreadable) << c.path;
    EXPECT_EQ(doc.error, c.error);
    EXPECT_TRUE(doc.lines.empty()) << c.path;
    IniSetInt(&doc, "A", "k", 6);
    // Never tried on a device: a save that went through would put a file
    // in its place for the whole machine.
    if (c.path.rfind("/dev/", 0) != 0) {
      EXPECT_FALSE(IniSave(doc, c.path)) << c.path;
    }
  }
  EXPECT_EQ(ReadFile(too_long), text);

  // A file that is not there is no error: it is made.
  EXPECT_FALSE(IniLoad(dir + "new.ini", &doc));
  EXPECT_FALSE(doc.unreadable);
  EXPECT_EQ(doc.error, "");
  IniSetInt(&doc, "A", "k", 6);
  EXPECT_TRUE(IniSave(doc, dir + "new.ini"));
  std::filesystem::remove_all(dir);
}

// A save that fails part-way (the file-size limit, as on a full disk)
// keeps the old file whole and leaves no work file beside it.
TEST(IniTest, AFailedSaveKeepsTheOldFile) {
  std::string dir = TempFolder();
  std::string path = dir + "velmor.ini";
  WriteFile(path, "[A]\nk=5\n");
  IniDoc doc;
  doc.lines.assign(100, "key=" + std::string(60, 'v'));
  bool saved;
  {
    FileSizeLimit limit(1000);
    saved = IniSave(doc, path);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFile(path), "[A]\nk=5\n");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"velmor.ini"});
  std::filesystem::remove_all(dir);
}

// ---- Reading ----

TEST_F(SettingsTest, AMissingFileGivesEveryDefault) {
  ASSERT_EQ(ReadSettings(), "");
  EXPECT_EQ(tc.moves, 0);
  EXPECT_EQ(tc.seconds, 600);
  EXPECT_EQ(tc.increment, 0);
  EXPECT_EQ(tc.operator_time, 0);
  EXPECT_EQ(tc.kind, TCK_GAME);
  const tGUIPREFS& p = prefs;
  std::vector<int> got = {
      p.MainWindowX, p.MainWindowY, p.MainWindowWidth, p.MainWindowHeight,
      p.GameWindowX, p.GameWindowY, p.GameWindowWidth, p.GameWindowHeight,
      p.AnnotateWindowX, p.AnnotateWindowY, p.AnnotateWindowWidth, p.AnnotateWindowHeight,
      p.BookWindowX, p.BookWindowY, p.EvalWindowX, p.EvalWindowY,
      p.piece_style, p.drag, p.boardrotation, p.flip, p.sound, p.animate_delay,
      p.show_search, p.show_book, p.show_values, p.show_eval, p.log_search,
      p.ttable_size, p.book_variety, p.book_style, p.analysis_variations,
      p.transposition_table, p.learn_table, p.persistent_ttable, p.ponder, p.notation,
      p.human_rating, p.computer_rating, p.attention, p.selectivity, p.capture_search_depth,
      p.check_extension, p.capture_extension, p.threat_extension, p.checks_in_quiescence,
      p.pawn_value, p.knight_value, p.bishop_value, p.rook_value, p.queen_value, p.draw_score};
  std::vector<int> want = {
      0, 0, 640, 480, 361, 4, 200, 200, 361, 350, 200, 100, 100, 100, 120, 120,
      0, 1, 0, 0, 0, 300, 1, 0, 0, 0, 0,
      1024, 2, 0, 2, 1, 1, 1, 1, 1,
      1000, 2500, 100, 1, 13, 1, 1, 1, 1, 100, 325, 335, 540, 1060, 0};
  EXPECT_EQ(got, want);
  EXPECT_STREQ(p.square_style, "default");
  EXPECT_STREQ(p.diagram_map, "--PPNNBBRRQQKKppnnbbrrqqkk$$$$$$$$*");
  EXPECT_STREQ(p.human, "Human");
  EXPECT_STREQ(p.name, "Velmor");
  EXPECT_EQ(pgn_path, "");
  EXPECT_EQ(epd_path, "");
}

TEST_F(SettingsTest, TheShippedFileHoldsTheDefaults) {
  tGUIPREFS defaults;
  ASSERT_EQ(ReadSettings(), "");  // no file: the defaults
  defaults = prefs;
  tGUITIMECONTROL tc_defaults = tc;
  ini_file = std::string(VELMOR_TEST_DATA) + "/../../data/velmor.ini";
  ASSERT_EQ(ReadSettings(), "");
  EXPECT_EQ(std::memcmp(&tc, &tc_defaults, sizeof tc), 0);
  EXPECT_EQ(std::memcmp(&prefs, &defaults, sizeof prefs), 0);
  EXPECT_EQ(prefs.computer_rating, 2500);
}

TEST_F(SettingsTest, EdgeCases) {
  struct Case {
    const char* ini;
    std::function<bool()> check;
    const char* what;
  };
  const std::vector<Case> cases = {
      {"[TimeControl]\nmoves=40\nseconds=7200\n",
       [] { return tc.kind == TCK_TOURNAMENT && tc.moves == 40 && tc.seconds == 7200; },
       "40 moves in 7200 seconds"},
      {"[TimeControl]\nmoves=1\n", [] { return tc.kind == TCK_AVERAGE; }, "moves 1"},
      {"[TimeControl]\nmoves=0\n", [] { return tc.kind == TCK_GAME; }, "moves 0"},
      {"[TimeControl]\nmoves=-3\n", [] { return tc.kind == TCK_AVERAGE; }, "moves below 1"},
      {"[Preferences]\nsound=1\n", [] { return std::string(prefs.human) == "Human"; },
       "no key human"},
      {"[Engine]\nattention=5\n", [] { return prefs.attention == 100; }, "attention not read"},
      {"[engine]\nBOOK_Variety=4\n[PREFERENCES]\nShow_Search=0\nHUMAN=Zoe\n",
       [] {
         return prefs.book_variety == 4 && prefs.show_search == 0 &&
                std::string(prefs.human) == "Zoe";
       },
       "mixed-case sections and keys"},
      {"[Preferences]\nsquare_style=0123456789012345678901234567890123\n",
       [] { return std::string(prefs.square_style) == "012345678901234567890123456789"; },
       "square_style cut at 30"},
      {"[Preferences]\nhuman=\"Ann Lee\"\n", [] { return std::string(prefs.human) == "Ann Lee"; },
       "quoted value"},
      {"[Engine]\ncomputer_rating=0\n", [] { return prefs.computer_rating == 0; },
       "a rating the file sets"},
  };
  for (const Case& c : cases) {
    StartWith(c.ini);
    EXPECT_TRUE(c.check()) << c.what;
  }
}

// ---- Writing ----

TEST_F(SettingsTest, AFreshFileInTheOrderOfTheKeys) {
  view.rects[0] = {10, 20, 800, 600};
  view.rects[1] = {300, 310, 150, 200};
  view.rects[2] = {400, 410, 150, 200};
  ASSERT_EQ(WriteSettings(), "");
  EXPECT_EQ(ReadFile(folder + "velmor.ini"),
            "[TimeControl]\nmoves=0\nseconds=600\nincrement=0\noperator_time=0\n\n"
            "[Engine]\ncomputer_rating=2500\nbook_variety=2\nbook_style=0\nponder=1\n"
            "transposition_table=1\npersistent_ttable=1\nlearn_table=1\nttable_size=1024\n"
            "attention=100\nselectivity=1\ncapture_search_depth=13\ncheck_extension=1\n"
            "capture_extension=1\nthreat_extension=1\nchecks_in_quiescence=1\npawn_value=100\n"
            "knight_value=325\nbishop_value=335\nrook_value=540\nqueen_value=1060\n"
            "draw_score=0\n\n"
            "[Preferences]\nMainWindowX=10\nMainWindowY=20\nMainWindowWidth=800\n"
            "MainWindowHeight=600\nGameWindowX=361\nGameWindowY=4\nGameWindowWidth=200\n"
            "GameWindowHeight=200\nAnnotateWindowX=361\nAnnotateWindowY=350\n"
            "AnnotateWindowWidth=200\nAnnotateWindowHeight=100\nBookWindowX=300\n"
            "BookWindowY=310\nEvalWindowX=400\nEvalWindowY=410\npiece_style=0\n"
            "boardrotation=0\nsound=0\nanimate_delay=300\nanalysis_variations=2\nnotation=1\n"
            "log_search=0\nshow_book=0\nshow_search=1\nshow_eval=0\n"
            "diagram_map=--PPNNBBRRQQKKppnnbbrrqqkk$$$$$$$$*\npgn_path=\nepd_path=\n");
}

TEST_F(SettingsTest, RoundTripKeepsUnknownKeysCommentsAndNegativeNumbers) {
  StartWith("; my settings\n[Engine]\ndraw_score=-30\nmy_key=kept\n; engine note\n\n"
            "[Mine]\nx=1\n\n[Preferences]\nhuman=Zoe\nhuman_rating=1800\n");
  EXPECT_EQ(prefs.draw_score, -30);
  prefs.pawn_value = -100;
  pgn_path = "/home/zoe/games dir/";
  ASSERT_EQ(WriteSettings(), "");
  std::string text = ReadFile(folder + "velmor.ini");
  for (const char* kept : {"; my settings\n", "my_key=kept\n", "; engine note\n", "[Mine]\nx=1\n",
                           "human=Zoe\n", "human_rating=1800\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  EXPECT_EQ(text.find("square_style"), std::string::npos);  // not written
  Restart();
  EXPECT_EQ(prefs.draw_score, -30);
  EXPECT_EQ(prefs.pawn_value, -100);
  EXPECT_EQ(pgn_path, "/home/zoe/games dir/");
  EXPECT_EQ(prefs.human_rating, 1800);
}

// A tool window's place is read only as a pair of keys, and written once
// the window has a place: read from the file, or shown in this run (the
// view answers for it then). Without one the keys stay out of the file, and
// the window opens beside the main window next time.
TEST_F(SettingsTest, ToolWindowPlacesOnlyOnceTheyHaveOne) {
  struct Case {
    const char* what;
    const char* ini;
    bool book_shown, eval_shown;
    int book_placed, eval_placed;
    const char* written;  // the place keys in the file afterwards
  };
  const Case cases[] = {
      {"no keys, never shown", "", false, false, 0, 0, ""},
      {"no keys, the book window shown", "", true, false, 0, 0, "BookWindowX=300 BookWindowY=310 "},
      {"both pairs read", "BookWindowX=5\nBookWindowY=6\nEvalWindowX=7\nEvalWindowY=8\n", false, false, 1, 1,
       "BookWindowX=5 BookWindowY=6 EvalWindowX=7 EvalWindowY=8 "},
      {"half a pair is no place", "BookWindowX=5\nEvalWindowY=8\n", false, true, 0, 0,
       "BookWindowX=5 EvalWindowY=410 EvalWindowX=400 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWith(std::string("[Preferences]\n") + c.ini);
    EXPECT_EQ(prefs.book_placed, c.book_placed);
    EXPECT_EQ(prefs.eval_placed, c.eval_placed);
    view.rects.clear();
    if (c.book_shown) view.rects[WIN_BOOK] = {300, 310, 150, 200};
    if (c.eval_shown) view.rects[WIN_EVAL] = {400, 410, 150, 200};
    ASSERT_EQ(WriteSettings(), "");
    std::string keys;
    for (const auto& [key, value] : IniKeys(ReadFile(folder + "velmor.ini")))
      if (key.find("Book") == 0 || key.find("Eval") == 0) keys += key + "=" + value + " ";
    EXPECT_EQ(keys, c.written);
  }
}

TEST_F(SettingsTest, TheMainWindowDoesNotCreepBetweenRuns) {
  // Each run writes the place the view reports and the next run opens the
  // window there; the same measure both ways keeps the numbers still.
  view.rects[0] = {15, 40, 700, 500};
  ASSERT_EQ(WriteSettings(), "");
  std::string first = ReadFile(folder + "velmor.ini");
  for (int run = 0; run < 3; run++) {
    Restart();
    EXPECT_EQ(prefs.MainWindowX, 15);
    EXPECT_EQ(prefs.MainWindowY, 40);
    EXPECT_EQ(prefs.MainWindowWidth, 700);
    EXPECT_EQ(prefs.MainWindowHeight, 500);
    view.rects[0] = {prefs.MainWindowX, prefs.MainWindowY, prefs.MainWindowWidth,
                     prefs.MainWindowHeight};
    ASSERT_EQ(WriteSettings(), "");
  }
  EXPECT_EQ(ReadFile(folder + "velmor.ini"), first);
}

// ---- Engine settings to the shell ----

// Window places and sizes read from the file come onto the screen: a size
// that no screen holds (AnnotateWindowHeight=100000) would make the main
// window as large, and be written back at the end.
TEST_F(SettingsTest, WindowPlacesAreBroughtOntoTheScreen) {
  StartWith(
      "[Preferences]\nMainWindowX=-500\nMainWindowY=5000\nMainWindowWidth=100000\nMainWindowHeight=300\n"
      "GameWindowX=2000\nGameWindowY=-40\nGameWindowWidth=200\nGameWindowHeight=200\n"
      "AnnotateWindowX=361\nAnnotateWindowY=350\nAnnotateWindowWidth=200\nAnnotateWindowHeight=100000\n"
      "BookWindowX=99999\nBookWindowY=-99999\nEvalWindowX=120\nEvalWindowY=120\n");
  BookWndWidth = 170;
  BookWndHeight = 220;
  EvalWndWidth = 200;
  EvalWndHeight = 400;
  // A screen of 1280 by 1024, and the panes' room in a main window that
  // fills it: right of a board that ends at 300, 900 high under the menu.
  UI_FitWindowsToScreen({0, 0, 1280, 1024}, {300, 0, 975, 900});
  const tGUIPREFS& p = prefs;
  EXPECT_EQ(std::vector<int>({p.MainWindowX, p.MainWindowY, p.MainWindowWidth, p.MainWindowHeight}),
            std::vector<int>({0, 724, 1280, 300}));
  EXPECT_EQ(std::vector<int>({p.GameWindowX, p.GameWindowY, p.GameWindowWidth, p.GameWindowHeight}),
            std::vector<int>({1075, 0, 200, 200}));
  EXPECT_EQ(std::vector<int>({p.AnnotateWindowX, p.AnnotateWindowY, p.AnnotateWindowWidth, p.AnnotateWindowHeight}),
            std::vector<int>({361, 350, 200, 550}));
  EXPECT_EQ(std::vector<int>({p.BookWindowX, p.BookWindowY, p.EvalWindowX, p.EvalWindowY}),
            std::vector<int>({1110, 0, 120, 120}));

  // Places that fit stay as they are; a pane left of the room keeps its
  // place (the main window moves it right), and only its width is fitted;
  // a pane too near the edge to be shortened is moved back.
  StartWith("[Preferences]\nGameWindowX=20\nGameWindowWidth=5000\nAnnotateWindowY=850\n");
  const tGUIPREFS before = prefs;
  UI_FitWindowsToScreen({0, 0, 1280, 1024}, {300, 0, 975, 900});
  EXPECT_EQ(prefs.GameWindowX, 20);
  EXPECT_EQ(prefs.GameWindowWidth, 975);
  EXPECT_EQ(prefs.AnnotateWindowY, 800);
  EXPECT_EQ(prefs.AnnotateWindowHeight, 100);
  EXPECT_EQ(std::vector<int>({prefs.MainWindowX, prefs.MainWindowY, prefs.MainWindowWidth, prefs.MainWindowHeight,
                              prefs.AnnotateWindowX, prefs.AnnotateWindowWidth, prefs.BookWindowX,
                              prefs.BookWindowY}),
            std::vector<int>({before.MainWindowX, before.MainWindowY, before.MainWindowWidth,
                              before.MainWindowHeight, before.AnnotateWindowX, before.AnnotateWindowWidth,
                              before.BookWindowX, before.BookWindowY}));
  // A screen whose work area does not start at 0.
  StartWith("[Preferences]\nMainWindowX=0\nMainWindowY=0\nMainWindowWidth=0\nMainWindowHeight=-5\n");
  UI_FitWindowsToScreen({1280, 30, 1024, 738}, {300, 0, 700, 600});
  EXPECT_EQ(std::vector<int>({prefs.MainWindowX, prefs.MainWindowY, prefs.MainWindowWidth, prefs.MainWindowHeight}),
            std::vector<int>({1280, 30, 1, 1}));
}

TEST_F(SettingsTest, BookStyleWordsAndLearn) {
  struct Case {
    int style, learn;
    const char* style_line;
    const char* learn_line;
  } cases[] = {
      {0, 0, "set_options book_style standard", "set_options learn 0"},
      {1, 1, "set_options book_style classical", "set_options learn 1"},
      {2, 2, "set_options book_style modern", "set_options learn 1"},
      {4, -1, "set_options book_style gambit", "set_options learn 1"},
      {8, 0, "set_options book_style unorthodox", "set_options learn 0"},
      {3, 0, "set_options book_style ", "set_options learn 0"},
  };
  for (const Case& c : cases) {
    shell.sent.clear();
    prefs.book_style = c.style;
    prefs.learn_table = c.learn;
    UI_ApplyParams();
    ASSERT_EQ(shell.sent.size(), 22u);
    EXPECT_EQ(shell.sent[2], c.style_line);
    EXPECT_EQ(shell.sent[4], c.learn_line);
  }
}

}  // namespace
