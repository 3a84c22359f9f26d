// The Set Engine Parameters dialog (120): the engine settings of prefs, and
// the choice of another settings file from the program folder.
#pragma once
#include <string>
#include <vector>

#include "gui/core/dialogs.h"

// A check box or number field of the dialog: its control and label, and
// for a number field the range of the whole numbers it takes.
struct EngineParamControl {
  int control;
  const char* label;
  int min = 0, max = 0;
};
constexpr int ENGINE_CHECKS = 9;
constexpr int ENGINE_NUMBERS = 8;
// The check boxes, in the order of EngineParamsDlg::checked.
extern const EngineParamControl ENGINE_CHECK_CONTROLS[ENGINE_CHECKS];
// The number fields, in the order of EngineParamsDlg::number; the last is the
// transposition table's size.
extern const EngineParamControl ENGINE_NUMBER_CONTROLS[ENGINE_NUMBERS];
// Labels of the six number fields that stay empty and are never read.
extern const char* const ENGINE_UNUSED_LABELS[6];

// Bounds of the transposition table's size (KB): more than the engine can
// get ends the program.
constexpr int TTABLE_SIZE_MIN = 1;
constexpr int TTABLE_SIZE_MAX = 1048576;
// Bounds of the other number fields: the engine holds them in 16 bits.
constexpr int ENGINE_VALUE_MAX = 32767;

struct EngineParamsDlg : GuiDialog {
  std::vector<std::string> files;  // the list 1021: UI_SettingsFiles()
  int selected = -1;               // the entry of ini_file, or the one chosen
  std::string new_file;            // 1030: the name of a new settings file
  int checked[ENGINE_CHECKS] = {};
  std::string number[ENGINE_NUMBERS];
};
// The control of the new file's name, and its most characters.
constexpr int IDC_INI_NEW = 1030;
constexpr int INI_NAME_MAX = 64;

// The names of the GUI's own settings files in the program folder (*.ini
// that hold its sections, UI_SettingsFileKind), with the file in use among
// them, sorted. Other programs' files (velmorx.ini) are not offered.
std::vector<std::string> UI_SettingsFiles();

// Opens the dialog. OK checks every number field against its range (a
// message names the first that is outside it, and nothing is taken or
// sent), then sends the settings (UI_ApplyParams, the shell's refusals shown
// to the player, a refused value put back to what the engine holds); once another
// settings file was read, also its time control, operator time and
// evaluation-window setting. A name typed for a new file makes that file
// the one written at the end, with the settings as they are. Cancel sends
// nothing and changes nothing: the file in use stays, and so do its values
// (a file chosen in the list is forgotten).
void UI_EngineParamsDialog();
void EngineParamsAct(EngineParamsDlg* d, int control);

// Forgets a settings file chosen but not yet sent (the start of a run).
void UI_ResetEngineParams();
