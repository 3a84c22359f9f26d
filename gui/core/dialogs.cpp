#include "gui/core/dialogs.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "gui/core/client.h"
#include "gui/core/engineparams.h"
#include "gui/core/gamefiles.h"
#include "gui/core/guistate.h"
#include "gui/core/rating.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"

static const char TITLE[] = "Velmor";

// ---- Running a dialog ----

static GuiDialog* current_dialog = nullptr;

GuiDialog* UI_CurrentDialog() { return current_dialog; }

int UI_RunDialog(GuiDialog* dlg) {
  dlg->closed = false;
  dlg->result = 0;
  GuiDialog* outer = current_dialog;
  current_dialog = dlg;
  gui_view.run_dialog(dlg->id, dlg);
  current_dialog = outer;
  if (!dlg->closed) dlg->result = 0;
  return dlg->result;
}

void UI_CloseDialog(GuiDialog* d, int result) {
  d->closed = true;
  d->result = result;
}

// A refusal: the message, and the dialog stays open.
static void Refuse(const char* text) { gui_view.message_box(text, TITLE, BOX_EXCLAMATION); }

bool UI_ReadUnsigned(const std::string& text, unsigned* value) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  size_t e = text.find_last_not_of(' ') + 1;
  uint64_t v = 0;
  for (size_t i = b; i < e; i++) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > UINT32_MAX) return false;
  }
  *value = static_cast<unsigned>(v);
  return true;
}

static std::string Unsigned(int v) { return std::to_string(static_cast<unsigned>(v)); }

// ---- Set Time Control ----

static int RadioOfKind(int kind) {
  if (kind == TCK_TOURNAMENT) return IDC_RADIO_1;
  if (kind == TCK_GAME) return IDC_RADIO_2;
  return IDC_RADIO_3;
}

// A radio button changes tc at once (Cancel keeps the change) and the
// fields that the kind fixes.
static void TimeControlRadio(TimeControlDlg* d, int control) {
  d->radio = control;
  if (control == IDC_RADIO_1) {
    tc.kind = TCK_TOURNAMENT;
    tc.increment = 0;
    d->increment = "0";
  } else if (control == IDC_RADIO_2) {
    tc.kind = TCK_GAME;
    tc.moves = 0;
    d->moves = "0";
  } else {
    tc.kind = TCK_AVERAGE;
    tc.moves = 1;
    tc.increment = 0;
    d->moves = "1";
    d->increment = "0";
  }
}

static void TimeControlOK(TimeControlDlg* d) {
  unsigned moves, seconds, increment;
  if (!UI_ReadUnsigned(d->moves, &moves) || !UI_ReadUnsigned(d->seconds, &seconds) ||
      !UI_ReadUnsigned(d->increment, &increment)) {
    Refuse("Moves, Seconds and Increment must be whole numbers.");
    return;
  }
  // Seconds of 0 leave the engine no time at all; a tournament control of 0
  // moves never reaches its next period (and of 1 move reads back from the
  // settings file as an average time).
  if (seconds < 1) {
    Refuse("Seconds must be at least 1.");
    return;
  }
  if (tc.kind == TCK_TOURNAMENT && moves < 2) {
    Refuse("A tournament time control needs at least 2 moves.");
    return;
  }
  tc.moves = static_cast<int>(moves);
  tc.seconds = static_cast<int>(seconds);
  tc.increment = static_cast<int>(increment);
  // The settings file tells the kind by the moves: keep them in step.
  if (tc.kind == TCK_GAME) tc.moves = 0;
  if (tc.kind == TCK_AVERAGE) tc.moves = 1;
  if (tc.kind != TCK_GAME) tc.increment = 0;
  UI_SendTimeControl();
  UI_RefreshClocks();
  UI_CloseDialog(d, 1);
}

static void TimeControlAct(TimeControlDlg* d, int control) {
  if (control == IDC_RADIO_1 || control == IDC_RADIO_2 || control == IDC_RADIO_3)
    TimeControlRadio(d, control);
  else if (control == IDOK)
    TimeControlOK(d);
  else if (control == IDCANCEL)
    UI_CloseDialog(d, 0);
}

