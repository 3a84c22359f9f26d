// What the window manager does to the program's windows: whether one runs,
// and the frame (title bar, borders) it puts around a window.
#pragma once
#include "gui/core/places.h"

class Fl_Window;

// True when a window manager runs on the display (it has taken the
// redirection of the root window's children).
bool Wm_Running();

// The frame around a shown window, as the window manager tells it: its
// _NET_FRAME_EXTENTS, or else the window manager's frame window that holds
// it (its ancestor among the root window's children, twm's way). False
// while the window is not (yet) in a frame.
bool Wm_FrameOf(Fl_Window* w, GuiFrame* frame);
