#include "gui/core/refresh.h"

// No animation yet: the redraw that follows shows the move at once.
void UI_SlideLastMove() {}
