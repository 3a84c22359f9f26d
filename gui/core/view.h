// The view: everything the core asks of the screen, as a table of function
// pointers. The program fills it with its toolkit's windows; tests fill it
// with a recording view that returns scripted answers.
//
// An entry left null does nothing (and answers "cancelled", "no text", 0).
// To add an entry: append it to GuiView, give it a default in view.cpp, and
// call it through gui_view.
#pragma once
#include <string>

// Icons of a message box.
enum {
  BOX_EXCLAMATION = 1,
  BOX_INFORMATION = 2,
};

// Parts of the status bar: the running search's three, and the batch job's
// (which job runs, or where the last one's work went).
enum {
  STATUS_ITERATION = 0,
  STATUS_TIME = 1,
  STATUS_NODES = 2,
  STATUS_JOB = 3,
};

// Windows whose place the core asks for or sets.
enum {
  WIN_MAIN = 0,      // the main window's client area
  WIN_BOOK = 1,      // opening-book tool window
  WIN_EVAL = 2,      // static-evaluation tool window
};

// A file choice: open an existing file, or name a file to save.
struct GuiFileRequest {
  int save;                 // 0 open (the file must exist), 1 save
  const char* filter_name;  // such as "PGN Files (*.pgn)"
  const char* pattern;      // such as "*.pgn"
  const char* title;        // such as "Load Game"
  const char* folder;       // the folder to start in
};

struct GuiView {
  // ---- board ----
  // Draw the board anew from the GUI state and the board module.
  void (*board_changed)();
  // Put what has been drawn on the screen now and wait ms milliseconds,
  // without handling events (the slide animation).
  void (*board_flush_sleep)(int ms);

  // ---- main window, status bar, search pane ----
  void (*set_title)(const char* text);
  void (*set_status)(int part, const char* text);
  void (*set_search_pane)(const char* score, const char* pv);

  // ---- game pane, clocks, book list, evaluation fields, opening ----
  // The game pane's lines (tags, moves, the move to come) with one selected.
  void (*set_game_list)(const char* const* lines, int count, int selected);
  void (*set_clocks)(const char* white, const char* black);
  void (*set_book_list)(const char* const* lines, int count);
  // The INFO_FIELDS values of the "info" reply, in its order.
  void (*set_eval_fields)(const char* const* values);
  // The name of the opening reached, or "" for none.
  void (*set_opening)(const char* name);

  // ---- annotation pane ----
  void (*annotation_get)(std::string* text);
  void (*annotation_set)(const char* text);

  // ---- message boxes, dialogs, file choices ----
  void (*message_box)(const char* text, const char* title, int icon);
  // Runs a modal dialog on its record; returns 1 for OK, 0 for Cancel.
  int (*run_dialog)(int dialog, void* record);
  // Asks for a file; true with the path chosen, false when cancelled.
  bool (*choose_file)(const GuiFileRequest* request, std::string* path);

  // ---- clipboard, sound, help ----
  void (*clipboard_put)(const char* text);
  // Asks for the clipboard's text; the answer may come later, through the
  // core's paste entry, tagged with kind.
  void (*clipboard_paste)(int kind);
  void (*play_sound)(const char* path);
  void (*open_help)(const char* path);

  // ---- tool windows and menus ----
  // Shows (show 1) or hides (0) a tool window, placed at x, y when shown.
  void (*show_tool_window)(int which, int show, int x, int y);
  // The place of a window (WIN_*): false when the view has none.
  bool (*window_rect)(int which, int* x, int* y, int* w, int* h);
  // The menu bar must be rebuilt (setup mode entered or left).
  void (*menu_changed)();

  // ---- events ----
  // Handles the window events that are waiting, without blocking.
  void (*pump)();

  // ---- book window ----
  // A note shown in the book window in place of its list (why no book is
  // open), or "" for the list.
  void (*set_book_note)(const char* text);
};

// The view in use; every entry is callable (null entries were replaced by
// defaults that do nothing).
extern GuiView gui_view;

// Installs a view: copies the table and fills its null entries with the
// defaults. nullptr installs a view that does nothing.
void UI_SetView(const GuiView* view);
