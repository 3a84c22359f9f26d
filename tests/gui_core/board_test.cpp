// The board window's behaviour through the core's seams: mouse event
// sequences against the scripted shell (the lines sent), the legal-move
// marks, the slide animation and the loading of the board images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/board.h"
#include "gui/core/dialogs.h"
#include "gui/core/guistate.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"
#include "guitest.h"

namespace {

using namespace guitest;
using Lines = std::vector<std::string>;

const std::string kPieces = std::string(VELMOR_TEST_DATA) + "/../../data/pieces";

// The board in a folder with the committed images, a position set by the
// shell, and nothing sent yet.
class BoardTest : public GuiCoreTest {
 protected:
  void SetUp() override {
    GuiCoreTest::SetUp();
    std::filesystem::copy(kPieces, folder + "pieces", std::filesystem::copy_options::recursive);
    UI_LoadPieceBitmaps();
    SetPosition(START_EPD);
  }

  // The shell announces a position (as after a move or a new game).
  void SetPosition(const std::string& epd) {
    shell.game.epd = epd;
    Reply("position " + epd);
    mark = shell.sent.size();
  }

  Lines Sent() const { return SentFrom(mark); }

  size_t mark = 0;
};

// Centre of a square on the screen.
void Centre(int sq, int* x, int* y) {
  int col, row;
  SquareCell(sq, prefs.boardrotation != 0, &col, &row);
  const BoardGeometry& g = board_geometry;
  *x = g.bdx + col * g.sqwidth + g.sqwidth / 2;
  *y = g.bdy + g.bdextra + row * g.sqheight + g.sqheight / 2;
}

int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// One mouse step: 'd' left press, 'm' move, 'u' left release, on a square
// ("e2") or, with "off", right of the board.
struct Step {
  char kind;
  const char* where;
};

void Do(const Step& s) {
  int x, y;
  if (std::string(s.where) == "off") {
    x = board_geometry.bdx + 8 * board_geometry.sqwidth + 3;
    y = board_geometry.bdy + 100;
  } else {
    Centre(Sq(s.where), &x, &y);
  }
  if (s.kind == 'd') UI_BoardLeftDown(x, y);
  if (s.kind == 'm') UI_BoardMouseMove(x, y);
  if (s.kind == 'u') UI_BoardLeftUp(x, y);
}

TEST_F(BoardTest, DragSequences) {
  struct Case {
    const char* what;
    const char* epd;
    bool rotated;
    std::vector<Step> steps;
    Lines sent;
    int held;  // fsq after the steps
  };
  const char* kPromo = "4k3/4P3/8/8/8/8/3p4/4K3 w - -";
  const std::vector<Case> cases = {
      {"a move", START_EPD, false, {{'d', "e2"}, {'m', "e3"}, {'u', "e4"}}, {"make_move e2e4"}, -1},
      {"back on its own square", START_EPD, false, {{'d', "e2"}, {'m', "e3"}, {'u', "e2"}}, {}, -1},
      {"on a man of its own side", START_EPD, false, {{'d', "g1"}, {'u', "e2"}}, {}, -1},
      {"off the board keeps it held", START_EPD, false, {{'d', "e2"}, {'u', "off"}}, {}, Sq("e2")},
      {"off the board, then a square", START_EPD, false,
       {{'d', "g1"}, {'u', "off"}, {'m', "f3"}, {'d', "f3"}, {'u', "f3"}}, {"make_move g1f3"}, -1},
      {"a man of the other side", START_EPD, false, {{'d', "e7"}, {'u', "e5"}}, {}, -1},
      {"an empty square", START_EPD, false, {{'d', "e4"}, {'u', "e5"}}, {}, -1},
      {"onto the other side's man", "4k3/8/8/8/8/3p4/4P3/4K3 w - -", false, {{'d', "e2"}, {'u', "d3"}},
       {"make_move e2d3"}, -1},
      {"Black to move", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", false,
       {{'d', "e7"}, {'u', "e5"}}, {"make_move e7e5"}, -1},
      {"White's man with Black to move", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", false,
       {{'d', "d2"}, {'u', "d4"}}, {}, -1},
      {"a white pawn to the last rank", kPromo, false, {{'d', "e7"}, {'u', "d8"}}, {"make_move e7d8=Q"}, -1},
      {"a black pawn to the first rank", "4k3/4P3/8/8/8/8/3p4/4K3 b - -", false, {{'d', "d2"}, {'u', "d1"}},
       {"make_move d2d1=Q"}, -1},
      {"a pawn elsewhere", START_EPD, false, {{'d', "d2"}, {'u', "d3"}}, {"make_move d2d3"}, -1},
      {"rotated board", START_EPD, true, {{'d', "e2"}, {'m', "e3"}, {'u', "e4"}}, {"make_move e2e4"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UI_BoardReset();
    prefs.boardrotation = c.rotated;
    SetPosition(c.epd);
    for (const Step& s : c.steps) Do(s);
    // The move is handled from the deferred queue, as a posted message.
    Lines before_queue = Sent();
    UI_RunDeferred();
    Lines sent = Sent();
    EXPECT_EQ(sent, c.sent);
    if (!c.sent.empty()) {
      EXPECT_TRUE(before_queue.empty());
      EXPECT_EQ(oktomove, 1);
      EXPECT_EQ(slide_it, -1);
    }
    EXPECT_EQ(fsq, c.held);
    oktomove = 0;
    slide_it = 0;
  }
}

// A move dropped on the board while the deferred-call queue is full is made
// at once, not lost.
TEST_F(BoardTest, ADropIsMadeAtOnceWhenTheQueueIsFull) {
  FillDeferredQueue();
  for (Step s : {Step{'d', "e2"}, Step{'u', "e4"}}) Do(s);
  EXPECT_EQ(Sent(), Lines{"make_move e2e4"});
  UI_ClearDeferred();
}

// The comment being typed is stored before the move goes out.
TEST_F(BoardTest, PendingCommentFirst) {
  view.annotation = "a sharp line";
  UI_AnnotationEdited();
  for (Step s : {Step{'d', "e2"}, Step{'u', "e4"}}) Do(s);
  UI_RunDeferred();
  EXPECT_EQ(Sent(), (Lines{"set_comment a sharp line", "make_move e2e4"}));
}

// The promotion dialog opens with Queen preset; the piece chosen is sent.
// Under the dialog the board shows the position before the move, not the
// pawn dropped on the man it takes.
TEST_F(BoardTest, PromotionChoice) {
  // The radio button clicked (a control of another dialog changes nothing).
  static int answer;
  static std::vector<uint8_t> before, under_dialog;
  view.dialog_script = [](GuiDialog* d) {
    auto* p = static_cast<PromoteDlg*>(d);
    events.push_back("= dialog " + std::to_string(d->id) + (p->radio == IDC_RADIO_QUEEN ? " Q" : " ?"));
    under_dialog = board_frame.rgb;
    p->radio = answer;
    UI_DialogAct(d, answer);
    UI_DialogAct(d, IDOK);
  };
  struct Case {
    int answer;
    const char* to;
    const char* sent;
  };
  for (const Case& c : {Case{IDC_RADIO_1, "e8", "make_move e7e8=N"}, Case{IDC_RADIO_2, "e8", "make_move e7e8=B"},
                        Case{IDC_RADIO_3, "e8", "make_move e7e8=R"}, Case{IDC_RADIO_QUEEN, "e8", "make_move e7e8=Q"},
                        Case{IDC_RATED_GAME, "e8", "make_move e7e8=Q"}, Case{IDC_RADIO_QUEEN, "d8", "make_move e7d8=Q"}}) {
    SCOPED_TRACE(c.sent);
    answer = c.answer;
    SetPosition("3r3k/4P3/8/8/8/8/8/4K3 w - -");
    before = board_frame.rgb;
    under_dialog.clear();
    const size_t ev = events.size();
    for (Step s : {Step{'d', "e7"}, Step{'m', c.to}, Step{'u', c.to}}) Do(s);
    UI_RunDeferred();
    EXPECT_EQ(Sent(), Lines{c.sent});
    const Lines seen = EventsFrom(ev);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "= dialog 126 Q"), seen.end());
    EXPECT_TRUE(under_dialog == before) << "the board under the dialog is not the position before the move";
  }
}

// A position reply ends a drag, and drops a board move posted but not yet
// handled; the answer to the GUI's own "get_position" changes nothing.
TEST_F(BoardTest, PositionReplyDuringDrag) {
  const std::string after_d4 = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3";
  // During the drag.
  Do({'d', "e2"});
  Do({'m', "e3"});
  SetPosition(after_d4);
  EXPECT_EQ(fsq, -1);
  Do({'u', "e4"});
  UI_RunDeferred();
  EXPECT_EQ(Sent(), Lines{});
  // Between the release and the posted move.
  SetPosition(START_EPD);
  Do({'d', "e2"});
  Do({'u', "e4"});
  SetPosition(after_d4);
  UI_RunDeferred();
  EXPECT_EQ(Sent(), Lines{});
  // The same position again keeps the drag and the move.
  SetPosition(START_EPD);
  Do({'d', "e2"});
  UI_Send("get_position");
  EXPECT_EQ(fsq, Sq("e2"));
  Do({'u', "e4"});
  UI_Send("get_position");
  UI_RunDeferred();
  EXPECT_EQ(Sent(), (Lines{"get_position", "get_position", "make_move e2e4"}));
}

// While an analysis runs no man is picked up, and a move released before it
// started is dropped: a move would end the analysis in the shell.
TEST_F(BoardTest, NoBoardMoveDuringAnAnalysis) {
  int* flags[] = {&analyze_game, &analyze_pgn, &analyze_epd};
  for (int* f : flags) {
    *f = 1;
    Do({'d', "e2"});
    EXPECT_EQ(fsq, -1);
    Do({'u', "e4"});
    UI_RunDeferred();
    EXPECT_EQ(Sent(), Lines{});
    *f = 0;
    // Released before, handled after the analysis started.
    Do({'d', "e2"});
    Do({'u', "e4"});
    *f = 1;
    UI_RunDeferred();
    EXPECT_EQ(Sent(), Lines{});
    *f = 0;
  }
  Do({'d', "e2"});
  Do({'u', "e4"});
  UI_RunDeferred();
  EXPECT_EQ(Sent(), Lines{"make_move e2e4"});
}

// In setup mode a drag edits ui_board and sends nothing; any man may be
// taken, and a drop off the board takes it away.
TEST_F(BoardTest, SetupDrags) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::pair<const char*, char>> squares;
  };
  const std::vector<Case> cases = {
      {"a move", {{'d', "e2"}, {'m', "e3"}, {'u', "e4"}}, {{"e2", ' '}, {"e4", 'P'}}},
      {"a black man while placing white ones", {{'d', "d7"}, {'u', "d5"}}, {{"d7", ' '}, {"d5", 'p'}}},
      {"onto another man", {{'d', "d1"}, {'u', "d8"}}, {{"d1", ' '}, {"d8", 'Q'}}},
      {"off the board", {{'d', "g8"}, {'u', "off"}}, {{"g8", ' '}}},
      {"back on its square", {{'d', "a1"}, {'u', "a1"}}, {{"a1", 'R'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setup = 0;
    SetPosition(START_EPD);
    setup = 1;
    side_to_move = 'w';
    const std::string before(ui_board, 64);
    for (const Step& s : c.steps) Do(s);
    UI_RunDeferred();
    EXPECT_EQ(Sent(), Lines{});
    EXPECT_EQ(fsq, -1);
    std::string expect = before;
    for (const auto& [name, letter] : c.squares) expect[Sq(name)] = letter;
    EXPECT_EQ(std::string(ui_board, 64), expect);
  }
  // A right click in setup mode asks nothing.
  int x, y;
  Centre(Sq("g1"), &x, &y);
  UI_BoardRightDown(x, y);
  EXPECT_EQ(Sent(), Lines{});
  setup = 0;
}

// The two black lines of a frame, probed on the square's left edge halfway
// down, where no man reaches.
bool FramedAt(int sq) {
  int x, y;
  Centre(sq, &x, &y);
  const int left = x - board_geometry.sqwidth / 2;
  bool framed = true;
  for (int px : {left, left + 1}) {
    const uint8_t* p = &board_frame.rgb[(size_t(y) * board_frame.width + px) * 3];
    framed = framed && p[0] == 0 && p[1] == 0 && p[2] == 0;
  }
  return framed;
}

// A right click frames the targets of the square's legal moves once.
TEST_F(BoardTest, LegalMoveMarks) {
  std::string legal;
  // A long list (more than the old 255 characters) with g1's moves at its end.
  for (int i = 0; i < 60; i++) legal += "a2a3 ";
  legal += "e2e4 e2e3 g1f3 g1h3 e7e8q";
  shell.game.legal = legal;
  int x, y;
  Centre(Sq("g1"), &x, &y);
  UI_BoardRightDown(x, y);
  EXPECT_EQ(Sent(), (Lines{"get_legal_moves", "get_prev_move"}));
  for (int sq = 0; sq < 64; sq++) EXPECT_EQ(FramedAt(sq), sq == Sq("f3") || sq == Sq("h3")) << sq;
  UI_BoardRedraw();
  for (int sq = 0; sq < 64; sq++) EXPECT_FALSE(FramedAt(sq)) << sq;

  // An empty square, or a click off the board.
  mark = shell.sent.size();
  const size_t ev = events.size();
  Centre(Sq("e4"), &x, &y);
  UI_BoardRightDown(x, y);
  EXPECT_EQ(Sent(), (Lines{"get_legal_moves", "get_prev_move"}));
  EXPECT_EQ(EventsFrom(ev).back(), "= board");
  for (int sq = 0; sq < 64; sq++) EXPECT_FALSE(FramedAt(sq)) << sq;
  mark = shell.sent.size();
  UI_BoardRightDown(board_geometry.width - 2, y);
  EXPECT_EQ(Sent(), Lines{});
}

// The last move is framed on both squares after each redraw.
TEST_F(BoardTest, LastMoveFramed) {
  shell.game.prev_move = "g1f3";
  UI_UpdateBoard(1);
  for (int sq = 0; sq < 64; sq++) EXPECT_EQ(FramedAt(sq), sq == Sq("g1") || sq == Sq("f3")) << sq;
  shell.game.prev_move = "none";
  Reply("prev_move none");
  UI_BoardRedraw();
  for (int sq = 0; sq < 64; sq++) EXPECT_FALSE(FramedAt(sq)) << sq;
}

TEST(SlideSteps, Table) {
  struct Case {
    int delay, d, steps;
  };
  const Case cases[] = {
      {300, 1, 18}, {300, 2, 24}, {300, 3, 30}, {300, 7, 54}, {100, 1, 6}, {50, 1, 3},
      {10, 7, 3},   {0, 4, 3},    {-300, 2, 3}, {300, 0, 3},  {2147483647, 7, SLIDE_MAX_STEPS},
  };
  for (const Case& c : cases) EXPECT_EQ(SlideSteps(c.delay, c.d), c.steps) << c.delay << " " << c.d;
}

// The engine's move e7e5 slides from e7 to e5: 24 steps of 10 ms for two
// squares, the man held on e7 meanwhile, no events handled, and ui_board
// as before afterwards.
TEST_F(BoardTest, SlideOfAMove) {
  struct Frame {
    int held, x, y;
    char on_from;
  };
  static std::vector<Frame> frames;
  static int pumps;
  frames.clear();
  pumps = 0;
  GuiView v = gui_view;
  v.board_changed = [] { frames.push_back({fsq, held_x, held_y, ui_board[Sq("e7")]}); };
  v.pump = [] { pumps++; };
  UI_SetView(&v);
  for (bool rotated : {false, true}) {
    SCOPED_TRACE(rotated ? "rotated" : "upright");
    prefs.boardrotation = rotated;
    frames.clear();
    shell.game.prev_move = "e7e5";
    Reply("move e7e5");
    EXPECT_EQ(slide_it, 1);
    const size_t ev = events.size();
    SetPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6");
    const std::string after(ui_board, 64);
    ASSERT_EQ(frames.size(), 25u);  // 24 steps and the redraw
    int x0, y0, x1, y1;
    Centre(Sq("e7"), &x0, &y0);
    Centre(Sq("e5"), &x1, &y1);
    // Whole-number steps, products first: 2 rows of 40 pixels in 24 steps.
    const int dir = rotated ? -1 : 1;
    EXPECT_EQ(y1 - y0, dir * 80);
    for (int i = 0; i < 24; i++) {
      EXPECT_EQ(frames[i].held, Sq("e7"));
      EXPECT_EQ(frames[i].on_from, 'p');
      EXPECT_EQ(frames[i].x, x0);
      EXPECT_EQ(frames[i].y, y0 + dir * 2 * i * 40 / 24) << i;
    }
    EXPECT_EQ(frames[1].y, y0 + dir * 3);
    EXPECT_EQ(frames[23].y, y0 + dir * 76);
    EXPECT_EQ(frames[24].held, -1);
    EXPECT_EQ(frames[24].on_from, ' ');
    EXPECT_EQ(std::string(ui_board, 64), after);
    int flushes = 0;
    for (const std::string& e : EventsFrom(ev)) flushes += e == "= flush 10";
    EXPECT_EQ(flushes, 24);
    EXPECT_EQ(pumps, 0);
    EXPECT_EQ(slide_it, 0);
  }
  // A move made on the board is not animated.
  frames.clear();
  Do({'d', "g1"});
  Do({'u', "f3"});
  UI_RunDeferred();
  frames.clear();
  shell.game.prev_move = "g1f3";
  Reply("move g1f3");
  SetPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -");
  EXPECT_EQ(frames.size(), 1u);
}

// Board Size picks the set (an unknown size the small one); a missing
// square style leaves plain squares, a style naming a folder is taken as the
// default one, and no images at all give plain squares of the default size.
TEST_F(BoardTest, LoadingTheSets) {
  struct Case {
    int style;
    const char* square_style;
    int width, height;
    bool squares;
  };
  const Case cases[] = {
      {0, "default", 340, 350, true},  {1, "default", 436, 446, true}, {2, "default", 532, 542, true},
      {7, "default", 340, 350, true},  {0, "marble", 340, 350, false}, {0, "../small/default", 340, 350, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    prefs.piece_style = c.style;
    std::snprintf(prefs.square_style, sizeof prefs.square_style, "%s", c.square_style);
    UI_LoadPieceBitmaps();
    EXPECT_EQ(BoardWndWidth, c.width);
    EXPECT_EQ(BoardWndHeight, c.height);
    EXPECT_EQ(piece_bitmap[SLOT_DARK].empty(), !c.squares);
    EXPECT_FALSE(piece_bitmap[7].empty());
  }
  std::filesystem::remove_all(folder + "pieces");
  prefs.piece_style = 0;
  UI_LoadPieceBitmaps();
  EXPECT_EQ(BoardWndWidth, 340);
  EXPECT_EQ(BoardWndHeight, 350);
  UI_BoardLayout();
  EXPECT_EQ(board_frame.width, 340);
  EXPECT_EQ(board_frame.height, 350);
}

// The files that could not be read are named in one message box, with the
// folder they were looked for in; nothing is said when every file was read.
TEST_F(BoardTest, UnreadImagesAreNamed) {
  const std::string small = folder + "pieces/small/";
  auto box = [&](const char* names) {
    return "box Velmor|These board images could not be read from\n" + small + ":\n" + names +
           "\n\nSquares without an image are drawn plain, men without one as discs.|1";
  };
  struct Case {
    const char* what;
    std::function<void()> prepare;
    const char* square_style;
    std::string box;  // "" none
  };
  const Case cases[] = {
      {"every image read", [] {}, "default", ""},
      {"unknown square style", [] {}, "marble", box("marble_lt.bmp marble_dk.bmp")},
      {"a man missing, one unreadable",
       [&] {
         std::filesystem::remove(small + "wk.bmp");
         WriteFile(small + "bq.bmp", "BM not an image");
       },
       "default", box("wk.bmp bq.bmp")},
      {"no folder", [&] { std::filesystem::remove_all(folder + "pieces"); }, "default",
       box("default_lt.bmp default_dk.bmp wp.bmp wn.bmp wb.bmp wr.bmp wq.bmp\n"
           "wk.bmp bp.bmp bn.bmp bb.bmp br.bmp bq.bmp bk.bmp")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    std::snprintf(prefs.square_style, sizeof prefs.square_style, "%s", c.square_style);
    UI_LoadPieceBitmaps();
    view.calls.clear();
    EXPECT_EQ(UI_ReportUnreadImages(), !c.box.empty());
    EXPECT_EQ(view.calls, c.box.empty() ? Lines{} : Lines{c.box});
  }
}

}  // namespace
