// The GUI's settings file: reading it into prefs, tc, pgn_path and
// epd_path, writing them back, and sending the engine settings to the shell.
#pragma once
#include <string>

struct tGUIPREFS;

// Fills a settings record with the defaults of the settings file (the values
// a missing key gives).
void UI_DefaultSettings(tGUIPREFS* p);
// Reads every key of ini_file; a missing key, or a missing file, gives the
// default. The kind of tc follows from its moves.
void UI_ReadINI();
// Writes the settings back to ini_file, keeping its other lines. The places
// of the main window and the tool windows are asked of the view first.
// False when the file could not be written, or is not the GUI's to write
// (UI_SettingsFileKind).
bool UI_WriteINI();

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
int UI_SettingsFileKind(const std::string& path);
// Sends the engine settings of prefs as "set_options" lines.
void UI_ApplyParams();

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
