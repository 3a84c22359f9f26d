#include "gui/core/engineparams.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "gui/core/client.h"
#include "gui/core/guistate.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/settings.h"
#include "gui/core/view.h"

const EngineParamControl ENGINE_CHECK_CONTROLS[ENGINE_CHECKS] = {
    {1052, "Selective Search"},        {1053, "Checks in Quiescence"},
    {1054, "Check extensions"},        {1055, "Capture extensions"},
    {1056, "Threat extensions"},       {1057, "Think on opponent's time"},
    {1058, "Use Transposition Table"}, {1068, "Persistent TTable"},
    {1059, "Use Learn Table"},
};

const EngineParamControl ENGINE_NUMBER_CONTROLS[ENGINE_NUMBERS] = {
    {1003, "Attention", 0, ENGINE_VALUE_MAX},
    {1004, "Quiescence depth", 0, ENGINE_VALUE_MAX},
    {1039, "Pawn", 0, ENGINE_VALUE_MAX},
    {1047, "Knight", 0, ENGINE_VALUE_MAX},
    {1048, "Bishop", 0, ENGINE_VALUE_MAX},
    {1060, "Rook", 0, ENGINE_VALUE_MAX},
    {1061, "Queen", 0, ENGINE_VALUE_MAX},
    {1005, "Transposition table size (KB)", TTABLE_SIZE_MIN, TTABLE_SIZE_MAX},
};

const char* const ENGINE_UNUSED_LABELS[6] = {"Mobility",     "King Safety",    "Pawn Structure",
                                             "Passed Pawns", "Aggressiveness", "Randomness"};

// The settings behind the controls, in the order of the tables above.
static int* const CHECK_SETTINGS[ENGINE_CHECKS] = {
    &prefs.selectivity,       &prefs.checks_in_quiescence, &prefs.check_extension,
    &prefs.capture_extension, &prefs.threat_extension,     &prefs.ponder,
    &prefs.transposition_table, &prefs.persistent_ttable,  &prefs.learn_table,
};
static int* const NUMBER_SETTINGS[ENGINE_NUMBERS] = {
    &prefs.attention,    &prefs.capture_search_depth, &prefs.pawn_value, &prefs.knight_value,
    &prefs.bishop_value, &prefs.rook_value,           &prefs.queen_value, &prefs.ttable_size,
};
// A settings file was chosen in the dialog and its values have not been
// sent to the shell yet.
static bool file_unsent = false;
// The settings the engine holds while a chosen file is unsent.
static tGUIPREFS held_prefs;

void UI_ResetEngineParams() { file_unsent = false; }

static bool EndsWithIni(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".ini") == 0;
}

// The file-name part of ini_file.
static std::string FileInUse() { return ini_file.substr(ini_file.find_last_of('/') + 1); }

std::vector<std::string> UI_SettingsFiles() {
  std::vector<std::string> names;
  const std::string in_use = FileInUse();
  bool in_use_listed = false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(prog_path, ec)) {
    std::string name = entry.path().filename().string();
    if (!EndsWithIni(name)) continue;
    if (name == in_use) {
      in_use_listed = true;
      names.push_back(name);
    } else if (UI_SettingsFileKind(prog_path + name) == SETTINGS_OWN) {
      names.push_back(name);
    }
  }
  // The file in use, even before it exists (it is written at the end).
  if (!in_use_listed && !in_use.empty()) names.push_back(in_use);
  std::sort(names.begin(), names.end());
  return names;
}

// The settings into the controls (a value outside its field's range, from a
// settings file, is shown as it is, and refused at OK).
static void ShowSettings(EngineParamsDlg* d) {
  for (int i = 0; i < ENGINE_CHECKS; i++) d->checked[i] = *CHECK_SETTINGS[i] != 0;
  for (int i = 0; i < ENGINE_NUMBERS; i++) d->number[i] = std::to_string(*NUMBER_SETTINGS[i]);
}

// The controls into the settings; false (and nothing taken) when a field
// holds anything but a whole number within its range, which the player is
// told with the field's name and range. (A table the engine cannot get ends
// its run, and with it the program.)
static bool TakeSettings(EngineParamsDlg* d) {
  int values[ENGINE_NUMBERS];
  for (int i = 0; i < ENGINE_NUMBERS; i++) {
    const EngineParamControl& c = ENGINE_NUMBER_CONTROLS[i];
    unsigned v;
    if (!UI_ReadUnsigned(d->number[i], &v) || v < static_cast<unsigned>(c.min) || v > static_cast<unsigned>(c.max)) {
      const std::string text = std::string(c.label) + " must be a whole number from " + std::to_string(c.min) +
                               " to " + std::to_string(c.max) + ".";
      gui_view.message_box(text.c_str(), "Velmor", BOX_EXCLAMATION);
      return false;
    }
    values[i] = static_cast<int>(v);
  }
  for (int i = 0; i < ENGINE_CHECKS; i++) *CHECK_SETTINGS[i] = d->checked[i] ? 1 : 0;
  for (int i = 0; i < ENGINE_NUMBERS; i++) *NUMBER_SETTINGS[i] = values[i];
  return true;
}

