#include "gui/core/board.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/core/client.h"
#include "gui/core/commands.h"
#include "gui/core/dialogs.h"
#include "gui/core/guistate.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"

BoardImage piece_bitmap[BOARD_SLOTS];
BoardGeometry board_geometry;
BoardFrame board_frame;
int fsq = -1, tsq = -1;
int held_x, held_y;
uint8_t hh[64];

// Files of slots 2..13.
static const char* const man_files[BOARD_SLOTS - SLOT_FIRST_MAN] = {
    "wp.bmp", "wn.bmp", "wb.bmp", "wr.bmp", "wq.bmp", "wk.bmp",
    "bp.bmp", "bn.bmp", "bb.bmp", "br.bmp", "bq.bmp", "bk.bmp"};

// Slide factors by the distance of the move, in tenths.
static const int ff[8] = {0, 6, 8, 10, 12, 14, 16, 18};

// The files the last loading could not read, and the folder it read from.
static std::vector<std::string> unread_images;
static std::string images_folder;

// The target of a running slide: drawn empty until the man arrives.
static int slide_target = -1;
// The position a drag started on, to notice a new one.
static char drag_board[64];
static int drag_side;
// The board move posted at a release and not yet handled, -1 none.
static int pending_move = -1;

const char* PieceFolder(int piece_style) {
  static const char* const folders[3] = {"small", "medium", "large"};
  return folders[piece_style >= 0 && piece_style < 3 ? piece_style : 0];
}

static std::string ImagesFolder() { return prog_path + "pieces/" + PieceFolder(prefs.piece_style) + "/"; }

bool UI_GetBitmap(const char* file, int slot) {
  BoardImage& img = piece_bitmap[slot];
  img = BoardImage();
  if (!LoadBmpFile(ImagesFolder() + file, &img)) return false;
  if (slot >= SLOT_FIRST_MAN) ApplyColourKey(&img);
  return true;
}

// Loads one slot and notes the file when it could not be read.
static void LoadSlot(const std::string& file, int slot) {
  if (!UI_GetBitmap(file.c_str(), slot)) unread_images.push_back(file);
}

void UI_LoadPieceBitmaps() {
  unread_images.clear();
  images_folder = ImagesFolder();
  // The square style is a name stem: one without a folder in it.
  std::string style = prefs.square_style;
  if (style.empty() || style.find('/') != std::string::npos) style = "default";
  LoadSlot(style + "_lt.bmp", SLOT_LIGHT);
  LoadSlot(style + "_dk.bmp", SLOT_DARK);
  for (int slot = SLOT_FIRST_MAN; slot < BOARD_SLOTS; slot++) LoadSlot(man_files[slot - SLOT_FIRST_MAN], slot);
  board_geometry = ComputeBoardGeometry(piece_bitmap);
  BoardWndWidth = board_geometry.width;
  BoardWndHeight = board_geometry.height;
}

// File names shown on one line of the message.
constexpr size_t UNREAD_NAMES_A_LINE = 7;

bool UI_ReportUnreadImages() {
  if (unread_images.empty()) return false;
  std::string text = "These board images could not be read from\n" + images_folder + ":\n";
  for (size_t i = 0; i < unread_images.size(); i++) {
    if (i > 0) text += i % UNREAD_NAMES_A_LINE ? " " : "\n";
    text += unread_images[i];
  }
  text += "\n\nSquares without an image are drawn plain, men without one as discs.";
  gui_view.message_box(text.c_str(), "Velmor", BOX_EXCLAMATION);
  return true;
}

void UI_BoardLayout() {
  board_geometry.width = BoardWndWidth;
  board_geometry.height = BoardWndHeight;
  LayoutBoard(&board_geometry);
  UI_BoardRedraw();
}

int UI_DetectSquare(int x, int y) { return BoardHitTest(board_geometry, prefs.boardrotation != 0, x, y); }

// Square of a coordinate such as "e2" at text[0..1], or -1.
static int ParseSquare(const char* text) {
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
  return (text[0] - 'a') + 8 * (text[1] - '1');
}

