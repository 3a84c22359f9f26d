// The clipboard commands' texts and the position check.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/core/cliptext.h"
#include "gui/core/dialogs.h"
#include "gui/core/guistate.h"
#include "gui/core/poscheck.h"
#include "gui/core/seams.h"
#include "gui/core/textfile.h"
#include "gui/core/view.h"
#include "guitest.h"
#include "tests/platform/file_size_limit.h"
#include "text/textutil.h"

using namespace guitest;

namespace {

class ClipTextTest : public GuiCoreTest {};

// The file name of a command line's quoted argument.
std::string QuotedArgument(const std::string& line) {
  size_t q1 = line.find('"'), q2 = line.rfind('"');
  return q1 == std::string::npos || q2 == q1 ? "" : line.substr(q1 + 1, q2 - q1 - 1);
}

// Files whose names begin with "tmp" in the current folder.
int TempFiles() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("."))
    n += e.path().filename().string().rfind("tmp", 0) == 0;
  return n;
}

TEST(ClipTransformTest, Game) {
  std::string game = "[Event \"x\"]\n\n1. e4 {a\ncomment} e5 *\n";
  EXPECT_EQ(ClipGameText(game), game);
  std::string big(40000, 'g');
  EXPECT_EQ(ClipGameText(big).size(), 29999u);
  EXPECT_EQ(PastedTextFile("a\r\nb\rc\nd"), "a\nb\nc\nd\n");
  EXPECT_EQ(PastedTextFile("a\r\n"), "a\n\n");
}

const std::string LONG_PREFIX = "8/8/8/8/8/8/8/K6k w - - c0 \"";

