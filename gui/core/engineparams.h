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
  std::vector<std::string> files;  // the list 1021: the *.ini of the program folder
  int selected = -1;               // the entry of ini_file, or the one chosen
  int checked[ENGINE_CHECKS] = {};
  std::string number[ENGINE_NUMBERS];
};

// The settings-file names (*.ini) in the program folder, sorted.
std::vector<std::string> UI_SettingsFiles();

// Opens the dialog. OK sends the settings (UI_ApplyParams); once another
// settings file was read, also its time control, operator time and
// evaluation-window setting. Cancel sends nothing, but the values of a file
// chosen stay, and the next OK sends them.
void UI_EngineParamsDialog();
void EngineParamsAct(EngineParamsDlg* d, int control);

// Forgets a settings file chosen but not yet sent (the start of a run).
void UI_ResetEngineParams();
