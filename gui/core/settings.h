// The GUI's settings file: reading it into prefs, tc, pgn_path and
// epd_path, writing them back, and sending the engine settings to the shell.
#pragma once
#include <string>

struct tGUIPREFS;

// Fills a settings record with the defaults of the settings file (the values
// a missing key gives).
void UI_DefaultSettings(tGUIPREFS* p);
// Reads every key of ini_file; a missing key, or a missing file, gives the
// default. The kind of tc follows from its moves. False when the file is
// there but cannot be read whole: every setting is then its default, and
// *why says what kept the file from being read.
[[nodiscard]] bool UI_ReadINI(std::string* why);

// What UI_WriteINI did.
enum {
  INI_WRITTEN,       // the settings are in ini_file
  INI_LEFT_ALONE,    // ini_file is not the GUI's to write (SETTINGS_FOREIGN): it stays as it was
  INI_WRITE_FAILED,  // ini_file could not be written: it stays as it was
};
// Writes the settings back to ini_file, keeping its other lines. The places
// of the main window and the tool windows are asked of the view first.
// Unless the settings were written, *why says why (for a file left alone,
// what the file is: another program's, or one that cannot be read).
[[nodiscard]] int UI_WriteINI(std::string* why);

// What a file is to the GUI as a settings file.
enum {
  SETTINGS_MISSING,  // there is none: the GUI may make it
  SETTINGS_BLANK,    // blank and comment lines only: the GUI may fill it
  SETTINGS_OWN,      // it holds the GUI's sections ([TimeControl], [Engine],
                     // [Preferences]) and no setting outside a section
  SETTINGS_FOREIGN,  // anything else (velmorx's key=value file, another
                     // program's sections, a file that cannot be read): the
                     // GUI neither reads it as its own nor writes into it
};
// The kind of a file; for SETTINGS_FOREIGN, *why (when given) says what the
// file is: one that cannot be read (and why), or another program's.
int UI_SettingsFileKind(const std::string& path, std::string* why = nullptr);
// Sends the engine settings of prefs as "set_options" lines. A number the
// shell refuses goes back to what the engine holds: the value in *held (the
// settings sent before), or with none the setting's default, which is sent
// again. for_player: the shell's refusals are shown to the player
// (UI_SendForPlayer).
void UI_ApplyParams(bool for_player = false, const tGUIPREFS* held = nullptr);

// A rectangle: left, top, width, height.
struct GuiRect {
  int x, y, w, h;
};
// Brings the window places read from the settings file onto the screen,
// whose work area is `screen`. The main window's rectangle goes inside it,
// and each tool window's corner where that window (of the size measured,
// BookWndWidth ...) shows whole. The panes go inside `panes`: the part of
// the main window's client area they may take when the window fills the
// work area, in the coordinates of their settings (a pane set left of it is
// moved right by the main window itself).
void UI_FitWindowsToScreen(const GuiRect& screen, const GuiRect& panes);