static void Refuse(const std::string& text) { gui_view.message_box(text.c_str(), "Velmor", BOX_EXCLAMATION); }

// The settings in force: the file in use and what reading a file changes
// (UI_ReadINI), for a file that cannot be read and for Cancel to put back.
namespace {
struct KeptSettings {
  std::string file;
  tGUIPREFS prefs;
  tGUITIMECONTROL tc;
  std::string pgn_path, epd_path;
  bool unsent;
};
}  // namespace

static KeptSettings KeepSettings() { return {ini_file, prefs, tc, pgn_path, epd_path, file_unsent}; }

static void PutBack(const KeptSettings& k) {
  ini_file = k.file;
  prefs = k.prefs;
  tc = k.tc;
  pgn_path = k.pgn_path;
  epd_path = k.epd_path;
  file_unsent = k.unsent;
}

// The list's choice goes back to the file in use.
static void SelectFileInUse(EngineParamsDlg* d) {
  d->selected = -1;
  for (size_t i = 0; i < d->files.size(); i++)
    if (d->files[i] == FileInUse()) d->selected = static_cast<int>(i);
}

static void ChooseFile(EngineParamsDlg* d) {
  if (d->selected < 0 || d->selected >= static_cast<int>(d->files.size())) return;
  const std::string name = d->files[static_cast<size_t>(d->selected)];
  // The list was made when the dialog opened: the file may have changed.
  if (name != FileInUse() && UI_SettingsFileKind(prog_path + name) != SETTINGS_OWN) {
    Refuse(name + " is not a settings file of Velmor.");
    SelectFileInUse(d);
    return;
  }
  // A file that cannot be read changes nothing: the settings in force stay.
  const KeptSettings kept = KeepSettings();
  ini_file = prog_path + name;
  std::string why;
  if (!UI_ReadINI(&why)) {
    PutBack(kept);
    Refuse("The settings file could not be read:\n" + why);
    SelectFileInUse(d);
    return;
  }
  file_unsent = true;
  ShowSettings(d);
}

// The new settings file typed: its name in the program folder, with ".ini"
// added when it has another ending; "" when none was typed. False (and the
// player told) for a name that cannot be taken.
static bool NewFileName(const EngineParamsDlg* d, std::string* name) {
  name->clear();
  const size_t b = d->new_file.find_first_not_of(' ');
  if (b == std::string::npos) return true;
  std::string n = d->new_file.substr(b, d->new_file.find_last_not_of(' ') + 1 - b);
  if (!EndsWithIni(n)) n += ".ini";
  if (n.size() > static_cast<size_t>(INI_NAME_MAX) || n.find('/') != std::string::npos || n[0] == '.') {
    Refuse("A settings file needs a name of at most " + std::to_string(INI_NAME_MAX) +
           " characters, without \"/\", in the program folder.");
    return false;
  }
  switch (UI_SettingsFileKind(prog_path + n)) {
    case SETTINGS_OWN:
      if (n != FileInUse()) {
        Refuse("The settings file " + n + " exists already: choose it in the list.");
        return false;
      }
      break;
    case SETTINGS_FOREIGN:
      Refuse(n + " is not a settings file of Velmor: choose another name.");
      return false;
    default:
      break;
  }
  *name = n;
  return true;
}

void EngineParamsAct(EngineParamsDlg* d, int control) {
  if (control == IDC_INI_LIST) {
    ChooseFile(d);
  } else if (control == IDOK) {
    std::string new_file;
    if (!NewFileName(d, &new_file)) return;
    // What the engine holds: the settings last sent (a file chosen in the
    // list has not been sent yet).
    const tGUIPREFS held = file_unsent ? held_prefs : prefs;
    if (!TakeSettings(d)) return;
    if (!new_file.empty()) ini_file = prog_path + new_file;
    UI_ApplyParams(true, &held);
    // A file read in the dialog also changed the time control and the
    // evaluation window's setting: the shell gets them too.
    if (file_unsent) {
      UI_SendTimeControl();
      UI_SendF("set_options eval_info %d", prefs.show_eval);
      UI_RefreshClocks();
      file_unsent = false;
    }
    UI_CloseDialog(d, 1);
  } else if (control == IDCANCEL) {
    UI_CloseDialog(d, 0);
  }
}

void UI_EngineParamsDialog() {
  EngineParamsDlg d;
  d.id = DLG_ENGINE_PARAMS;
  d.files = UI_SettingsFiles();
  // What a file chosen in the list changes, for a Cancel to put back.
  const KeptSettings kept = KeepSettings();
  if (!file_unsent) held_prefs = prefs;
  SelectFileInUse(&d);
  ShowSettings(&d);
  if (UI_RunDialog(&d) == 1) return;
  // Cancelled: the file in use stays, with its values (else they would be
  // written over by another file's at the end).
  PutBack(kept);
}
