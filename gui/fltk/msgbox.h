// Message boxes: a modal window with an icon, the text and an OK button,
// centred over the window it belongs to and kept above it.
#pragma once

class Fl_Window;

// Shows the box over owner (or in the middle of the screen when there is
// none) and returns when it is closed: OK, Return, Escape or the close box.
// icon is one of BOX_* (gui/core/view.h): an exclamation mark for
// BOX_EXCLAMATION, an "i" for the others.
void MsgBox_Run(Fl_Window* owner, const char* text, const char* title, int icon);