void UI_TimeControlDialog() {
  TimeControlDlg d;
  d.id = DLG_TIME_CONTROL;
  d.radio = RadioOfKind(tc.kind);
  d.moves = Unsigned(tc.moves);
  d.seconds = Unsigned(tc.seconds);
  d.increment = Unsigned(tc.increment);
  UI_RunDialog(&d);
}

// ---- Adjust Clocks ----

// A clock as typed: a whole number of seconds that the clocks can show, or
// false.
static bool ReadClock(const std::string& text, unsigned* seconds) {
  return UI_ReadUnsigned(text, seconds) && *seconds <= CLOCK_SECONDS_MAX;
}

bool UI_StepClock(std::string* text, int delta) {
  unsigned v;
  if (!ReadClock(*text, &v)) return false;
  const long long next = static_cast<long long>(v) + delta;
  if (next < 0 || next > static_cast<long long>(CLOCK_SECONDS_MAX)) return false;
  *text = std::to_string(next);
  return true;
}

static void AdjustClocksAct(AdjustClocksDlg* d, int control) {
  if (control == IDCANCEL) {
    UI_CloseDialog(d, 0);
    return;
  }
  if (control != IDOK) return;
  // Whatever is not a clock the game pane can show whole is refused with
  // the one message: nothing is changed in its place.
  unsigned w, b;
  if (!ReadClock(d->white, &w) || !ReadClock(d->black, &b)) {
    const std::string text = "The clocks must be whole numbers of seconds from 0 to " +
                             std::to_string(CLOCK_SECONDS_MAX) + " (99:59:59), the most the clocks can show.";
    Refuse(text.c_str());
    return;
  }
  wclock = w;
  bclock = b;
  UI_SendF("set_clock %f %f", wclock, bclock);
  UI_CloseDialog(d, 1);
}

void UI_AdjustClocksDialog() {
  AdjustClocksDlg d;
  d.id = DLG_ADJUST_CLOCKS;
  UI_Send("get_clock");
  d.white = std::to_string(static_cast<long long>(wclock));
  d.black = std::to_string(static_cast<long long>(bclock));
  UI_RunDialog(&d);
}

// ---- Player Name ----

static void PlayerNameAct(PlayerNameDlg* d, int control) {
  // Escape and the close box leave the name as it was.
  if (control == IDCANCEL) {
    UI_CloseDialog(d, 0);
    return;
  }
  if (control != IDOK) return;
  // The name becomes a PGN tag, whose value the shell's tag list ends at a
  // double quote or a semicolon.
  if (d->name.find_first_of(TAG_UNFIT_CHARS) != std::string::npos) {
    Refuse("A player's name may not hold a double quote or a semicolon.");
    return;
  }
  std::snprintf(prefs.human, sizeof prefs.human, "%.*s", PLAYER_NAME_MAX, d->name.c_str());
  UI_Set_PGN_Header(1);
  UI_CloseDialog(d, 1);
}

void UI_PlayerNameDialog() {
  PlayerNameDlg d;
  d.id = DLG_PLAYER_NAME;
  d.name = prefs.human;
  UI_RunDialog(&d);
}

// ---- Pawn Promotion ----

static int PieceOfRadio(int radio) {
  switch (radio) {
    case IDC_RADIO_1: return 'N';
    case IDC_RADIO_2: return 'B';
    case IDC_RADIO_3: return 'R';
    default: return 'Q';
  }
}

static void PromoteAct(PromoteDlg* d, int control) {
  if (control == IDC_RADIO_1 || control == IDC_RADIO_2 || control == IDC_RADIO_3 ||
      control == IDC_RADIO_QUEEN)
    d->radio = control;
  else if (control == IDOK || control == IDCANCEL)
    UI_CloseDialog(d, 1);
}

int UI_PromoteDialog() {
  PromoteDlg d;
  d.id = DLG_PROMOTE;
  UI_RunDialog(&d);
  promote_piece = PieceOfRadio(d.radio);
  return promote_piece;
}

// The move that the shell answered with "promote".
static std::string promotion_move;

