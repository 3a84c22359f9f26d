// The Set Engine Parameters dialog (120): the engine settings of prefs, and
// the choice of another settings file from the program folder.
#pragma once
#include <string>
#include <vector>

#include "gui/core/dialogs.h"

// A check box or number field of the dialog: its control and label.
struct EngineParamControl {
  int control;
  const char* label;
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
constexpr unsigned TTABLE_SIZE_MIN = 1;
constexpr unsigned TTABLE_SIZE_MAX = 1048576;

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

// Opens the dialog. OK sends the settings (UI_ApplyParams); once another
// settings file was read, also its time control, operator time and
// evaluation-window setting. A name typed for a new file makes that file
// the one written at the end, with the settings as they are. Cancel sends
// nothing and changes nothing: the file in use stays, and so do its values
// (a file chosen in the list is forgotten).
void UI_EngineParamsDialog();
void EngineParamsAct(EngineParamsDlg* d, int control);

// Forgets a settings file chosen but not yet sent (the start of a run).
void UI_ResetEngineParams();
