// The menu commands.
#pragma once

// Runs the menu command id; lparam is CMD_FROM_PROGRAM when the program
// itself runs it (the start-up), 0 from the menu.
void UI_Command(int id, int lparam);

// True when the menu offers the command now (it is not greyed). Keys and
// buttons that run a menu command pass the same test.
bool UI_CommandEnabled(int id);