TEST(ClipTransformTest, Position) {
  struct Case {
    std::string text, fen;
  };
  const Case cases[] = {
      {"8/8/8/8/8/8/8/K6k w - -\r\n", "8/8/8/8/8/8/8/K6k w - -"},
      {"\n8/8/8/8/8/8/8/K6k\r\nw\n- -", "8/8/8/8/8/8/8/K6k  w - -"},
      {LONG_PREFIX + std::string(300, 'x') + "\";", LONG_PREFIX + std::string(242 - LONG_PREFIX.size(), 'x')},
      {"\r\n \n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipPastedPosition(c.text), c.fen) << c.text;
}

TEST(ClipTransformTest, Diagram) {
  std::string line80 = "; " + std::string(78, '*');
  std::string file = "\n; r n b q k b n r\r\n" + line80 + "\nno semicolon\n";
  EXPECT_EQ(ClipDiagramText(file),
            "\n  r n b q k b n r\n  " + std::string(76, '*') + "\nno semicolon\n");
  std::string many;
  for (int i = 0; i < 20; i++) many += ";  . . . . . . . .\n";
  EXPECT_EQ(ClipDiagramText(many).size(), 255u);
}

TEST(PositionCheckTest, Cases) {
  struct Case {
    const char* fen;
    bool ok;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
      {"4k3/8/8/8/8/8/8/4K3 b", true},
      {"4k3/8/8/8/8/8/8/4K3 w - e6", false},         // no pawn has just passed e6
      {"4k3/8/8/4p3/8/8/8/4K3 w - e6", true},        // the black pawn on e5 has
      {"4k3/8/8/8/8/8/8/4K3 w qkQK -", true},
      {"8/8/8/8/8/8/8/4K3 w - -", false},            // no black king
      {"4k3/8/8/8/8/8/8/3KK3 w - -", false},         // two white kings
      {"4k2P/8/8/8/8/8/8/4K3 w - -", false},         // pawn on rank 8
      {"4k3/8/8/8/8/8/8/p3K3 b - -", false},         // pawn on rank 1
      {"4k3/8/8/8/8/8/8/4K2R w - -", true},
      {"4k2R/8/8/8/8/8/8/4K3 w - -", false},         // Black in check with White to move
      {"4k3/8/8/8/8/3n4/8/4K3 w - -", true},         // White in check, White to move
      {"4k3/8/8/8/8/3n4/8/4K3 b - -", false},        // White in check by a knight, Black to move
      {"4k3/8/8/8/1b6/8/8/4K3 b - -", false},        // ... by a bishop
      {"4k3/8/8/8/8/8/3p4/4K3 b - -", false},        // ... by a pawn
      {"4k3/8/8/8/8/8/4p3/4K3 b - -", true},         // a pawn in front gives no check
      {"4k3/8/8/8/8/8/8/3qK3 b - -", false},         // ... by a queen beside it
      {"4k3/8/8/8/8/8/8/q2NK3 b - -", true},         // the knight blocks the queen
      {"4k3/4K3/8/8/8/8/8/8 w - -", false},          // kings side by side
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNN w - -", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/NNBQKBNN w - -", true},
      {"rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/NNBQKBNN w - -", false},  // 17 white men
      {"4k3/8/8/8/8/8/8/4K3", false},                // no side to move
      {"4k3/8/8/8/8/8/8/4K3 x - -", false},
      {"4k3/8/8/8/8/8/4K3 w - -", false},            // seven ranks
      {"4k3/8/8/8/8/8/8/4K3/8 w - -", false},        // nine ranks
      {"4k4/8/8/8/8/8/8/4K3 w - -", false},          // nine squares
      {"4k2/8/8/8/8/8/8/4K3 w - -", false},          // seven squares
      {"4k3/8/8/8/8/8/8/4X3 w - -", false},
      {"4k3/8/8/8/8/8/8/4K3 w KK -", false},
      {"4k3/8/8/8/8/8/8/4K3 w Kx -", false},
      {"4k3/8/8/8/8/8/8/4K3 w - e3", false},         // White to move: the square is on rank 6
      {"4k3/8/8/8/8/8/8/4K3 w - e", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(UI_CheckFen(c.fen, &reason), c.ok) << c.fen << ": " << reason;
    if (!c.ok) {
      EXPECT_FALSE(reason.empty()) << c.fen;
    }
  }
}

TEST_F(ClipTextTest, CopyGameSavesIntoATemporaryFile) {
  std::string game = "[Event \"?\"]\n\n1. e4 {first\nmove} e5 *\n";
  std::string name;
  shell.handler = [&](const std::string& line) {
    if (line.rfind("save_game ", 0) != 0) return false;
    name = QuotedArgument(line);
    EXPECT_EQ(name.rfind("tmp", 0), 0u) << line;
    WriteFile(name, game);
    return true;
  };
  UI_CopyGame();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(shell.sent[0].rfind("set_pgnheader ", 0), 0u);
  EXPECT_EQ(shell.sent.back(), "save_game \"" + name + "\"");
  EXPECT_EQ(view.calls.back(), "clipboard " + game);
  EXPECT_EQ(TempFiles(), 0);

  game = std::string(40000, 'x');
  UI_CopyGame();
  EXPECT_EQ(view.calls.back(), "clipboard " + std::string(29999, 'x'));
}

TEST_F(ClipTextTest, PasteGameLoadsThroughATemporaryFile) {
  std::string file_text;
  shell.handler = [&](const std::string& line) {
    if (line.rfind("load_game ", 0) != 0) return false;
    file_text = ReadFile(QuotedArgument(line));
    return true;
  };
  computer = 'w';
  UI_PasteText(PASTE_GAME, "[Event \"?\"]\r\n\r\n1. e4 e5 *");
  ASSERT_EQ(shell.sent.size(), 2u);
  EXPECT_EQ(shell.sent[1], "set_ply 0");
  EXPECT_EQ(file_text, "[Event \"?\"]\n\n1. e4 e5 *\n");
  EXPECT_EQ(computer, 'p');
  EXPECT_EQ(TempFiles(), 0);

  // A text the disk cannot take (the file-size limit): nothing is loaded,
  // no work file is left, and the players stay.
  shell.sent.clear();
  computer = 'w';
  {
    FileSizeLimit limit(1000);
    UI_PasteText(PASTE_GAME, ("[Event \"" + std::string(4000, 'e') + "\"]\n\n1. e4 *").c_str());
  }
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_EQ(TempFiles(), 0);
  EXPECT_EQ(computer, 'w');

  // A text the shell cannot load: said, and nothing changes, the players
  // neither.
  shell.sent.clear();
  view.calls.clear();
  shell.handler = [](const std::string& line) {
    if (line.rfind("load_game ", 0) != 0) return false;
    Reply("error load_game: no game 1 in " + QuotedArgument(line) + ": game kept");
    return true;
  };
  computer = 'b';
  UI_PasteText(PASTE_GAME, "no game at all");
  UI_RunDeferred();
  ASSERT_EQ(shell.sent.size(), 1u);
  EXPECT_EQ(computer, 'b');
  EXPECT_EQ(view.calls, (std::vector<std::string>{
                            "box Velmor|The pasted text holds no game that can be loaded: the game is kept.|" +
                                                std::to_string(BOX_EXCLAMATION)}));
  EXPECT_EQ(TempFiles(), 0);
  shell.handler = nullptr;

  // Nothing on the clipboard: nothing happens.
  shell.sent.clear();
  computer = 'w';
  UI_PasteText(PASTE_GAME, "");
  UI_PasteText(PASTE_GAME, nullptr);
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_EQ(computer, 'w');
}

TEST_F(ClipTextTest, PastePositionIsCheckedFirst) {
  computer = 'w';
  UI_PasteText(PASTE_POSITION, "4k3/8/8/8/8/8/8/3KK3 w - -\r\n");
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_EQ(computer, 'w');
  ASSERT_EQ(view.calls.size(), 1u);
  EXPECT_EQ(view.calls[0].rfind("box Velmor|The clipboard holds no position", 0), 0u);

  UI_PasteText(PASTE_POSITION, "4k3/8/8/8/8/8/8/4K3\r\nb - -\r\n");
  ASSERT_FALSE(shell.sent.empty());
  EXPECT_EQ(shell.sent[0], "set_position 4k3/8/8/8/8/8/8/4K3  b - -");
  EXPECT_EQ(shell.sent[1].rfind("set_pgnheader ", 0), 0u);
  EXPECT_EQ(computer, 'p');
}

TEST_F(ClipTextTest, CopyPositionAndDiagram) {
  shell.game.epd = "8/8/8/8/8/8/8/K6k w - -";
  UI_CopyPosition();
  EXPECT_EQ(view.calls.back(), "clipboard 8/8/8/8/8/8/8/K6k w - -");

  shell.handler = [](const std::string& line) {
    if (line != "get_diagram") return false;
    WriteFile("tmp001", "\n; k . . .\n; . K . .\n");
    Reply("diagram tmp001");
    return true;
  };
  UI_CopyDiagram();
  EXPECT_EQ(view.calls.back(), "clipboard \n  k . . .\n  . K . .\n");

  // No diagram: the shell names no file when it cannot write one, or names
  // one that cannot be read. Nothing goes to the clipboard, and the player
  // is told why.
  unlink("tmp001");
  view.calls.clear();
  shell.handler = [](const std::string& line) { return line == "get_diagram"; };
  UI_CopyDiagram();
  EXPECT_EQ(view.calls, (std::vector<std::string>{"box Velmor|The diagram cannot be copied: its work file in the "
                                                  "current folder cannot be written.|" +
                                                  std::to_string(BOX_EXCLAMATION)}));
  view.calls.clear();
  shell.handler = [](const std::string& line) {
    if (line != "get_diagram") return false;
    Reply("diagram tmp001");
    return true;
  };
  UI_CopyDiagram();
  EXPECT_EQ(view.calls, (std::vector<std::string>{"box Velmor|The diagram cannot be copied: its work file tmp001 "
                                                  "cannot be read.|" +
                                                  std::to_string(BOX_EXCLAMATION)}));
}

// The text of a paste may come long after the request: the menu state
// decides anew, and a dialog open at that moment holds it back.
TEST_F(ClipTextTest, ALatePasteIsCheckedAgain) {
  const char* const FEN = "4k3/8/8/8/8/8/8/4K3 w - -";
  int* flags[] = {&analyze_game, &analyze_pgn, &analyze_epd, &setup};
  for (int* f : flags) {
    *f = 1;
    UI_PasteText(PASTE_POSITION, FEN);
    UI_PasteText(PASTE_GAME, "1. e4 *");
    *f = 0;
  }
  EXPECT_TRUE(shell.sent.empty());

  // Inside a dialog's loop: nothing happens until the next yield.
  view.dialog_script = [&](GuiDialog* d) {
    UI_PasteText(PASTE_GAME, "1. d4 *");
    UI_PasteText(PASTE_POSITION, FEN);
    UI_DialogAct(d, IDCANCEL);
  };
  UI_AboutDialog();
  EXPECT_TRUE(shell.sent.empty());
  UI_RunDeferred();
  ASSERT_FALSE(shell.sent.empty());
  EXPECT_EQ(shell.sent[0], std::string("set_position ") + FEN);  // the latest text
  EXPECT_FALSE(WasSent("set_ply 0"));

  // Held back, then an analysis started before the yield: dropped.
  shell.sent.clear();
  UI_AboutDialog();
  analyze_game = 1;
  UI_RunDeferred();
  EXPECT_TRUE(shell.sent.empty());
  analyze_game = 0;

  // A paste that cannot be held back (the deferred-call queue is full) is
  // not made under the dialog: the player is told to paste again.
  view.calls.clear();
  view.dialog_script = [&](GuiDialog* d) {
    FillDeferredQueue();
    UI_PasteText(PASTE_POSITION, FEN);
    UI_DialogAct(d, IDCANCEL);
  };
  UI_AboutDialog();
  UI_RunDeferred();
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_EQ(view.calls, (std::vector<std::string>{"dialog 101",
                                                  "box Velmor|The pasted text came while a dialog was open and "
                                                  "could not be kept: paste it again.|1"}));
}

TEST_F(ClipTextTest, PasteRequestGoesToTheView) {
  UI_RequestPaste(PASTE_POSITION);
  EXPECT_EQ(view.calls.back(), "paste 2");
}

// Ten pixels a character (a UTF-8 character counts once).
int TenPixelsAChar(const std::string& t) {
  int n = 0;
  for (unsigned char c : t) n += (c & 0xC0) != 0x80;
  return 10 * n;
}

// A text fitted to a box of a width, and what the box shows of it.
struct FitCase {
  const char* text;
  int width;
  const char* shown;
};

// A text too wide for its box (a long opening name, the status bar's job)
// is shown cut between characters with "..." after it.
TEST(ElideText, TheLongestStartThatFitsWithItsMark) {
  const FitCase cases[] = {
      {"Ruy Lopez", 90, "Ruy Lopez"},
      {"Ruy Lopez", 200, "Ruy Lopez"},
      {"Ruy Lopez: Closed", 90, "Ruy Lo..."},
      {"Ruy Lopez: Closed", 89, "Ruy L..."},
      {"Réti Opening", 70, "Réti..."},
      {"Réti Opening", 50, "Ré..."},
      {"", 0, ""},
      {"abc", 20, "..."},
      {"abcd", 0, "..."},
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(UI_ElideText(c.text, c.width, TenPixelsAChar), c.shown) << c.text << " " << c.width;
}

// A word too wide for a box that wraps at blanks (a folder's path in the
// book window's note) is broken into lines that fit: after a '/' where one
// fits, else between characters; what fits, and the blanks, stay as they are.
TEST(BreakLongWords, AWordWiderThanTheBoxGoesOnLinesThatFit) {
  const FitCase cases[] = {
      {"No opening book: velmor.vbk", 100, "No opening book: velmor.vbk"},
      {"in /tmp/run-folder/velmor.", 100, "in /tmp/\nrun-folder\n/velmor."},
      {"in /home/a/bb/ccc.", 120, "in /home/a/bb/\nccc."},
      {"abcdefghij", 40, "abcd\nefgh\nij"},
      {"/abcdefgh", 40, "/abc\ndefg\nh"},
      {"Réti Réti-Opening", 40, "Réti Réti\n-Ope\nning"},
      {"a  b\nlongword", 30, "a  b\nlon\ngwo\nrd"},
      {"wide", 0, "w\ni\nd\ne"},
      {"", 10, ""},
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(UI_BreakLongWords(c.text, c.width, TenPixelsAChar), c.shown) << c.text << " " << c.width;
}

}  // namespace
