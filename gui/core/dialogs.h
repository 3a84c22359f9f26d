// Modal dialogs of the GUI core. Each dialog is a record of fields (a struct
// derived from GuiDialog) plus the core's functions that fill it, act on its
// buttons and take its values; the view only shows the record.
//
// How a view runs a dialog: gui_view.run_dialog(id, record) gets the record
// as a GuiDialog*; the view casts it to the record type of that id, builds
// its form from the fields and runs a modal loop. After each button press,
// radio click or list selection it writes what the user typed back into the
// fields, calls UI_DialogAct with the control's id, shows the fields again
// (the core may have changed them) and closes the form once `closed` is set.
// The close box and Escape are reported as IDCANCEL, a double click on a
// list as IDOK. A view that returns without closing the dialog has
// cancelled it.
#pragma once
#include <string>
#include <vector>

// Dialog numbers.
enum {
  DLG_ABOUT = 101,
  DLG_TIME_CONTROL = 104,
  DLG_LOAD_GAME = 108,
  DLG_LOAD_POSITION = 110,
  DLG_SAVE_GAME = 111,
  DLG_SAVE_POSITION = 112,
  DLG_ENGINE_PARAMS = 120,
  DLG_ADJUDICATE = 124,
  DLG_PLAYER_NAME = 125,
  DLG_PROMOTE = 126,
  DLG_ADJUST_CLOCKS = 141,
};

// The two buttons every dialog has.
enum {
  IDOK = 1,
  IDCANCEL = 2,
};

// Controls of the dialogs: the ids the view reports, and traces with each
// control's place (the tests find the controls by them). The ids belong to
// their dialog: one number names different controls in different dialogs.
enum {
  // radio buttons: Set Time Control, Pawn Promotion, Adjudicate Game
  IDC_RADIO_1 = 1000,
  IDC_RADIO_2 = 1001,
  IDC_RADIO_3 = 1002,
  IDC_RADIO_QUEEN = 1022,
  IDC_RATED_GAME = 1052,
  // the list of the Load dialogs, their search text and Search button
  IDC_LIST = 1012,
  IDC_SEARCH_TEXT = 1003,
  IDC_SEARCH = 1023,
  // the settings-file list of Set Engine Parameters
  IDC_INI_LIST = 1021,
  // the number fields of Set Time Control
  IDC_TC_MOVES = 1003,
  IDC_TC_SECONDS = 1004,
  IDC_TC_INCREMENT = 1039,
  // the clocks of Adjust Clocks
  IDC_WHITE_CLOCK = 1003,
  IDC_BLACK_CLOCK = 1004,
  // the name of Player Name
  IDC_PLAYER_NAME = 1003,
  // the tags of Save Game
  IDC_TAG_EVENT = 1019,
  IDC_TAG_SITE = 1020,
  IDC_TAG_DATE = 1014,
  IDC_TAG_ROUND = 1015,
  IDC_TAG_WHITE = 1016,
  IDC_TAG_BLACK = 1017,
  IDC_TAG_RESULT = 1021,
  // the fields of Save Position
  IDC_EPD_ID = 1003,
  IDC_BEST_MOVE = 1004,
};

// The header of every dialog record.
struct GuiDialog {
  int id = 0;           // DLG_*
  bool closed = false;  // set by the core when the dialog is to close
  int result = 0;       // once closed: 1 OK, 0 Cancel
};

// Runs a dialog through the view: returns its result (1 OK, 0 Cancel).
int UI_RunDialog(GuiDialog* dlg);
// The view's report of a control (IDOK, IDCANCEL or a control id).
void UI_DialogAct(GuiDialog* dlg, int control);
// The dialog being run (innermost), or nullptr.
GuiDialog* UI_CurrentDialog();
// Marks a dialog closed with its result (for the dialogs' own functions).
void UI_CloseDialog(GuiDialog* dlg, int result);

// Reads a number field as the dialogs take numbers: blanks around it, then
// decimal digits only, at most 2^32 - 1. False for anything else.
bool UI_ReadUnsigned(const std::string& text, unsigned* value);

// ---- Set Time Control (104) ----
// The radio buttons: 1000 Tournament, 1001 Sudden Death, 1002 Average Time.
// A click changes tc at once, and Cancel keeps that change.
struct TimeControlDlg : GuiDialog {
  int radio = 0;
  std::string moves, seconds, increment;  // IDC_TC_MOVES, IDC_TC_SECONDS, IDC_TC_INCREMENT
};
constexpr int TC_FIELD_MAX = 10;  // characters of each number field
void UI_TimeControlDialog();

// ---- Adjust Clocks (141) ----
struct AdjustClocksDlg : GuiDialog {
  std::string white, black;  // IDC_WHITE_CLOCK, IDC_BLACK_CLOCK: whole seconds
};
// The most seconds a clock may be set to: the game pane shows a clock as
// hours, minutes and seconds of two digits each (99:59:59).
constexpr unsigned CLOCK_SECONDS_MAX = 359999;
void UI_AdjustClocksDialog();
// A clock field's arrow (delta +1 or -1): the seconds typed, when they are a
// clock, one more or one fewer within 0 to CLOCK_SECONDS_MAX. False, with
// the text as it was, when the text is no clock or the step leaves the range.
bool UI_StepClock(std::string* text, int delta);

// ---- Player Name (125): OK takes the name; Escape and the close box (the
// dialog has no Cancel button) leave it as it was ----
struct PlayerNameDlg : GuiDialog {
  std::string name;  // IDC_PLAYER_NAME
};
constexpr int PLAYER_NAME_MAX = 49;
// The characters a PGN tag's value cannot hold on its way to the shell.
constexpr const char* TAG_UNFIT_CHARS = "\";";
void UI_PlayerNameDialog();

// ---- Pawn Promotion (126): no Cancel; closing it takes the choice ----
// The radio buttons: 1000 Knight, 1001 Bishop, 1002 Rook, 1022 Queen.
struct PromoteDlg : GuiDialog {
  int radio = IDC_RADIO_QUEEN;
};
// Asks for the promotion piece (Queen preset); returns 'N', 'B', 'R' or 'Q'
// and leaves it in promote_piece.
int UI_PromoteDialog();
// The shell's "promote" reply: the move being sent names a pawn that reaches
// the last rank without a piece. Asks for the piece (after the command has
// ended) and sends the move again with it.
void UI_PromoteReply();

// ---- Adjudicate Game (124) ----
// The radio buttons: 1000 White Wins, 1001 Black Wins, 1002 Draw; none is
// preset. The check box 1052 Rated Game.
struct AdjudicateDlg : GuiDialog {
  int radio = 0;
  int rated = 0;
};
void UI_AdjudicateDialog();

// ---- About (101) ----
struct AboutDlg : GuiDialog {
  std::string title = "About Velmor";
  std::string text = "Velmor 1.0";
};
void UI_AboutDialog();