// From- and to-square of lastmv, false when it names no move.
static bool LastMove(int* from, int* to) {
  if (lastmv.size() < 4 || lastmv == "none") return false;
  *from = ParseSquare(lastmv.c_str());
  *to = ParseSquare(lastmv.c_str() + 2);
  return *from >= 0 && *to >= 0;
}

void UI_BoardRedraw() {
  BoardScene scene;
  scene.board = ui_board;
  scene.side_to_move = side_to_move;
  scene.rotated = prefs.boardrotation != 0;
  if (!LastMove(&scene.last_from, &scene.last_to)) scene.last_from = scene.last_to = -1;
  scene.marks = hh;
  scene.show_values = prefs.show_values != 0;
  scene.values = pos_value;
  scene.text_width = txtw;
  scene.text_height = txth;
  if (fsq >= 0) {
    scene.held_square = fsq;
    scene.held_letter = static_cast<unsigned char>(ui_board[fsq]);
    scene.held_x = held_x;
    scene.held_y = held_y;
  }
  scene.hidden_square = slide_target;
  RenderBoard(board_geometry, piece_bitmap, scene, &board_frame);
  std::memset(hh, 0, sizeof hh);
  gui_view.board_changed();
}

void UI_UpdateBoard(int) {
  UI_Send("get_prev_move");
  if (slide_it == 1 && lastmv != "none") UI_SlideLastMove();
  UI_BoardRedraw();
  slide_it = 0;
}

int SlideSteps(int animate_delay, int d) {
  d = std::clamp(d, 0, 7);
  // trunc(animate_delay * ff[d]) / 10, in whole numbers.
  const long long n = static_cast<long long>(animate_delay) * ff[d] / 10 / 10;
  return int(std::clamp<long long>(n, SLIDE_MIN_STEPS, SLIDE_MAX_STEPS));
}

void UI_SlideLastMove() {
  int f, t;
  if (slide_it != 1 || !LastMove(&f, &t)) return;
  const char man = ui_board[t];
  if (PcharIndex(static_cast<unsigned char>(man)) <= 0) return;
  const BoardGeometry& g = board_geometry;
  const bool rotated = prefs.boardrotation != 0;
  int cf, rf, ct, rt;
  SquareCell(f, rotated, &cf, &rf);
  SquareCell(t, rotated, &ct, &rt);
  const int x0 = g.bdx + cf * g.sqwidth + g.sqwidth / 2;
  const int y0 = g.bdy + g.bdextra + rf * g.sqheight + g.sqheight / 2;
  const int n = SlideSteps(prefs.animate_delay, std::max(std::abs(rt - rf), std::abs(ct - cf)));

  // The man goes back to its from-square for the animation and is held
  // there; the to-square shows empty until the redraw after the slide.
  const char saved = ui_board[f];
  ui_board[f] = man;
  fsq = f;
  tsq = -1;
  slide_target = t;
  for (int i = 0; i < n; i++) {
    held_x = x0 + (ct - cf) * i * g.sqwidth / n;
    held_y = y0 + (rt - rf) * i * g.sqheight / n;
    UI_BoardRedraw();
    gui_view.board_flush_sleep(SLIDE_STEP_MS);
  }
  fsq = tsq = -1;
  slide_target = -1;
  ui_board[f] = saved;
}

void UI_BoardMove(int wparam) {
  const int from = (wparam & 0xFFF) / 64, to = wparam & 63;
  UI_DoOnBoardMakeMove();
  char text[16] = {char('a' + from % 8), char('1' + from / 8), char('a' + to % 8), char('1' + to / 8), 0};
  const char man = ui_board[from];
  if ((man == 'P' || man == 'p') && (to / 8 == 0 || to / 8 == 7)) {
    // The frame still shows the pawn where it was dropped, over the man it
    // takes: under the dialog the board shows the position before the move.
    fsq = tsq = -1;
    UI_BoardRedraw();
    UI_PromoteDialog();  // Queen preset; the choice is in promote_piece
    text[4] = '=';
    text[5] = char(promote_piece);
  }
  slide_it = -1;
  fsq = tsq = -1;
  oktomove = 1;
  UI_SendF("make_move %s", text);
}