static void PromoteTypedMove(int, int) {
  if (promotion_move.empty()) return;
  std::string move = promotion_move;
  promotion_move.clear();
  int piece = UI_PromoteDialog();
  oktomove = 1;
  UI_Send("make_move " + move + "=" + static_cast<char>(piece));
}

void UI_PromoteReply() {
  static const std::string MAKE_MOVE = "make_move ";
  const std::string& command = UI_CommandInProgress();
  if (command.compare(0, MAKE_MOVE.size(), MAKE_MOVE) != 0) return;
  size_t b = command.find_first_not_of(' ', MAKE_MOVE.size());
  if (b == std::string::npos) return;
  size_t e = command.find(' ', b);
  std::string move = command.substr(b, e == std::string::npos ? std::string::npos : e - b);
  // A move that already names its piece is not asked again.
  if (move.find('=') != std::string::npos) return;
  // The dialog opens once the shell has finished with this command (with
  // the queue full, inside it: the shell takes the move sent from there as
  // a nested command).
  promotion_move = move;
  UI_PostOrRun(PromoteTypedMove, 0, 0);
}

// ---- Adjudicate Game ----

static void AdjudicateAct(AdjudicateDlg* d, int control) {
  if (control == IDC_RADIO_1 || control == IDC_RADIO_2 || control == IDC_RADIO_3) {
    d->radio = control;
  } else if (control == IDOK) {
    if (d->rated) {
      if (d->radio == IDC_RADIO_1) UI_StoreResult("1-0");
      else if (d->radio == IDC_RADIO_2) UI_StoreResult("0-1");
      else if (d->radio == IDC_RADIO_3) UI_StoreResult("Draw");
    }
    // The game is over: the engine does not start a search of its own, and
    // no clock runs. A search for the engine's move is dropped, the
    // position announced again (its move would go on with the game), and
    // the clocks stand until the game changes: the next position the shell
    // announces ends the hold.
    oktomove = 0;
    UI_CloseDialog(d, 1);
    if (searching == ENGINE_SEARCHING && computer == side_to_move) UI_SendF("set_ply %d", ply);
    clock_hold.adjudicated = 1;
    UI_HoldClocks();
  } else if (control == IDCANCEL) {
    UI_CloseDialog(d, 0);
  }
}

void UI_AdjudicateDialog() {
  AdjudicateDlg d;
  d.id = DLG_ADJUDICATE;
  UI_RunDialog(&d);
}

// ---- About ----

void UI_AboutDialog() {
  AboutDlg d;
  d.id = DLG_ABOUT;
  UI_RunDialog(&d);
}

// ---- The view's reports ----

void UI_DialogAct(GuiDialog* d, int control) {
  if (!d || d->closed) return;
  switch (d->id) {
    case DLG_TIME_CONTROL: TimeControlAct(static_cast<TimeControlDlg*>(d), control); break;
    case DLG_ADJUST_CLOCKS: AdjustClocksAct(static_cast<AdjustClocksDlg*>(d), control); break;
    case DLG_PLAYER_NAME: PlayerNameAct(static_cast<PlayerNameDlg*>(d), control); break;
    case DLG_PROMOTE: PromoteAct(static_cast<PromoteDlg*>(d), control); break;
    case DLG_ADJUDICATE: AdjudicateAct(static_cast<AdjudicateDlg*>(d), control); break;
    case DLG_LOAD_GAME: LoadGameAct(static_cast<LoadGameDlg*>(d), control); break;
    case DLG_SAVE_GAME: SaveGameAct(static_cast<SaveGameDlg*>(d), control); break;
    case DLG_LOAD_POSITION: LoadPositionAct(static_cast<LoadPositionDlg*>(d), control); break;
    case DLG_SAVE_POSITION: SavePositionAct(static_cast<SavePositionDlg*>(d), control); break;
    case DLG_ENGINE_PARAMS: EngineParamsAct(static_cast<EngineParamsDlg*>(d), control); break;
    default:
      if (control == IDOK) UI_CloseDialog(d, 1);
      else if (control == IDCANCEL) UI_CloseDialog(d, 0);
      break;
  }
}
