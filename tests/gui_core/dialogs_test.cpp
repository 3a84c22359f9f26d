// The small modal dialogs: Set Time Control, Adjust Clocks, Player Name,
// Pawn Promotion, Adjudicate Game, About, and Set Engine Parameters.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/client.h"
#include "gui/core/dialogs.h"
#include "gui/core/engineparams.h"
#include "gui/core/guistate.h"
#include "gui/core/seams.h"
#include "gui/core/settings.h"
#include "gui/core/view.h"
#include "guitest.h"

using namespace guitest;

namespace {

// Each test starts from the GuiCoreTest setup; a test that loops over cases calls Restart() itself
// so that sent lines, view calls and message boxes start empty for each case.
class DialogsTest : public GuiCoreTest {};

// Message boxes shown, from the recorded view calls.
int Boxes() { return static_cast<int>(ShownBoxes().size()); }

// UI_ReadUnsigned trims blanks around the digits and takes only a plain unsigned number that fits
// 32 bits. For example, " 42 " gives 42 and "4294967295" is taken, but "4294967296" is one past
// that and is refused, as are a sign, blank text, trailing letters and a blank between digits.
TEST_F(DialogsTest, ReadingNumberFields) {
  struct Case {
    const char* text;
    bool ok;
    unsigned value;
  };
  const Case cases[] = {{"0", true, 0},          {" 42 ", true, 42},   {"4294967295", true, 4294967295u},
                        {"4294967296", false, 0}, {"-1", false, 0},    {"", false, 0},
                        {"  ", false, 0},         {"12x", false, 0},   {"1 2", false, 0}};
  for (const Case& c : cases) {
    // v starts at 7, so a success that forgot to store the value would show. On failure v is not
    // checked, because nothing is promised about it then.
    unsigned v = 7;
    EXPECT_EQ(UI_ReadUnsigned(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// Each case sets tc to before, lets the script act as the user in the dialog, then compares the
// lines sent to the shell, tc's first four fields and the number of message boxes. The fifth field
// of before is what goes out as operator_time, as the first case shows with 3.
TEST_F(DialogsTest, TimeControl) {
  struct Case {
    const char* name;
    tGUITIMECONTROL before;
    std::function<void(TimeControlDlg*)> user;
    std::vector<std::string> sent;
    tGUITIMECONTROL after;
    int boxes;
  };
  const Case cases[] = {
      {"shows the kind and numbers, OK sends them", {TCK_TOURNAMENT, 40, 7200, 0, 3},
       [](TimeControlDlg* d) {
         // Tournament shows as the first radio, and the three numbers are shown as text.
         EXPECT_EQ(d->radio, IDC_RADIO_1);
         EXPECT_EQ(d->moves + " " + d->seconds + " " + d->increment, "40 7200 0");
         // OK sends four lines in this order: set_level, then operator_time, then autoclock (1
         // here), then get_clock.
         UI_DialogAct(d, IDOK);
       },
       {"set_level tournament 40 7200", "set_options operator_time 3", "set_options autoclock 1", "get_clock"},
       {TCK_TOURNAMENT, 40, 7200, 0, 3}, 0},
      {"Sudden Death then Cancel keeps the radio's change and sends nothing",
       {TCK_TOURNAMENT, 40, 7200, 0, 0},
       [](TimeControlDlg* d) {
         // Both the radio field and the act are set, as a real click would do. Cancel afterwards
         // still leaves tc as Sudden Death with moves 0 and the old 7200 seconds, so the kind
         // changes at the click and not at OK.
         d->radio = IDC_RADIO_2;
         UI_DialogAct(d, IDC_RADIO_2);
         EXPECT_EQ(d->moves, "0");
         UI_DialogAct(d, IDCANCEL);
       },
       {}, {TCK_GAME, 0, 7200, 0, 0}, 0},
      {"Average Time fixes moves 1 and increment 0", {TCK_GAME, 0, 600, 5, 0},
       [](TimeControlDlg* d) {
         // Average Time forces moves to 1 and increment to 0. It is sent as "set_level
         // average_time 5" with autoclock 0, the only kind here that turns the clock off.
         UI_DialogAct(d, IDC_RADIO_3);
         EXPECT_EQ(d->moves + " " + d->increment, "1 0");
         d->seconds = "5";
         UI_DialogAct(d, IDOK);
       },
       {"set_level average_time 5", "set_options operator_time 0", "set_options autoclock 0", "get_clock"},
       {TCK_AVERAGE, 1, 5, 0, 0}, 0},
      {"Sudden Death with an increment", {TCK_AVERAGE, 1, 5, 0, 0},
       [](TimeControlDlg* d) {
         UI_DialogAct(d, IDC_RADIO_2);
         d->seconds = "600";
         d->increment = "5";
         // tc.moves ends at 0 and set_level carries only seconds and increment, so the typed 30 is
         // ignored for Sudden Death.
         d->moves = "30";  // typed after the click: the kind fixes it
         UI_DialogAct(d, IDOK);
       },
       {"set_level game 600 5", "set_options operator_time 0", "set_options autoclock 1", "get_clock"},
       {TCK_GAME, 0, 600, 5, 0}, 0},
      {"Tournament with 0 moves is refused, then mended", {TCK_GAME, 0, 300, 0, 0},
       [](TimeControlDlg* d) {
         // Tournament refuses both 0 and 1 moves, each with a box, which makes the 2 boxes of this
         // case. Only 2 moves is taken.
         UI_DialogAct(d, IDC_RADIO_1);
         UI_DialogAct(d, IDOK);
         EXPECT_FALSE(d->closed);
         d->moves = "1";
         UI_DialogAct(d, IDOK);
         EXPECT_FALSE(d->closed);
         d->moves = "2";
         UI_DialogAct(d, IDOK);
       },
       {"set_level tournament 2 300", "set_options operator_time 0", "set_options autoclock 1", "get_clock"},
       {TCK_TOURNAMENT, 2, 300, 0, 0}, 2},
      {"0 seconds are refused for every kind", {TCK_AVERAGE, 1, 5, 0, 0},
       [](TimeControlDlg* d) {
         // Seconds of 0 are refused under each of the three radios, one box each. The last click
         // is Average Time, so after Cancel the kind matches the one before, and the typed 40 and
         // 0 are not taken.
         for (int radio : {IDC_RADIO_1, IDC_RADIO_2, IDC_RADIO_3}) {
           UI_DialogAct(d, radio);
           d->moves = "40";
           d->seconds = "0";
           UI_DialogAct(d, IDOK);
           EXPECT_FALSE(d->closed);
         }
         UI_DialogAct(d, IDCANCEL);
       },
       {}, {TCK_AVERAGE, 1, 5, 0, 0}, 3},
      {"a field that is no number is refused", {TCK_AVERAGE, 1, 5, 0, 0},
       [](TimeControlDlg* d) {
         // Text that is not a number is refused with one box, and the dialog stays open.
         d->seconds = "ten";
         UI_DialogAct(d, IDOK);
         EXPECT_FALSE(d->closed);
       },
       {}, {TCK_AVERAGE, 1, 5, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    Restart();
    tc = c.before;
    // The script runs while UI_TimeControlDialog has the dialog open. An ASSERT inside the lambda
    // leaves only the lambda, not the test.
    view.dialog_script = [&c](GuiDialog* d) {
      ASSERT_EQ(d->id, DLG_TIME_CONTROL);
      c.user(static_cast<TimeControlDlg*>(d));
    };
    UI_TimeControlDialog();
    EXPECT_EQ(shell.sent, c.sent) << c.name;
    EXPECT_EQ(tc.kind, c.after.kind) << c.name;
    EXPECT_EQ(tc.moves, c.after.moves) << c.name;
    EXPECT_EQ(tc.seconds, c.after.seconds) << c.name;
    EXPECT_EQ(tc.increment, c.after.increment) << c.name;
    EXPECT_EQ(Boxes(), c.boxes) << c.name;
  }
}

// The fields show whole seconds cut from the game's clocks: 300.7 shows as "300" and 120.2 as
// "120". The "x" is refused with the dialog kept open; then "30" is taken.
TEST_F(DialogsTest, AdjustClocks) {
  shell.game.wclock = 300.7;
  shell.game.bclock = 120.2;
  view.dialog_script = [](GuiDialog* d) {
    auto* a = static_cast<AdjustClocksDlg*>(d);
    EXPECT_EQ(a->white + " " + a->black, "300 120");
    a->white = "600";
    a->black = "x";
    UI_DialogAct(d, IDOK);
    EXPECT_FALSE(d->closed);
    a->black = "30";
    UI_DialogAct(d, IDOK);
  };
  UI_AdjustClocksDialog();
  // get_clock is the only line sent before OK. set_clock carries both clocks with six decimals,
  // and the GUI's own wclock and bclock take the new values.
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"get_clock", "set_clock 600.000000 30.000000"}));
  EXPECT_EQ(wclock, 600.0);
  EXPECT_EQ(bclock, 30.0);
}

// Whatever is not a whole number of seconds that the game pane can show
// (99:59:59 at most) is refused with one message, and nothing is changed in
// its place: not a negative number to 0, nor a fraction to its digits.
TEST_F(DialogsTest, AdjustClocksRefusesWhatTheClocksCannotShow) {
  // 359999 is 99*3600 + 59*60 + 59, the largest time the pane shows as 99:59:59.
  const std::string RANGE =
      "box Velmor|The clocks must be whole numbers of seconds from 0 to 359999 (99:59:59), the most the clocks "
      "can show.|1";
  struct Case {
    const char* white;
    const char* black;
    std::string box;  // "" for taken
  };
  // A minus sign (even "-0"), a plus sign, a fraction, an exponent, blank text, trailing letters
  // and anything above 359999 are all refused. Only the last case, with blanks around "0", is
  // taken.
  const Case cases[] = {
      {"999999999", "0", RANGE},  {"360000", "0", RANGE}, {"0", "-5", RANGE},  {"-0", "0", RANGE},
      {"0", "4294967296", RANGE}, {"99999999999999999999", "1", RANGE},        {"1.5", "0", RANGE},
      {"", "0", RANGE},           {"0", " ", RANGE},      {"12a", "0", RANGE}, {"-", "0", RANGE},
      {"1e3", "0", RANGE},        {"+5", "0", RANGE},     {"359999", " 0 ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.white) + "|" + c.black);
    Restart();
    bool closed = false;
    // closed is copied out of the lambda so that it can be checked after the dialog returns.
    view.dialog_script = [&c, &closed](GuiDialog* d) {
      auto* a = static_cast<AdjustClocksDlg*>(d);
      a->white = c.white;
      a->black = c.black;
      UI_DialogAct(d, IDOK);
      closed = d->closed;
      // The refused fields stay as typed.
      EXPECT_EQ(a->white + "|" + a->black, std::string(c.white) + "|" + c.black);
    };
    UI_AdjustClocksDialog();
    EXPECT_EQ(closed, c.box.empty());
    if (c.box.empty()) {
      // When the values are taken, the only view call is the dialog itself, so no box was shown.
      EXPECT_EQ(shell.sent.back(), "set_clock 359999.000000 0.000000");
      EXPECT_TRUE(view.calls.size() == 1) << view.calls.back();
    } else {
      // When refused, the last view call is the range box, and nothing but the opening get_clock
      // reached the shell.
      EXPECT_EQ(view.calls.back(), c.box);
      EXPECT_EQ(shell.sent, (std::vector<std::string>{"get_clock"}));
    }
  }
}

// The arrows of a clock field step a clock it can show, within the range,
// and leave any other text as typed.
TEST_F(DialogsTest, ClockArrowsStepWithinTheRange) {
  struct Case {
    const char* text;
    int delta;
    bool stepped;
    const char* after;
  };
  // " 7 " steps to "8", so the text is trimmed when stepped. A step from 0 down or from 359999 up
  // is refused. "360000" is refused even going down, because text the clock cannot show is left
  // alone rather than stepped back into range.
  const Case cases[] = {
      {"200", 1, true, "201"},       {"200", -1, true, "199"},     {" 7 ", 1, true, "8"},
      {"0", -1, false, "0"},         {"359999", 1, false, "359999"}, {"359998", 1, true, "359999"},
      {"-5", 1, false, "-5"},        {"1.5", -1, false, "1.5"},     {"", 1, false, ""},
      {"360000", -1, false, "360000"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // UI_StepClock returns whether it rewrote the text, and on false the text must come back
    // unchanged.
    EXPECT_EQ(UI_StepClock(&text, c.delta), c.stepped) << c.text << " " << c.delta;
    EXPECT_EQ(text, c.after) << c.text << " " << c.delta;
  }
}

// A double quote or a semicolon would end the name's PGN tag early (the
// game would be saved with White "Ann "): refused, as Save Game refuses it,
// with the dialog kept open; Escape still leaves it, the name unchanged.
TEST_F(DialogsTest, PlayerNameRefusesWhatATagCannotHold) {
  int tries = 0;
  view.dialog_script = [&tries](GuiDialog* d) {
    auto* p = static_cast<PlayerNameDlg*>(d);
    // Each name holds a double quote or a semicolon; each is refused with a box and the dialog
    // stays open.
    for (const char* name : {"Ann \"the Rook\" Lee", "Ann; Lee", "\""}) {
      p->name = name;
      UI_DialogAct(d, IDOK);
      EXPECT_FALSE(d->closed) << name;
      tries++;
    }
    // An apostrophe and a backslash are taken as typed.
    p->name = "Ann O'Lee \\ Jr.";
    UI_DialogAct(d, IDOK);
  };
  UI_PlayerNameDialog();
  EXPECT_EQ(tries, 3);
  int boxes = 0;
  for (const std::string& c : view.calls)
    if (c == "box Velmor|A player's name may not hold a double quote or a semicolon.|1") boxes++;
  EXPECT_EQ(boxes, 3);
  EXPECT_EQ(std::string(prefs.human), "Ann O'Lee \\ Jr.");
  ASSERT_FALSE(shell.sent.empty());
  // The first line sent holds the White and Black tags, both with the name exactly as typed,
  // backslash included.
  EXPECT_NE(shell.sent[0].find("White \"Ann O'Lee \\ Jr.\"; Black \"Ann O'Lee \\ Jr.\""), std::string::npos)
      << shell.sent[0];

  // Refused, then Escape: the dialog closes and the name stays.
  shell.sent.clear();
  view.calls.clear();
  bool closed = false;
  view.dialog_script = [&closed](GuiDialog* d) {
    // A refused name followed by Cancel must still close the dialog, and must leave prefs.human
    // and the shell untouched.
    static_cast<PlayerNameDlg*>(d)->name = "Bo; Lee";
    UI_DialogAct(d, IDOK);
    EXPECT_FALSE(d->closed);
    UI_DialogAct(d, IDCANCEL);
    closed = d->closed;
  };
  UI_PlayerNameDialog();
  EXPECT_TRUE(closed);
  EXPECT_EQ(std::string(prefs.human), "Ann O'Lee \\ Jr.");
  EXPECT_TRUE(shell.sent.empty());

  // A name from the settings file is sent without them.
  std::snprintf(prefs.human, sizeof prefs.human, "%s", "Bo \"B\"; C");
  shell.sent.clear();
  UI_Set_PGN_Header(1);
  ASSERT_FALSE(shell.sent.empty());
  EXPECT_NE(shell.sent[0].find("White \"Bo B C\";"), std::string::npos) << shell.sent[0];
}

// OK takes the name (as much of it as the setting holds); Escape and the
// close box, which the view reports as Cancel, leave it and send nothing.
TEST_F(DialogsTest, PlayerNameIsTakenByOkOnly) {
  // The same 72 typed characters are tried with OK and with Cancel; Restart() puts the name back
  // to "Human" each time.
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    Restart();
    view.dialog_script = [button](GuiDialog* d) {
      auto* p = static_cast<PlayerNameDlg*>(d);
      EXPECT_EQ(p->name, "Human");
      p->name = "Ada Lovelace" + std::string(60, '!');
      UI_DialogAct(d, button);
      EXPECT_TRUE(d->closed);
    };
    UI_PlayerNameDialog();
    if (button == IDCANCEL) {
      EXPECT_EQ(std::string(prefs.human), "Human");
      EXPECT_TRUE(shell.sent.empty());
      continue;
    }
    // "Ada Lovelace" is 12 characters, so the setting keeps 12 + 37 = 49 characters of the 72
    // typed.
    const std::string name = "Ada Lovelace" + std::string(37, '!');
    EXPECT_EQ(std::string(prefs.human), name);
    ASSERT_FALSE(shell.sent.empty());
    // The full pair of tags starts where "White " starts, so the White tag holds exactly the cut
    // name and nothing more.
    EXPECT_EQ(shell.sent[0].find("White \"" + name + "\"; Black \"" + name + "\""),
              shell.sent[0].find("White "))
        << shell.sent[0];
  }
}

TEST_F(DialogsTest, PromotionChoices) {
  struct Case {
    std::vector<int> clicks;
    int button;
    int piece;
  };
  // With no click the piece is the queen; the last radio clicked wins; the first radio is the
  // knight. Cancel still returns the piece clicked, 'N' in the last case.
  const Case cases[] = {{{}, IDOK, 'Q'},
                        {{IDC_RADIO_2}, IDOK, 'B'},
                        {{IDC_RADIO_1, IDC_RADIO_3}, IDOK, 'R'},
                        {{IDC_RADIO_1, IDC_RADIO_QUEEN}, IDOK, 'Q'},
                        {{IDC_RADIO_1}, IDCANCEL, 'N'}};
  for (const Case& c : cases) {
    view.dialog_script = [&c](GuiDialog* d) {
      for (int r : c.clicks) UI_DialogAct(d, r);
      UI_DialogAct(d, c.button);
    };
    // The returned piece and the promote_piece global must agree.
    EXPECT_EQ(UI_PromoteDialog(), c.piece);
    EXPECT_EQ(promote_piece, c.piece);
  }
}

TEST_F(DialogsTest, AdjudicateRecordsOnlyARatedGameWithAResult) {
  struct Case {
    int radio;  // 0: none chosen
    int rated;
    int button;
    std::string line;  // of rating.dat, "" for none
    int oktomove;
  };
  // A line goes to rating.dat only for a chosen result, a rated game and OK. Human is White
  // because computer is 'b'. OK clears oktomove, while Cancel leaves it at 1.
  const Case cases[] = {
      {IDC_RADIO_1, 1, IDOK, "Human(1000) - Velmor(2500) 1-0\n", 0},
      {IDC_RADIO_2, 1, IDOK, "Human(1000) - Velmor(2500) 0-1\n", 0},
      {IDC_RADIO_3, 1, IDOK, "Human(1000) - Velmor(2500) Draw\n", 0},
      {0, 1, IDOK, "", 0},
      {IDC_RADIO_1, 0, IDOK, "", 0},
      {IDC_RADIO_1, 1, IDCANCEL, "", 1},
  };
  for (const Case& c : cases) {
    Restart();
    // Deleting rating.dat makes the file hold at most this case's line, so ReadFile can be
    // compared whole.
    std::remove((folder + "rating.dat").c_str());
    computer = 'b';
    oktomove = 1;
    view.dialog_script = [&c](GuiDialog* d) {
      auto* a = static_cast<AdjudicateDlg*>(d);
      // The dialog opens with no result chosen and not rated.
      EXPECT_EQ(a->radio, 0);
      EXPECT_EQ(a->rated, 0);
      if (c.radio) UI_DialogAct(d, c.radio);
      a->rated = c.rated;
      // rated is set and then acted on, the way the checkbox is clicked.
      UI_DialogAct(d, IDC_RATED_GAME);
      UI_DialogAct(d, c.button);
    };
    UI_AdjudicateDialog();
    EXPECT_EQ(ReadFile(folder + "rating.dat"), c.line);
    EXPECT_EQ(oktomove, c.oktomove);
    // An adjudicated game's clocks stand; the engine was not searching.
    if (c.button == IDOK) {
      // On OK, pausing the clocks is the only line sent, whichever result was chosen.
      EXPECT_EQ(shell.sent, std::vector<std::string>{"pause_clock 1"});
    } else {
      EXPECT_TRUE(shell.sent.empty());
    }
  }
  // A fresh folder with one win: 2500 + 400.
  EXPECT_EQ(prefs.human_rating, 1000);
  // A fresh rating.dat makes this win the only rated game, hence "After 1 games" in the box.
  Restart();
  std::remove((folder + "rating.dat").c_str());
  view.dialog_script = [](GuiDialog* d) {
    UI_DialogAct(d, IDC_RADIO_1);
    static_cast<AdjudicateDlg*>(d)->rated = 1;
    UI_DialogAct(d, IDOK);
  };
  UI_AdjudicateDialog();
  EXPECT_EQ(prefs.human_rating, 2900);
  EXPECT_EQ(view.calls.back(), "box Velmor|After 1 games, your rating is 2900|1");
}

// The About dialog shows its title and text and sends nothing. Its only view call is opening
// dialog 101.
TEST_F(DialogsTest, AboutShowsItsText) {
  view.dialog_script = [](GuiDialog* d) {
    auto* a = static_cast<AboutDlg*>(d);
    EXPECT_EQ(a->title, "About Velmor");
    EXPECT_EQ(a->text, "Velmor 1.0");
    UI_DialogAct(d, IDOK);
  };
  UI_AboutDialog();
  EXPECT_EQ(view.calls, (std::vector<std::string>{"dialog 101"}));
}

// With no view, each dialog acts as cancelled: time control and adjudication send nothing,
// promotion falls back to the queen, and no dialog is left current.
TEST_F(DialogsTest, AViewWithoutDialogsCancels) {
  UI_SetView(nullptr);
  tc = {TCK_TOURNAMENT, 40, 7200, 0, 0};
  UI_TimeControlDialog();
  UI_AdjudicateDialog();
  EXPECT_EQ(UI_PromoteDialog(), 'Q');
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_EQ(UI_CurrentDialog(), nullptr);
}

// ---- Set Engine Parameters ----

class EngineParamsTest : public GuiCoreTest {
 protected:
  // The lines UI_ApplyParams sends for the current settings.
  std::vector<std::string> ApplyLines() {
    // The lines UI_ApplyParams sends are cut back off shell.sent, so a test can compare against
    // them without changing what it recorded.
    size_t from = shell.sent.size();
    UI_ApplyParams();
    std::vector<std::string> lines = SentFrom(from);
    shell.sent.resize(from);
    return lines;
  }
};

TEST_F(EngineParamsTest, ListShowAndTake) {
  WriteFile(folder + "velmor.ini", "[Engine]\nttable_size=4096\n");
  WriteFile(folder + "alt.ini", "[Preferences]\n");
  WriteFile(folder + "notes.txt", "");
  mkdir((folder + "dir.ini").c_str(), 0700);
  Restart();
  prefs.attention = -1;
  view.dialog_script = [](GuiDialog* d) {
    auto* e = static_cast<EngineParamsDlg*>(d);
    EXPECT_EQ(e->files, (std::vector<std::string>{"alt.ini", "velmor.ini"}));
    EXPECT_EQ(e->selected, 1);
    EXPECT_EQ(e->number[0], "-1");  // shown as it is, and refused at OK
    EXPECT_EQ(e->number[ENGINE_NUMBERS - 1], "4096");
    // Every checkbox starts set from these settings.
    for (int i = 0; i < ENGINE_CHECKS; i++) EXPECT_EQ(e->checked[i], 1) << i;
    e->checked[0] = 0;  // Selective Search
    e->number[1] = "7";  // Quiescence depth
    // The first OK is refused for attention -1, the second for a table size of 0, the third for
    // 1048577 (one past 1048576), hence the 3 boxes. The fourth OK is taken.
    UI_DialogAct(d, IDOK);
    EXPECT_FALSE(d->closed);
    e->number[0] = "100";
    e->number[ENGINE_NUMBERS - 1] = "0";
    UI_DialogAct(d, IDOK);
    EXPECT_FALSE(d->closed);
    e->number[ENGINE_NUMBERS - 1] = "1048577";
    UI_DialogAct(d, IDOK);
    EXPECT_FALSE(d->closed);
    e->number[ENGINE_NUMBERS - 1] = "1048576";
    UI_DialogAct(d, IDOK);
  };
  UI_EngineParamsDialog();
  EXPECT_EQ(Boxes(), 3);
  EXPECT_EQ(prefs.selectivity, 0);
  EXPECT_EQ(prefs.capture_search_depth, 7);
  EXPECT_EQ(prefs.ttable_size, 1048576);
  EXPECT_EQ(prefs.attention, 100);
  EXPECT_EQ(shell.sent, ApplyLines());
  // What OK sent is exactly a full apply of the new settings, 22 lines.
  EXPECT_EQ(shell.sent.size(), 22u);
  EXPECT_TRUE(WasSent("set_options ttable_size 1048576"));
  EXPECT_TRUE(WasSent("set_options selectivity 0"));
  EXPECT_EQ(ini_file, folder + "velmor.ini");
}

// Every number field is checked against its range before anything is
// sent: one message names the first field outside it and its range, the
// dialog stays open, and no setting changes.
TEST_F(EngineParamsTest, AValueOutsideItsFieldsRangeIsNamedAndNothingIsSent) {
  struct Case {
    // Index 0 is Attention, 1 Quiescence depth, 2 Pawn, 3 Knight, 4 Bishop, 6 Queen, and the last
    // is the transposition table size.
    int field;  // index in ENGINE_NUMBER_CONTROLS
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {6, "99999", "Queen must be a whole number from 0 to 32767."},
      {0, "70000", "Attention must be a whole number from 0 to 32767."},
      {2, "-300", "Pawn must be a whole number from 0 to 32767."},
      {6, "-5", "Queen must be a whole number from 0 to 32767."},
      {1, "32768", "Quiescence depth must be a whole number from 0 to 32767."},
      {ENGINE_NUMBERS - 1, "99999999999", "Transposition table size (KB) must be a whole number from 1 to 1048576."},
      {ENGINE_NUMBERS - 1, "0", "Transposition table size (KB) must be a whole number from 1 to 1048576."},
      {3, "3x0", "Knight must be a whole number from 0 to 32767."},
      {4, "", "Bishop must be a whole number from 0 to 32767."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A copy of prefs is taken before the dialog, for comparing each setting afterwards.
    const tGUIPREFS before = prefs;
    view.calls.clear();
    shell.sent.clear();
    bool closed = true;
    view.dialog_script = [&c, &closed](GuiDialog* d) {
      auto* e = static_cast<EngineParamsDlg*>(d);
      // A checkbox is flipped too, to show that a refused number keeps the check change from being
      // taken as well.
      e->checked[0] = !e->checked[0];
      e->number[c.field] = c.typed;
      UI_DialogAct(d, IDOK);
      closed = d->closed;
    };
    UI_EngineParamsDialog();
    EXPECT_FALSE(closed);
    // The only view calls are opening dialog 120 and the one box.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"dialog 120", std::string("box Velmor|") + c.message + "|1"}));
    EXPECT_TRUE(shell.sent.empty());
    // Each engine setting is compared through a pointer to its member of tGUIPREFS.
    for (int tGUIPREFS::*f : {&tGUIPREFS::selectivity, &tGUIPREFS::attention, &tGUIPREFS::capture_search_depth,
                              &tGUIPREFS::pawn_value, &tGUIPREFS::knight_value, &tGUIPREFS::bishop_value,
                              &tGUIPREFS::rook_value, &tGUIPREFS::queen_value, &tGUIPREFS::ttable_size})
      EXPECT_EQ(prefs.*f, before.*f);
  }
  // The ends of each range are taken.
  view.calls.clear();
  // 0, 32767 and 1, the ends of the ranges, are taken and sent as typed.
  view.dialog_script = [](GuiDialog* d) {
    auto* e = static_cast<EngineParamsDlg*>(d);
    e->number[0] = "0";
    e->number[6] = "32767";
    e->number[ENGINE_NUMBERS - 1] = "1";
    UI_DialogAct(d, IDOK);
    EXPECT_TRUE(d->closed);
  };
  UI_EngineParamsDialog();
  EXPECT_TRUE(WasSent("set_options attention 0"));
  EXPECT_TRUE(WasSent("set_options queen_value 32767"));
  EXPECT_TRUE(WasSent("set_options ttable_size 1"));
}

// A value the shell still refuses is shown to the player in a message box;
// the setting goes back to what the engine holds, and the dialog shows that
// the next time.
TEST_F(EngineParamsTest, AValueTheShellRefusesIsShownAndTheEngineKeepsItsValue) {
  prefs.queen_value = 1060;
  prefs.pawn_value = 100;
  // The handler answers only the queen line with an error and returns false for the others,
  // leaving them to the default shell. Its range, 0 to 1999, is narrower than the dialog's.
  shell.handler = [](const std::string& line) {
    if (line != "set_options queen_value 2000") return false;
    Reply("error set_options queen_value: 2000 does not fit (0 to 1999)");
    return true;
  };
  view.dialog_script = [](GuiDialog* d) {
    auto* e = static_cast<EngineParamsDlg*>(d);
    e->number[2] = "90";
    e->number[6] = "2000";
    UI_DialogAct(d, IDOK);
    EXPECT_TRUE(d->closed);
  };
  UI_EngineParamsDialog();
  // The checks follow UI_RunDeferred(), which is where the error reply has taken effect.
  UI_RunDeferred();
  EXPECT_EQ(prefs.queen_value, 1060);
  // Queen goes back to the 1060 the engine holds and is sent again, while the pawn value of 90
  // from the same OK stays.
  EXPECT_EQ(prefs.pawn_value, 90);
  EXPECT_TRUE(WasSent("set_options queen_value 1060"));
  EXPECT_EQ(view.calls.back(), "box Velmor|set_options queen_value: 2000 does not fit (0 to 1999)|1");
  std::string shown;
  view.dialog_script = [&shown](GuiDialog* d) { shown = static_cast<EngineParamsDlg*>(d)->number[6]; };
  UI_EngineParamsDialog();
  EXPECT_EQ(shown, "1060");
  shell.handler = nullptr;
}

// At the start, a value of the settings file that the shell refuses gives
// way to the setting's default, which the engine gets in its place.
TEST_F(EngineParamsTest, AValueOfTheFileTheShellRefusesGivesWayToTheDefault) {
  // A rook value of 99999 read from the file is refused by the shell. The default 540 replaces it,
  // and it is sent on the very next line after the refused one.
  shell.handler = [](const std::string& line) {
    if (line != "set_options rook_value 99999") return false;
    Reply("error set_options rook_value: 99999 does not fit (-32768 to 32767)");
    return true;
  };
  prefs.rook_value = 99999;
  shell.sent.clear();
  UI_ApplyParams();
  EXPECT_EQ(prefs.rook_value, 540);
  const std::vector<std::string> sent = shell.sent;
  const auto refused = std::find(sent.begin(), sent.end(), "set_options rook_value 99999");
  ASSERT_NE(refused, sent.end());
  ASSERT_NE(refused + 1, sent.end());
  EXPECT_EQ(refused[1], "set_options rook_value 540");
  shell.handler = nullptr;
}

// velmor.ini is empty, so the settings start at their defaults, such as a table size of 1024 and
// an empty pgn_path.
TEST_F(EngineParamsTest, AChosenFileIsAppliedWholeByOkAndForgottenByCancel) {
  WriteFile(folder + "velmor.ini", "");
  WriteFile(folder + "fast.ini",
            "[TimeControl]\nmoves=40\nseconds=7200\noperator_time=2\n"
            "[Engine]\nttable_size=2048\n[Preferences]\nshow_eval=1\npgn_path=/games\n");
  Restart();
  const tGUITIMECONTROL tc_before = tc;
  // Choose fast.ini, then Cancel: nothing is sent and nothing changes; the
  // file written at the end stays velmor.ini, with velmor.ini's values.
  view.dialog_script = [](GuiDialog* d) {
    auto* e = static_cast<EngineParamsDlg*>(d);
    e->selected = 0;
    UI_DialogAct(d, IDC_INI_LIST);
    // Choosing fast.ini in the list only fills the dialog's fields; nothing is taken before OK.
    EXPECT_EQ(e->number[ENGINE_NUMBERS - 1], "2048");
    UI_DialogAct(d, IDCANCEL);
  };
  UI_EngineParamsDialog();
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_EQ(ini_file, folder + "velmor.ini");
  EXPECT_EQ(tc.kind, tc_before.kind);
  EXPECT_EQ(tc.seconds, tc_before.seconds);
  EXPECT_EQ(prefs.show_eval, 0);
  EXPECT_EQ(prefs.ttable_size, 1024);
  EXPECT_EQ(pgn_path, "");
  // So the next OK sends the settings alone.
  view.dialog_script = [](GuiDialog* d) {
    // After that Cancel the list opens on velmor.ini again, at index 1.
    EXPECT_EQ(static_cast<EngineParamsDlg*>(d)->selected, 1);
    UI_DialogAct(d, IDOK);
  };
  UI_EngineParamsDialog();
  EXPECT_EQ(shell.sent, ApplyLines());

  // Chosen and OK: the settings, the time control and eval_info.
  shell.sent.clear();
  view.dialog_script = [](GuiDialog* d) {
    static_cast<EngineParamsDlg*>(d)->selected = 0;
    UI_DialogAct(d, IDC_INI_LIST);
    UI_DialogAct(d, IDOK);
  };
  UI_EngineParamsDialog();
  // ApplyLines() is called after OK, so it already reflects fast.ini's settings, with a table size
  // of 2048.
  std::vector<std::string> expected = ApplyLines();
  EXPECT_EQ(prefs.ttable_size, 2048);
  // After the settings come the time control lines, then eval_info from show_eval=1, then
  // get_clock.
  expected.insert(expected.end(), {"set_level tournament 40 7200", "set_options operator_time 2",
                                   "set_options autoclock 1", "set_options eval_info 1", "get_clock"});
  EXPECT_EQ(shell.sent, expected);
  EXPECT_EQ(ini_file, folder + "fast.ini");

  // And only once.
  shell.sent.clear();
  // A plain OK afterwards sends the settings alone: the file's time control and eval_info went out
  // once, with the OK that chose it.
  view.dialog_script = [](GuiDialog* d) { UI_DialogAct(d, IDOK); };
  UI_EngineParamsDialog();
  EXPECT_EQ(shell.sent, ApplyLines());
}

// velmorx's settings file: key=value lines, no sections.
std::string VelmorxIni() { return ReadFile(std::string(VELMOR_TEST_DATA) + "/../../data/velmorx.ini"); }

TEST_F(EngineParamsTest, OnlyTheGuisOwnSettingsFilesAreOffered) {
  // The list leaves out velmorx.ini with its bare key=value lines, damaged.ini with a line before
  // any section, other.ini with only a foreign section, and blank.ini with no section. lower.ini,
  // whose [engine] section is in lower case, is offered.
  WriteFile(folder + "velmorx.ini", VelmorxIni());
  // velmorx.ini as an older GUI left it: the GUI's sections after its lines.
  WriteFile(folder + "damaged.ini", "ttable_size=32000\n[Engine]\nttable_size=1024\n");
  WriteFile(folder + "other.ini", "[Window]\nx=1\n");
  WriteFile(folder + "blank.ini", "; nothing yet\n\n");
  WriteFile(folder + "alt.ini", "; mine\n[Preferences]\nshow_book=1\n");
  WriteFile(folder + "lower.ini", "[engine]\nponder=0\n[Window]\nx=1\n");
  Restart();  // velmor.ini, the file in use, is not there yet
  std::vector<std::string> files;
  view.dialog_script = [&files](GuiDialog* d) { files = static_cast<EngineParamsDlg*>(d)->files; };
  UI_EngineParamsDialog();
  EXPECT_EQ(files, (std::vector<std::string>{"alt.ini", "lower.ini", "velmor.ini"}));
}

TEST_F(EngineParamsTest, AnotherProgramsFileIsNeverWritten) {
  const std::string velmorx = VelmorxIni();
  WriteFile(folder + "velmorx.ini", velmorx);
  WriteFile(folder + "other.ini", "[Window]\nx=1\n");
  WriteFile(folder + "blank.ini", "; nothing yet\n");
  struct Case {
    const char* file;
    bool written;
  };
  // Files the GUI cannot tell as its own are left alone, with the reason given. A blank file and
  // one not yet there are written.
  const Case cases[] = {{"velmorx.ini", false}, {"other.ini", false}, {"blank.ini", true}, {"new.ini", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string before = ReadFile(folder + c.file);
    ini_file = folder + c.file;
    std::string why;
    // UI_WriteINI reports through why; the text is empty when the file was written.
    EXPECT_EQ(UI_WriteINI(&why), c.written ? INI_WRITTEN : INI_LEFT_ALONE);
    EXPECT_EQ(why, c.written ? "" : folder + c.file + " is not a settings file of Velmor");
    const std::string after = ReadFile(folder + c.file);
    if (c.written) {
      EXPECT_NE(after.find("[Preferences]"), std::string::npos);
    } else {
      EXPECT_EQ(after, before);
    }
  }
  EXPECT_EQ(ReadFile(folder + "velmorx.ini"), velmorx);
}

// A settings file chosen in the list that cannot be read changes nothing:
// the player is told why, and the settings in force stay.
TEST_F(EngineParamsTest, AChosenFileThatCannotBeReadChangesNothing) {
  const std::string path = folder + "velmor.ini";
  // The file in use is a folder, so the list still offers it but reading it fails.
  std::filesystem::create_directory(path);
  Restart();
  prefs.ttable_size = 4096;
  std::vector<std::string> files;
  int selected = -2;
  view.dialog_script = [&](GuiDialog* d) {
    auto* e = static_cast<EngineParamsDlg*>(d);
    files = e->files;
    e->selected = 0;
    UI_DialogAct(d, IDC_INI_LIST);
    selected = e->selected;
    UI_DialogAct(d, IDOK);
  };
  UI_EngineParamsDialog();
  EXPECT_EQ(files, std::vector<std::string>{"velmor.ini"});
  // Choosing it shows one box with the reason for the failure. The selection stays at 0, the
  // settings in force stay at 4096, and OK sends them.
  EXPECT_EQ(view.calls, (std::vector<std::string>{
                            "dialog 120",
                            "box Velmor|The settings file could not be read:\ncannot open " + path + ": it is a folder|1"}));
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(prefs.ttable_size, 4096);
  EXPECT_EQ(ini_file, path);
  EXPECT_TRUE(WasSent("set_options ttable_size 4096"));
}

TEST_F(EngineParamsTest, CancelKeepsTheFileInUse) {
  WriteFile(folder + "velmor.ini", "[Engine]\nttable_size=4096\n");
  const std::string fast = "[Engine]\nttable_size=2048\n";
  WriteFile(folder + "fast.ini", fast);
  Restart();
  view.dialog_script = [](GuiDialog* d) {
    auto* e = static_cast<EngineParamsDlg*>(d);
    e->selected = 0;  // fast.ini
    UI_DialogAct(d, IDC_INI_LIST);
    UI_DialogAct(d, IDCANCEL);
  };
  UI_EngineParamsDialog();
  EXPECT_EQ(ini_file, folder + "velmor.ini");
  // The view's close box without a word is a Cancel too.
  view.dialog_script = [](GuiDialog* d) {
    static_cast<EngineParamsDlg*>(d)->selected = 0;
    UI_DialogAct(d, IDC_INI_LIST);
  };
  UI_EngineParamsDialog();
  EXPECT_EQ(ini_file, folder + "velmor.ini");
  // WriteSettings() returns "" on success. It writes velmor.ini and leaves fast.ini byte for byte
  // as it was.
  ASSERT_EQ(WriteSettings(), "");
  EXPECT_EQ(ReadFile(folder + "fast.ini"), fast);
  EXPECT_NE(ReadFile(folder + "velmor.ini").find("[Preferences]"), std::string::npos);
}

TEST_F(EngineParamsTest, ANewSettingsFileByName) {
  WriteFile(folder + "velmorx.ini", VelmorxIni());
  WriteFile(folder + "alt.ini", "[Preferences]\nshow_book=1\n");
  Restart();
  struct Case {
    const char* typed;
    const char* box;   // the refusal, or "" when taken
    const char* file;  // ini_file afterwards
  };
  // A name without ".ini" gets it added. Another program's file, an existing file, a "/" or a bare
  // ".ini" are refused with a box. Blanks alone or the name of the file in use close the dialog
  // with nothing changed, and " evening " is trimmed to evening.ini.
  const Case cases[] = {
      {"velmorx", "velmorx.ini is not a settings file of Velmor: choose another name.", "velmor.ini"},
      {"velmorx.ini", "velmorx.ini is not a settings file of Velmor: choose another name.", "velmor.ini"},
      {"alt", "The settings file alt.ini exists already: choose it in the list.", "velmor.ini"},
      {"sub/x.ini", "A settings file needs a name of at most 64 characters, without \"/\", in the program folder.",
       "velmor.ini"},
      {".ini", "A settings file needs a name of at most 64 characters, without \"/\", in the program folder.",
       "velmor.ini"},
      {"   ", "", "velmor.ini"},
      {"velmor", "", "velmor.ini"},
      {" evening ", "", "evening.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts from velmor.ini, since the last case switches ini_file to evening.ini.
    ini_file = folder + "velmor.ini";
    view.calls.clear();
    bool closed = false;
    view.dialog_script = [&c, &closed](GuiDialog* d) {
      static_cast<EngineParamsDlg*>(d)->new_file = c.typed;
      UI_DialogAct(d, IDOK);
      closed = d->closed;
    };
    UI_EngineParamsDialog();
    // The dialog closes exactly when no refusal is expected.
    EXPECT_EQ(closed, *c.box == 0);
    if (*c.box) {
      EXPECT_EQ(view.calls.back(), std::string("box Velmor|") + c.box + "|1");
    }
    EXPECT_EQ(ini_file, folder + c.file);
  }
  // The new file is written at the end, with the settings in force.
  ASSERT_EQ(WriteSettings(), "");
  // evening.ini exists only once WriteSettings() runs, and it holds the table size in force, 1024.
  EXPECT_NE(ReadFile(folder + "evening.ini").find("ttable_size=1024"), std::string::npos);
}

}  // namespace
