// Where the windows go: the parts of the main window's client area, the
// windows that open beside the main window, and the settings' places
// brought onto the screen with room for a window manager's frame. Sizes come
// from the GUI state (BoardWndWidth, SearchWndHeight ...) and from the
// measures the view gives; nothing here draws.
#pragma once
#include "gui/core/settings.h"

// What a window manager puts around a window's client area: title bar and
// borders, in pixels on each side.
struct GuiFrame {
  int left, top, right, bottom;
};
// No window manager: a window is its client area.
constexpr GuiFrame NO_FRAME = {0, 0, 0, 0};
// A window manager that does not (or not yet) tell its frame: room for a
// title bar and thin borders.
constexpr GuiFrame ASSUMED_FRAME = {8, 32, 8, 8};

// The frame around a client area, from the window manager's frame window
// that holds it: both rectangles on the screen, the frame window's with its
// border. A side where the frame window does not reach past the client area
// counts 0.
GuiFrame UI_FrameAround(const GuiRect& client, const GuiRect& frame_window);

// The room for the client area of a framed window on a work area: the work
// area less the frame on each side (at least 1 by 1).
GuiRect UI_ClientRoom(const GuiRect& work_area, const GuiFrame& frame);

// A window of w by h at x, y is moved so that it lies whole in room; one
// larger than room keeps its left or top edge at room's.
void UI_KeepInRoom(const GuiRect& room, int w, int h, int* x, int* y);

// Gap between the main window and a window beside it: room for the frames
// of both.
constexpr int BESIDE_GAP = 10;

// The first place of a window that opens beside the main window (its client
// area `main`): right of it, `below` pixels under its top (the tool windows
// and the help window alike).
void UI_BesideMain(const GuiRect& main, int below, int* x, int* y);

// The same for a window of w by h level with the main window's top, kept
// whole in room.
void UI_PlaceBeside(const GuiRect& main, int w, int h, const GuiRect& room, int* x, int* y);

// Measures of the main window's client area that the view gives.
struct GuiMainMeasures {
  int menu_h;    // menu bar: the panes' saved places count from below it
  int status_h;  // status bar, along the bottom
  int margin;    // around the board, and right of the rightmost pane
  int gap;       // between the panes, and above the search pane
};

// The parts of the main window's client area.
struct GuiMainLayout {
  GuiRect board, game, annotation, search, status;
};

// The least size of a pane, whatever the settings say.
constexpr int PANE_MIN_W = 80;
constexpr int PANE_MIN_H = 60;

// The smallest client area that holds the board and the panes at their
// saved places.
void UI_MainWindowMinimum(const GuiMainMeasures& m, int* w, int* h);

// The parts in a client area of w by h: the board at the margin below the
// menu bar; the game and annotation panes at their saved places right of the
// board (at least PANE_MIN_W by PANE_MIN_H; the annotation pane below the
// game pane when they would overlap); the search pane above the status bar,
// both the whole width. Height beyond the smallest goes to the game pane,
// whose move list shows more of the game: the annotation pane under it
// moves down by as much.
GuiMainLayout UI_MainWindowLayout(const GuiMainMeasures& m, int w, int h);

// Brings the window places of the settings onto a work area where every
// window gets this frame (UI_FitWindowsToScreen on the room for client
// areas): the panes within what a main window filling it leaves them (an
// annotation pane that goes under the game pane fitting there with it), the
// main window's client area, at least as large as the board and the panes
// so fitted need, and the tool windows within it.
void UI_FitWindowsToWorkArea(const GuiRect& work_area, const GuiFrame& frame, const GuiMainMeasures& m);
