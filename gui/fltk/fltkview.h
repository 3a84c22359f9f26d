// The program's windows and the view table through which the core reaches
// them. Everything here runs on the one thread; the engine run is inside it.
#pragma once
#include <FL/Enumerations.H>

class Fl_Window;
class MainWindow;
class BookWindow;
class EvalWindow;

// Font of the menus, panes, status bar and the board's value texts.
constexpr Fl_Font UI_FONT = FL_HELVETICA;
constexpr int UI_TEXT_SIZE = 12;
// Size of the buttons of the dialogs and message boxes (OK, Cancel).
constexpr int BUTTON_W = 80;
constexpr int BUTTON_H = 25;

extern MainWindow* main_window;
extern BookWindow* book_window;
extern EvalWindow* eval_window;

// Creates every window at the places of the settings (the main window is
// not shown yet) and installs the view table.
void View_Create();

// Once the main window shows: waits (a little) until a window manager has
// put it in a frame, and fits the windows' places again when the frame it
// tells is not the one room was left for. Without a window manager nothing
// changes.
void View_FitFrame();

// The keyboard goes to the main window's entry again (after a board click,
// a pane button, a double click in a list).
void View_FocusMain();

// The main window grew to the right, from old_right to new_right (screen
// x): a shown tool window that stood beside it, and would now be covered,
// moves right by as much (staying on the screen).
void View_MainWindowGrew(int old_right, int new_right);

// Where a window of w by h opens beside the main window: right of it,
// level with its top, whole on the screen (as the tool windows do).
void View_PlaceBesideMain(int w, int h, int* x, int* y);

// A window of ours other than the tool windows (the help window) that has
// just shown: from now on it is transient for the main window, raised with
// the tool windows and moved along when the main window grows, as they are.
void View_KeepAboveMain(Fl_Window* w);
// Shows such a window or a tool window, transient for the main window, or
// raises it.
void View_ShowAboveMain(Fl_Window* w);

// Raises the tool windows that are shown above the main window again (after
// the main window was raised: without a window manager nothing else keeps
// them in front).
void View_RaiseToolWindows();

// The user closes the program (close box, File/Exit): ends the engine run;
// the windows stay until it has ended.
void App_Close();
