// The board window of the GUI core: the image slots and the geometry they
// give, the frame the view shows, the mouse (drag and drop, legal-move
// marks), moves made on the board and the slide animation. UI_UpdateBoard
// and UI_SlideLastMove are declared in refresh.h.
//
// Window coordinates are those of the board window, whose size is
// BoardWndWidth by BoardWndHeight (GUI state).
#pragma once
#include <cstdint>

#include "gui/core/board_render.h"

// Wait between two steps of the slide, in milliseconds.
constexpr int SLIDE_STEP_MS = 10;
// Fewest and most steps of a slide.
constexpr int SLIDE_MIN_STEPS = 3;
constexpr int SLIDE_MAX_STEPS = 1000;

// The images of the slots, and the geometry they give (with the board's
// place bdx, bdy in the board window).
extern BoardImage piece_bitmap[BOARD_SLOTS];
extern BoardGeometry board_geometry;
// The board window as last drawn: the view shows it and writes its value
// texts on it.
extern BoardFrame board_frame;
// Square of the man held by the pointer (or by the slide), -1 none; tsq is
// always -1 between events.
extern int fsq, tsq;
// Where the held man is drawn, centred: the pointer during a drag, the
// step's point during a slide (window coordinates).
extern int held_x, held_y;
// Squares to frame at the next redraw (the legal-move marks), then cleared.
extern uint8_t hh[64];

// Folder of the board images of a board size (piece_style 0, 1, 2) under
// prog_path + "pieces/"; any other value gives the small set.
const char* PieceFolder(int piece_style);

// Loads the 14 slots from prog_path + "pieces/" + the folder of
// prefs.piece_style, and sets the geometry, BoardWndWidth and BoardWndHeight.
void UI_LoadPieceBitmaps();
// Loads one slot from that folder; the men are colour-keyed. A file that is
// missing or cannot be decoded leaves the slot empty; returns false then.
bool UI_GetBitmap(const char* file, int slot);
// Shows a message box naming the files of the last loading that could not
// be read (their squares are drawn plain, their men as discs); false, and no
// box, when every file was read.
bool UI_ReportUnreadImages();
// Places the board in a window of BoardWndWidth by BoardWndHeight, redraws.
void UI_BoardLayout();
// Draws the board window anew into board_frame from the GUI state, clears
// the marks and tells the view.
void UI_BoardRedraw();
// The square under a window point, or -1.
int UI_DetectSquare(int x, int y);

// Number of steps of a slide over distance d (1 to 7 squares) with the
// setting animate_delay.
int SlideSteps(int animate_delay, int d);

// A move made on the board: from * 64 + to. Stores a pending comment, asks
// for the promotion piece when a pawn reaches the last rank, and sends
// "make_move".
void UI_BoardMove(int wparam);

// Mouse events of the board window, at window point (x, y).
void UI_BoardLeftDown(int x, int y);
void UI_BoardMouseMove(int x, int y);
void UI_BoardLeftUp(int x, int y);
void UI_BoardRightDown(int x, int y);

// Called by the reply handler each time "position" has rebuilt ui_board:
// when the position differs from the one a drag started on, the drag ends
// and a board move not yet handled is dropped.
void UI_BoardNewPosition();

// Forgets any drag, pending board move and marks (start-up and tests).
void UI_BoardReset();
