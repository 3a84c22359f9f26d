// Keyboard entry of the main window.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/commands.h"
#include "gui/core/guistate.h"
#include "gui/core/keys.h"
#include "gui/core/menuids.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "guitest.h"

using namespace guitest;

namespace {

// Tests the main window's keyboard entry by feeding keys to UI_KeyChar and UI_KeyUp, then checking
// the lines the fake shell received, the view's calls and the typed text left in keybuffr. Each
// case calls Restart, changes globals such as the analysis flags, types its keys, and only then
// runs the calls the keys posted. Commands from Enter and the brackets are posted rather than sent
// at once, so checks come after UI_RunDeferred. UI_MemoryText is also tested directly on
// meminfo-style text.
class KeysTest : public GuiCoreTest {};

// Types the keys: "\b" is Backspace, "\r" Enter. The calls that keys post
// run afterwards, as from the next yield.
void Type(const std::string& keys) {
  // Only Enter and Backspace are mapped to key codes. Every other character, a tab included,
  // reaches UI_KeyChar as its char value, so filtering control characters is left to the key
  // handler.
  for (char c : keys) UI_KeyChar(c == '\r' ? int(KEY_ENTER) : c == '\b' ? int(KEY_BACKSPACE) : c);
  // Posted calls run once, after the whole sequence, so a command posted by Enter or a bracket
  // goes out only after every key is typed.
  UI_RunDeferred();
}

struct KeyCase {
  const char* name;
  std::function<void()> set;
  std::string keys;
  std::vector<std::string> sent;
  std::string left;  // the typed text left over
};

TEST_F(KeysTest, KeySequencesSendTheirLines) {
  // Typing 80 characters and Enter sends only 79 of them: the 80th is dropped, so the buffer never
  // holds more than 79.
  const std::string eighty(80, 'a');
  const std::vector<KeyCase> cases = {
      {"a typed move", [] {}, "e2e4\r", {"make_move e2e4"}, ""},
      {"Backspace takes the last character back", [] {}, "e2e4x\b\r", {"make_move e2e4"}, ""},
      {"Backspace with nothing typed", [] {}, "\b\bNf3\r", {"make_move Nf3"}, ""},
      {"Enter alone sends nothing", [] {}, "\r", {}, ""},
      {"[ first takes a move back", [] {}, "[", {"back"}, ""},
      {"] first replays a move", [] {}, "]", {"forward"}, ""},
      {"[ after other characters is part of the text", [] {}, "e[\r", {"make_move e["}, ""},
      {"the 80th character is dropped", [] {}, eighty + "\r", {"make_move " + eighty.substr(1)},
       ""},
      {"text stays until Enter", [] {}, "e2", {}, "e2"},
      {";; toggles the values and sends nothing", [] {}, ";;\r", {}, ""},
      {"[ during an analysis sends nothing", [] { analyze_game = 1; }, "[", {}, ""},
      {"] during an analysis sends nothing", [] { analyze_epd = 1; }, "]", {}, ""},
      {"a typed move during an analysis is refused", [] { analyze_pgn = 1; }, "e2e4\r", {}, ""},
      {"control characters are not typed", [] {}, "e2\te4\r", {"make_move e2e4"}, ""},
      // The shell drops the engine's search for the new position; the board
      // follows the shell's answer, so the two games stay one.
      {"a move while the engine thinks on its turn",
       [] {
         // The engine plays white and is searching, yet the typed move is still sent to the shell.
         computer = 'w';
         searching = 1;
       },
       "e2e4\r", {"make_move e2e4"}, ""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the state before every case, so one case's set lambda does not carry over into the
    // next.
    Restart();
    c.set();
    Type(c.keys);
    EXPECT_EQ(shell.sent, c.sent);
    EXPECT_EQ(std::string(keybuffr, static_cast<size_t>(kbcnt)), c.left);
    // kbcnt must equal the C-string length, so the buffer stays terminated right at kbcnt.
    EXPECT_EQ(std::strlen(keybuffr), static_cast<size_t>(kbcnt));
  }
}

TEST_F(KeysTest, ATypedMoveLetsTheEngineAnswerAndStoresThePendingComment) {
  oktomove = 0;
  view.annotation = "my note";
  // The edited annotation is kept pending and goes out as set_comment ahead of the typed move.
  UI_AnnotationEdited();
  Type("e4\r");
  EXPECT_EQ(shell.sent, std::vector<std::string>({"set_comment my note", "make_move e4"}));
  EXPECT_EQ(oktomove, 1);
}

TEST_F(KeysTest, DoubleSemicolonTogglesTheValueDisplay) {
  Type(";;\r");
  EXPECT_EQ(prefs.show_values, 1);
  // Toggling redraws the board and sends the shell nothing.
  EXPECT_EQ(view.calls.back(), "board");
  Type(";;\r");
  EXPECT_EQ(prefs.show_values, 0);
  EXPECT_TRUE(shell.sent.empty());
}

TEST_F(KeysTest, TheCommandOfABracketIsTestedAgainWhenItRuns) {
  UI_KeyChar('[');
  ASSERT_EQ(UI_DeferredCount(), 1);
  // The posted bracket command checks the analysis flag again when it runs, so nothing is sent.
  analyze_game = 1;  // an analysis starts before the posted command runs
  UI_RunDeferred();
  EXPECT_TRUE(shell.sent.empty());
}

TEST_F(KeysTest, HashShowsTheVariation) {
  // Answers only get_pv. The moves after "pv " end up in the PV box.
  shell.handler = [](const std::string& line) {
    if (line != "get_pv") return false;
    Reply("pv e2e4 e7e5 g1f3");
    return true;
  };
  Type("#");
  EXPECT_EQ(shell.sent, std::vector<std::string>({"get_pv"}));
  EXPECT_EQ(view.calls.back(), "box PV|e2e4 e7e5 g1f3|1");
}

TEST_F(KeysTest, DollarShowsTheMemory) {
  Type("$");
  ASSERT_FALSE(view.calls.empty());
  const std::string& box = view.calls.back();
  EXPECT_EQ(box.rfind("box Memory|TotalMem= ", 0), 0u) << box;
  EXPECT_NE(box.find("\nAvailMem= "), std::string::npos);
  EXPECT_NE(box.find("\nLoad=     "), std::string::npos);
  EXPECT_TRUE(shell.sent.empty());
}

TEST(MemoryText, FiguresFromMeminfo) {
  char out[256];
  ASSERT_TRUE(UI_MemoryText("MemTotal:       1000 kB\nMemFree:  10 kB\nMemAvailable:    250 kB\n",
                            out, sizeof out));
  // Worked numbers: 1000 kB times 1024 is 1024000, 250 kB gives 256000, and the load is 100 minus
  // 250*100/1000, which is 75. MemFree is not used.
  EXPECT_STREQ(out, "TotalMem= 1024000\nAvailMem= 256000\nLoad=     75\n");
  // Without a MemAvailable line, or with empty text, the call fails.
  EXPECT_FALSE(UI_MemoryText("MemTotal: 1000 kB\n", out, sizeof out));
  EXPECT_FALSE(UI_MemoryText("", out, sizeof out));
}

TEST_F(KeysTest, PageKeysLoadTheNeighboursOnlyWhenTheMenuOffersThem) {
  curr_open = 1;
  pgnfile = "games.pgn";
  pgn_max = 3;
  pgn_cnt = 2;
  // With game 2 of 3 open, Page Down loads game 3, then Page Up loads game 2. Each load is
  // followed by set_ply 0.
  UI_KeyUp(KEY_PAGE_DOWN);
  UI_KeyUp(KEY_PAGE_UP);
  EXPECT_EQ(shell.sent, std::vector<std::string>({"load_game \"games.pgn\" 3", "set_ply 0",
                                                  "load_game \"games.pgn\" 2", "set_ply 0"}));
  shell.sent.clear();
  // Either an analysis or setup mode disables the page keys.
  analyze_game = 1;
  UI_KeyUp(KEY_PAGE_DOWN);
  analyze_game = 0;
  setup = 1;
  UI_KeyUp(KEY_PAGE_UP);
  EXPECT_TRUE(shell.sent.empty());
}

}  // namespace