// The deferred half of a release: the board move, unless a new position
// came first.
static void BoardMovePosted(int wparam, int) {
  if (pending_move != wparam) return;
  pending_move = -1;
  // An analysis that started since the release keeps its game.
  if (!UI_MayChangeGame()) {
    UI_BoardRedraw();
    return;
  }
  UI_BoardMove(wparam);
}

// The man that a press may pick up: one of the side to move, and none while
// an analysis runs (a move would end it in the shell); in setup mode any man.
static bool MayPickUp(int square) {
  const int letter = static_cast<unsigned char>(ui_board[square]);
  if (setup) return PcharIndex(letter) > 0;
  if (!UI_MayChangeGame()) return false;
  return PieceColour(letter) == side_to_move;
}

void UI_BoardLeftDown(int x, int y) {
  cursx = x;
  cursy = y;
  const int sq = UI_DetectSquare(x, y);
  if (sq < 0 || !MayPickUp(sq)) return;
  fsq = sq;
  tsq = -1;
  held_x = x;
  held_y = y;
  std::memcpy(drag_board, ui_board, sizeof drag_board);
  drag_side = side_to_move;
  UI_BoardRedraw();
}

void UI_BoardMouseMove(int x, int y) {
  cursx = x;
  cursy = y;
  if (fsq < 0) return;
  held_x = x;
  held_y = y;
  UI_BoardRedraw();
}

// Setup mode: a drop moves the man on the board alone; off the board it
// takes the man away. Nothing goes to the shell.
static void SetupDrop(int sq) {
  if (sq < 0) {
    ui_board[fsq] = ' ';
  } else if (sq != fsq) {
    ui_board[sq] = ui_board[fsq];
    ui_board[fsq] = ' ';
  }
  fsq = tsq = -1;
  UI_BoardRedraw();
}

void UI_BoardLeftUp(int x, int y) {
  if (fsq < 0) return;
  cursx = x;
  cursy = y;
  const int sq = UI_DetectSquare(x, y);
  if (setup) {
    SetupDrop(sq);
    return;
  }
  // Off the board the man stays held and follows the pointer until a
  // release on a square.
  if (sq < 0) return;
  if (PieceColour(static_cast<unsigned char>(ui_board[sq])) == side_to_move) {
    // Back on its own square or on another man of its side: put it back.
    fsq = tsq = -1;
    UI_BoardRedraw();
    return;
  }
  // The frame keeps showing the man where it was dropped until the move's
  // position arrives.
  pending_move = fsq * 64 + sq;
  fsq = tsq = -1;
  UI_PostOrRun(BoardMovePosted, pending_move, 0);
}

void UI_BoardRightDown(int x, int y) {
  cursx = x;
  cursy = y;
  // In setup mode the shell's position is not the one being edited.
  if (setup) return;
  const int sq = UI_DetectSquare(x, y);
  if (sq < 0) return;
  UI_Send("get_legal_moves");
  const std::string moves = legal_moves;
  size_t p = 0;
  while ((p = moves.find_first_not_of(' ', p)) != std::string::npos) {
    size_t end = moves.find(' ', p);
    if (end == std::string::npos) end = moves.size();
    if (end - p >= 4 && ParseSquare(moves.c_str() + p) == sq) {
      const int to = ParseSquare(moves.c_str() + p + 2);
      if (to >= 0) hh[to] = 1;
    }
    p = end;
  }
  UI_UpdateBoard(1);
}

void UI_BoardNewPosition() {
  if (fsq < 0 && pending_move < 0) return;
  if (std::memcmp(drag_board, ui_board, sizeof drag_board) == 0 && drag_side == side_to_move) return;
  fsq = tsq = -1;
  pending_move = -1;
}

void UI_BoardReset() {
  fsq = tsq = -1;
  pending_move = -1;
  slide_target = -1;
  std::memset(hh, 0, sizeof hh);
}
