// Where the windows go: the main window's parts at every board size and
// window height, the windows beside the main window, and the settings'
// places fitted onto a screen where a window manager frames the windows.
#include "gui/core/places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "gui/core/guistate.h"
#include "gui/core/settings.h"

namespace {

// The view's measures: menu bar, status bar, board margin, pane gap.
constexpr GuiMainMeasures MEASURES = {25, 23, 5, 5};
constexpr int SEARCH_H = 27;

struct BoardSize {
  const char* name;
  int w, h;
};
// The board window at the three sizes of the View menu.
const BoardSize BOARDS[] = {{"small", 340, 350}, {"medium", 436, 446}, {"large", 532, 542}};

std::string Show(const GuiRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

bool Overlap(const GuiRect& a, const GuiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class PlacesTest : public ::testing::Test {
 protected:
  void SetUp() override { Board(BOARDS[0]); }
  void TearDown() override { UI_ResetState(); }
  // The settings file's defaults, with the board of that size.
  static void Board(const BoardSize& b) {
    UI_ResetState();
    UI_DefaultSettings(&prefs);
    BoardWndWidth = b.w;
    BoardWndHeight = b.h;
    SearchWndHeight = SEARCH_H;
  }
  // Every part lies in the client area below the menu bar, and no two
  // overlap.
  static void ExpectWhole(const GuiMainLayout& l, int w, int h, const std::string& what) {
    const struct {
      const char* name;
      GuiRect r;
    } parts[] = {{"board", l.board}, {"game", l.game}, {"annotation", l.annotation}, {"search", l.search},
                 {"status", l.status}};
    for (size_t i = 0; i < std::size(parts); i++) {
      const GuiRect& r = parts[i].r;
      EXPECT_TRUE(r.x >= 0 && r.y >= MEASURES.menu_h && r.x + r.w <= w && r.y + r.h <= h)
          << what << ": " << parts[i].name << " at " << Show(r) << " is not inside " << w << "x" << h;
      for (size_t j = i + 1; j < std::size(parts); j++)
        EXPECT_FALSE(Overlap(r, parts[j].r)) << what << ": " << parts[i].name << " " << Show(r) << " overlaps "
                                             << parts[j].name << " " << Show(parts[j].r);
    }
  }
};

// At the smallest size the panes are at their saved places, as ever; a
// taller window (1100x850, as a user makes it) gives its extra height to
// the game pane, and the annotation pane under it moves down by as much,
// at each board size.
TEST_F(PlacesTest, ExtraHeightGoesToTheGamePane) {
  for (const BoardSize& b : BOARDS) {
    Board(b);
    int w0, h0;
    UI_MainWindowMinimum(MEASURES, &w0, &h0);
    const int left = MEASURES.margin + b.w + MEASURES.gap;
    const int pane_x = left > 361 ? left : 361;
    const int bottom = std::max(MEASURES.menu_h + MEASURES.margin + b.h, MEASURES.menu_h + 350 + 100);
    EXPECT_EQ(w0, pane_x + 200 + MEASURES.margin) << b.name;
    EXPECT_EQ(h0, bottom + MEASURES.gap + SEARCH_H + MEASURES.status_h) << b.name;

    const GuiMainLayout at_least = UI_MainWindowLayout(MEASURES, w0, h0);
    EXPECT_EQ(Show(at_least.board), Show({5, 30, b.w, b.h})) << b.name;
    EXPECT_EQ(Show(at_least.game), Show({pane_x, 29, 200, 200})) << b.name;
    EXPECT_EQ(Show(at_least.annotation), Show({pane_x, 375, 200, 100})) << b.name;
    EXPECT_EQ(Show(at_least.search), Show({0, h0 - 23 - SEARCH_H, w0, SEARCH_H})) << b.name;
    EXPECT_EQ(Show(at_least.status), Show({0, h0 - 23, w0, 23})) << b.name;
    ExpectWhole(at_least, w0, h0, std::string(b.name) + " at the smallest size");

    const int W = 1100, H = 850, extra = H - h0;
    const GuiMainLayout tall = UI_MainWindowLayout(MEASURES, W, H);
    EXPECT_EQ(Show(tall.board), Show(at_least.board)) << b.name;
    EXPECT_EQ(Show(tall.game), Show({pane_x, 29, 200, 200 + extra})) << b.name;
    EXPECT_EQ(Show(tall.annotation), Show({pane_x, 375 + extra, 200, 100})) << b.name;
    EXPECT_EQ(Show(tall.search), Show({0, H - 23 - SEARCH_H, W, SEARCH_H})) << b.name;
    ExpectWhole(tall, W, H, std::string(b.name) + " at 1100x850");
  }
}

// The game pane grows under the panes' other arrangements too: an
// annotation pane beside it or above it stays where it is.
TEST_F(PlacesTest, ExtraHeightWithTheAnnotationBesideOrAbove) {
  const struct Case {
    const char* what;
    int game_y, note_x, note_y;
    GuiRect game, note;  // in a window 200 taller than the smallest
  } cases[] = {
      {"annotation below", 4, 361, 350, {361, 29, 200, 400}, {361, 575, 200, 100}},
      {"annotation beside", 4, 600, 4, {361, 29, 200, 400}, {600, 29, 200, 100}},
      {"annotation above", 200, 361, 4, {361, 225, 200, 400}, {361, 29, 200, 100}},
  };
  for (const Case& c : cases) {
    Board(BOARDS[0]);
    prefs.GameWindowY = c.game_y;
    prefs.AnnotateWindowX = c.note_x;
    prefs.AnnotateWindowY = c.note_y;
    int w0, h0;
    UI_MainWindowMinimum(MEASURES, &w0, &h0);
    const GuiMainLayout l = UI_MainWindowLayout(MEASURES, w0, h0 + 200);
    EXPECT_EQ(Show(l.game), Show(c.game)) << c.what;
    EXPECT_EQ(Show(l.annotation), Show(c.note)) << c.what;
    ExpectWhole(l, w0, h0 + 200, c.what);
  }
}

// A window that opens beside the main window (the help window, 530 by
// 385): right of it, level with its top, moved back onto the room where it
// would stick out, its left and top edges kept when the room is too small.
TEST_F(PlacesTest, BesideTheMainWindow) {
  const struct Case {
    const char* what;
    GuiRect main, room;
    int x, y;
  } cases[] = {
      {"room right of it", {0, 0, 640, 530}, {0, 0, 1280, 1024}, 650, 0},
      {"room right of it, framed", {2, 29, 640, 530}, {2, 29, 1276, 993}, 652, 29},
      {"too wide to have it beside", {0, 0, 1100, 850}, {0, 0, 1280, 1024}, 750, 0},
      {"low on the screen", {100, 800, 640, 200}, {0, 0, 1280, 1024}, 750, 639},
      {"screen that does not start at 0", {1280, 30, 400, 300}, {1280, 30, 1024, 738}, 1690, 30},
      {"room smaller than the window", {0, 0, 200, 200}, {0, 0, 400, 300}, 0, 0},
  };
  for (const Case& c : cases) {
    int x = -1, y = -1;
    UI_PlaceBeside(c.main, 530, 385, c.room, &x, &y);
    EXPECT_EQ(std::to_string(x) + "," + std::to_string(y), std::to_string(c.x) + "," + std::to_string(c.y)) << c.what;
  }
}

// The frame around a window from the window manager's frame window: twm's
// (a title bar of 27 and a border of 2 around both), one that only adds a
// title bar, and a frame window no larger than the client area.
TEST_F(PlacesTest, FrameFromTheFrameWindow) {
  const struct Case {
    const char* what;
    GuiRect client, frame_window;
    GuiFrame frame;
  } cases[] = {
      {"twm", {1, 20, 640, 530}, {-1, -9, 644, 561}, {2, 29, 2, 2}},
      {"title bar only", {100, 130, 300, 200}, {100, 100, 300, 230}, {0, 30, 0, 0}},
      {"no larger than the client", {5, 5, 10, 10}, {5, 5, 10, 10}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const GuiFrame f = UI_FrameAround(c.client, c.frame_window);
    EXPECT_EQ(std::vector<int>({f.left, f.top, f.right, f.bottom}),
              std::vector<int>({c.frame.left, c.frame.top, c.frame.right, c.frame.bottom}))
        << c.what;
  }
}

// The settings' places fitted onto a screen of 1280 by 1024 where each
// window gets a frame: the main window's frame, title bar included, and the
// tool windows' frames lie on the screen; a window that fills the screen's
// height (AnnotateWindowHeight=100000 makes the main window as tall as it
// may be) has its title bar at the top of the screen and its frame's lower
// edge at the bottom. Without a frame the places are those fitted to the
// screen itself.
TEST_F(PlacesTest, PlacesFittedWithTheFrame) {
  const GuiRect screen = {0, 0, 1280, 1024};
  const GuiFrame TWM = {2, 29, 2, 2};
  const struct Case {
    const char* what;
    GuiFrame frame;
    GuiRect main_in, main_out;
    int note_h_in, note_h_out;
    int book_x_in, book_y_in, book_x_out, book_y_out;
  } cases[] = {
      {"default place, twm", TWM, {0, 0, 640, 480}, {2, 29, 640, 530}, 100, 100, 100, 100, 100, 100},
      {"default place, no frame", NO_FRAME, {0, 0, 640, 480}, {0, 0, 640, 530}, 100, 100, 100, 100, 100, 100},
      {"tallest pane, twm", TWM, {0, 0, 640, 480}, {2, 29, 640, 993}, 100000, 563, 100, 100, 100, 100},
      {"tallest pane, no frame", NO_FRAME, {0, 0, 640, 480}, {0, 0, 640, 1024}, 100000, 594, 100, 100, 100, 100},
      {"tallest pane, frame assumed", ASSUMED_FRAME, {0, 0, 640, 480}, {8, 32, 640, 984}, 100000, 554, 100, 100, 100,
       100},
      {"bottom right corner, twm", TWM, {900, 900, 640, 480}, {638, 492, 640, 530}, 100, 100, 1270, 1020, 1108, 802},
      {"larger than the screen, twm", TWM, {-50, -50, 3000, 3000}, {2, 29, 1276, 993}, 100, 100, -9, -9, 2, 29},
  };
  for (const Case& c : cases) {
    Board(BOARDS[0]);
    BookWndWidth = 170;
    BookWndHeight = 220;
    prefs.MainWindowX = c.main_in.x;
    prefs.MainWindowY = c.main_in.y;
    prefs.MainWindowWidth = c.main_in.w;
    prefs.MainWindowHeight = c.main_in.h;
    prefs.AnnotateWindowHeight = c.note_h_in;
    prefs.BookWindowX = c.book_x_in;
    prefs.BookWindowY = c.book_y_in;
    UI_FitWindowsToWorkArea(screen, c.frame, MEASURES);
    const GuiRect main = {prefs.MainWindowX, prefs.MainWindowY, prefs.MainWindowWidth, prefs.MainWindowHeight};
    EXPECT_EQ(Show(main), Show(c.main_out)) << c.what;
    EXPECT_EQ(prefs.AnnotateWindowHeight, c.note_h_out) << c.what;
    EXPECT_EQ(std::vector<int>({prefs.BookWindowX, prefs.BookWindowY}), std::vector<int>({c.book_x_out, c.book_y_out}))
        << c.what;
    // The main window holds the panes so fitted, and its frame lies on the
    // screen.
    int min_w, min_h;
    UI_MainWindowMinimum(MEASURES, &min_w, &min_h);
    EXPECT_TRUE(main.w >= min_w && main.h >= min_h) << c.what << ": the main window is smaller than " << min_w << "x"
                                                     << min_h;
    const GuiRect& shown = main;
    const GuiFrame& f = c.frame;
    EXPECT_TRUE(shown.x - f.left >= 0 && shown.y - f.top >= 0 && shown.x + shown.w + f.right <= screen.w &&
                shown.y + shown.h + f.bottom <= screen.h)
        << c.what << ": the main window's frame is not on the screen: " << Show(shown);
    if (c.note_h_in == 100000) {
      EXPECT_EQ(shown.y + shown.h + f.bottom, screen.h) << c.what << ": the main window does not reach the bottom";
    }
  }
}

// A game pane taller than the screen (GameWindowHeight edited by hand)
// takes the annotation pane under it: both fit one above the other, and the
// main window, search pane and status bar with them, lies on the screen, at
// every board size, with a frame and without.
TEST_F(PlacesTest, ATallGamePaneAndTheAnnotationUnderItFitTheScreen) {
  const GuiRect screen = {0, 0, 1280, 1024};
  const struct Frame {
    const char* what;
    GuiFrame frame;
  } frames[] = {{"twm", {2, 29, 2, 2}}, {"no frame", NO_FRAME}};
  const int heights[] = {900, 1200, 100000};
  for (const BoardSize& b : BOARDS) {
    for (const Frame& f : frames) {
      for (int game_h : heights) {
        for (int note_h : {100, 900}) {
          const std::string what = std::string(b.name) + ", " + f.what + ", game pane " + std::to_string(game_h) +
                                   ", annotation " + std::to_string(note_h);
          Board(b);
          UI_DefaultSettings(&prefs);
          prefs.GameWindowHeight = game_h;
          prefs.AnnotateWindowHeight = note_h;
          UI_FitWindowsToWorkArea(screen, f.frame, MEASURES);
          const GuiRect main = {prefs.MainWindowX, prefs.MainWindowY, prefs.MainWindowWidth, prefs.MainWindowHeight};
          int min_w, min_h;
          UI_MainWindowMinimum(MEASURES, &min_w, &min_h);
          EXPECT_GE(main.h, min_h) << what;
          EXPECT_TRUE(main.x - f.frame.left >= 0 && main.y - f.frame.top >= 0 &&
                      main.x + main.w + f.frame.right <= screen.w && main.y + main.h + f.frame.bottom <= screen.h)
              << what << ": the main window is not on the screen: " << Show(main);
          const GuiMainLayout l = UI_MainWindowLayout(MEASURES, main.w, main.h);
          EXPECT_GE(l.game.h, PANE_MIN_H) << what;
          EXPECT_GE(l.annotation.h, PANE_MIN_H) << what;
          EXPECT_LE(l.annotation.y + l.annotation.h, l.search.y) << what << ": the annotation pane is under the search pane";
          EXPECT_LE(l.game.y + l.game.h, l.search.y) << what;
          // The game pane takes what an annotation pane of the usual height
          // leaves it.
          if (note_h == 100) {
            EXPECT_GE(l.game.h, 300) << what;
          }
        }
      }
    }
  }
}

}  // namespace
