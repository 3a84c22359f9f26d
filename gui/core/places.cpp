#include "gui/core/places.h"

#include <algorithm>

#include "gui/core/guistate.h"

GuiRect UI_ClientRoom(const GuiRect& a, const GuiFrame& f) {
  return {a.x + f.left, a.y + f.top, std::max(1, a.w - f.left - f.right), std::max(1, a.h - f.top - f.bottom)};
}

GuiFrame UI_FrameAround(const GuiRect& c, const GuiRect& f) {
  return {std::max(0, c.x - f.x), std::max(0, c.y - f.y), std::max(0, f.x + f.w - (c.x + c.w)),
          std::max(0, f.y + f.h - (c.y + c.h))};
}

void UI_KeepInRoom(const GuiRect& room, int w, int h, int* x, int* y) {
  *x = std::max(room.x, std::min(*x, room.x + room.w - w));
  *y = std::max(room.y, std::min(*y, room.y + room.h - h));
}

void UI_BesideMain(const GuiRect& main, int below, int* x, int* y) {
  *x = main.x + main.w + BESIDE_GAP;
  *y = main.y + below;
}

void UI_PlaceBeside(const GuiRect& main, int w, int h, const GuiRect& room, int* x, int* y) {
  UI_BesideMain(main, 0, x, y);
  UI_KeepInRoom(room, w, h, x, y);
}

static bool Overlap(const GuiRect& a, const GuiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The panes at their saved places, in the client area: right of the board,
// below the menu bar, never smaller than the least size; the annotation
// pane below the game pane when they would overlap.
static void PanePlaces(const GuiMainMeasures& m, GuiRect* g, GuiRect* a) {
  const tGUIPREFS& p = prefs;
  const int left = m.margin + BoardWndWidth + m.gap;
  *g = {std::max(p.GameWindowX, left), m.menu_h + std::max(p.GameWindowY, 1), std::max(p.GameWindowWidth, PANE_MIN_W),
        std::max(p.GameWindowHeight, PANE_MIN_H)};
  *a = {std::max(p.AnnotateWindowX, left), m.menu_h + std::max(p.AnnotateWindowY, 1),
        std::max(p.AnnotateWindowWidth, PANE_MIN_W), std::max(p.AnnotateWindowHeight, PANE_MIN_H)};
  if (Overlap(*g, *a)) a->y = g->y + g->h + m.gap;
}

static void Minimum(const GuiMainMeasures& m, const GuiRect& g, const GuiRect& a, int* w, int* h) {
  const int right = std::max({m.margin + BoardWndWidth, g.x + g.w, a.x + a.w});
  const int bottom = std::max({m.menu_h + m.margin + BoardWndHeight, g.y + g.h, a.y + a.h});
  *w = right + m.margin;
  *h = bottom + m.gap + SearchWndHeight + m.status_h;
}

void UI_MainWindowMinimum(const GuiMainMeasures& m, int* w, int* h) {
  GuiRect g, a;
  PanePlaces(m, &g, &a);
  Minimum(m, g, a, w, h);
}

GuiMainLayout UI_MainWindowLayout(const GuiMainMeasures& m, int w, int h) {
  GuiMainLayout l;
  l.board = {m.margin, m.menu_h + m.margin, BoardWndWidth, BoardWndHeight};
  PanePlaces(m, &l.game, &l.annotation);
  int min_w, min_h;
  Minimum(m, l.game, l.annotation, &min_w, &min_h);
  const int extra = h - min_h;
  if (extra > 0) {
    // The annotation pane under the game pane (their columns overlap) moves
    // down as the game pane grows; one beside or above it stays.
    const bool under = l.annotation.x < l.game.x + l.game.w && l.game.x < l.annotation.x + l.annotation.w &&
                       l.annotation.y >= l.game.y + l.game.h;
    l.game.h += extra;
    if (under) l.annotation.y += extra;
  }
  l.status = {0, h - m.status_h, w, m.status_h};
  l.search = {0, h - m.status_h - SearchWndHeight, w, SearchWndHeight};
  return l;
}

// Each pane fits the room on its own; where the annotation pane would
// overlap the game pane it goes under it, and the two must fit one above
// the other: the game pane gives up height for it, down to its least
// height, then the annotation pane does.
static void FitPaneColumn(const GuiMainMeasures& m, const GuiRect& panes) {
  const int bottom = m.menu_h + panes.y + panes.h;  // lowest edge a pane may reach, in the client area
  for (int pass = 0; pass < 2; pass++) {
    GuiRect g, a;
    PanePlaces(m, &g, &a);
    int excess = a.y + a.h - bottom;
    if (a.y != m.menu_h + std::max(prefs.AnnotateWindowY, 1) && excess > 0) {
      const int cut = std::min(excess, g.h - PANE_MIN_H);
      if (cut > 0) {
        prefs.GameWindowHeight = g.h - cut;
        excess -= cut;
      }
      if (excess > 0) prefs.AnnotateWindowHeight = std::max(PANE_MIN_H, a.h - excess);
    }
  }
}

void UI_FitWindowsToWorkArea(const GuiRect& work_area, const GuiFrame& frame, const GuiMainMeasures& m) {
  const GuiRect room = UI_ClientRoom(work_area, frame);
  // The panes get what a main window that fills the room leaves them: right
  // of the board, under the menu bar, over the search pane and status bar.
  const int left = m.margin + BoardWndWidth + m.gap;
  const GuiRect panes = {left, 0, room.w - m.margin - left, room.h - m.menu_h - m.gap - SearchWndHeight - m.status_h};
  UI_FitWindowsToScreen(room, panes);
  FitPaneColumn(m, panes);
  // The main window is never smaller than what holds the board and the
  // panes so fitted: it is fitted at that size.
  int min_w, min_h;
  UI_MainWindowMinimum(m, &min_w, &min_h);
  prefs.MainWindowWidth = std::max(prefs.MainWindowWidth, min_w);
  prefs.MainWindowHeight = std::max(prefs.MainWindowHeight, min_h);
  UI_FitWindowsToScreen(room, panes);
}
