#include "gui/core/commands.h"

#include "gui/core/menuids.h"

// The command handlers are not written yet: every command does nothing.
void UI_Command(int, int) {}
