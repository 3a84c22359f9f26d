// The GUI's settings file: reading it into prefs, tc, pgn_path and
// epd_path, writing them back, and sending the engine settings to the shell.
#pragma once

struct tGUIPREFS;

// Fills a settings record with the defaults of the settings file (the values
// a missing key gives).
void UI_DefaultSettings(tGUIPREFS* p);
// Reads every key of ini_file; a missing key, or a missing file, gives the
// default. The kind of tc follows from its moves.
void UI_ReadINI();
// Writes the settings back to ini_file, keeping its other lines. The places
// of the main window and the tool windows are asked of the view first.
// False when the file could not be written.
bool UI_WriteINI();
// Sends the engine settings of prefs as "set_options" lines.
void UI_ApplyParams();
