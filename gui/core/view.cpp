/*
 * Installs the screen's function table into the global gui_view and fills each null entry with a
 * local default that does nothing or answers as a cancelled request, so the core can call any
 * entry without checking it; a static initializer installs an all-default view before the program
 * supplies its own.
 */
#include "gui/core/view.h"

GuiView gui_view;

// Defaults for the entries a view leaves null: they do nothing, and answer
// as a user who cancels would.
static void NoBoardChanged() {}
static void NoFlushSleep(int) {}
static void NoTitle(const char*) {}
static void NoStatus(int, const char*) {}
static void NoSearchPane(const char*, const char*) {}
static void NoList(const char* const*, int, int) {}
static void NoClocks(const char*, const char*) {}
static void NoBookList(const char* const*, int) {}
static void NoEvalFields(const char* const*) {}
static void NoText(const char*) {}
// Clears the text so a caller reads an empty annotation.
static void NoAnnotationGet(std::string* text) { text->clear(); }
static void NoMessageBox(const char*, const char*, int) {}
// 0 is the Cancel answer.
static int NoDialog(int, void*) { return 0; }
static bool NoFileChoice(const GuiFileRequest*, std::string*) { return false; }
static void NoPaste(int) {}
static void NoToolWindow(int, int, int, int) {}
// No place: the outputs are left untouched.
static bool NoWindowRect(int, int*, int*, int*, int*) { return false; }
static void NoCall() {}

// Fn is deduced from the entry, so each default must match that entry's signature exactly.
template <typename Fn>
static void Fill(Fn*& entry, Fn* def) {
  if (!entry) entry = def;
}

void UI_SetView(const GuiView* view) {
  // A value-initialized GuiView has every entry null, so nullptr yields all defaults.
  gui_view = view ? *view : GuiView();
  GuiView& v = gui_view;
  Fill(v.board_changed, NoBoardChanged);
  Fill(v.board_flush_sleep, NoFlushSleep);
  Fill(v.set_title, NoTitle);
  Fill(v.set_status, NoStatus);
  Fill(v.set_search_pane, NoSearchPane);
  Fill(v.set_game_list, NoList);
  Fill(v.set_clocks, NoClocks);
  Fill(v.set_book_list, NoBookList);
  Fill(v.set_eval_fields, NoEvalFields);
  Fill(v.set_opening, NoText);
  Fill(v.annotation_get, NoAnnotationGet);
  Fill(v.annotation_set, NoText);
  Fill(v.message_box, NoMessageBox);
  Fill(v.run_dialog, NoDialog);
  Fill(v.choose_file, NoFileChoice);
  Fill(v.clipboard_put, NoText);
  Fill(v.clipboard_paste, NoPaste);
  Fill(v.play_sound, NoText);
  Fill(v.open_help, NoText);
  Fill(v.show_tool_window, NoToolWindow);
  Fill(v.window_rect, NoWindowRect);
  Fill(v.menu_changed, NoCall);
  Fill(v.pump, NoCall);
  Fill(v.set_book_note, NoText);
}

// The core is usable before the program installs its view.
static const bool view_ready = (UI_SetView(nullptr), true);
