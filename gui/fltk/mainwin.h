// The main window: menu bar, board, game and annotation panes, search pane
// and status bar; it takes the keys that no text field takes.
#pragma once
#include <FL/Fl_Double_Window.H>

#include <string>

#include "gui/core/places.h"

class Fl_Box;
class MenuBar;
class BoardView;
class GamePane;
class AnnotationPane;
class SearchPane;
class StatusBar;

// Height of the menu bar; the client area (the board's coordinates, the
// panes' saved places) starts below it.
constexpr int MENU_H = 25;
// Margin around the board and between the panes.
constexpr int BOARD_MARGIN = 5;
constexpr int PANE_GAP = 5;

class MainWindow : public Fl_Double_Window {
 public:
  MainWindow(int x, int y, int w, int h);
  int handle(int event) override;
  // Never smaller than what holds the board and the panes.
  void resize(int x, int y, int w, int h) override;
  // Shows or raises the window; the shown tool windows stay above it.
  void show() override;

  // Places every part as the core lays them out (UI_MainWindowLayout): the
  // board at (5, 5) of the client area, the panes at their saved places right
  // of the board, the search pane above the status bar; height beyond the
  // smallest goes to the game pane.
  void Layout();
  // The board's size changed: the window grows when it no longer holds
  // everything, then every part is placed again; the window may not be made
  // smaller than that.
  void FitContents();
  // The measures of the client area that the core's layout takes.
  GuiMainMeasures Measures() const;

  MenuBar* menubar = nullptr;
  BoardView* board = nullptr;
  GamePane* game = nullptr;
  AnnotationPane* annotation = nullptr;
  SearchPane* search = nullptr;
  StatusBar* status = nullptr;

 private:
  // The smallest window that holds the board and the panes.
  void MinimumSize(int* w, int* h) const;
  // A key that no text field took: the keyboard entry of the core.
  int HandleKey();
  void TraceLayout();
  Fl_Box* menu_line_ = nullptr;
  std::string traced_layout_;
  bool built_ = false;
};
