// The panes' refresh requests that the reply handler and the menu commands
// make: each asks the shell for what it shows and hands it to the view.
#pragma once
#include <string>

// The board: asks for the previous move, slides it when slide_it is 1,
// redraws; slide_it becomes 0. The argument is not used.
void UI_UpdateBoard(int unused);
// The slide animation of lastmv (board module).
void UI_SlideLastMove();

// Game pane: tags, move list and the selected ply.
void UI_RefreshGame();
// Both clocks, with the side to move marked.
void UI_RefreshClocks();
// Opening-book list.
void UI_RefreshBook();
// Evaluation fields from info.
void UI_ShowEvaluation();

// Annotation pane: load the comment of the position, store the edited text
// as the comment, append a text, and note an edit by the user.
void UI_LoadComment();
void UI_StoreComment();
void UI_AppendAnnotation(const std::string& text);
void UI_AnnotationEdited();
void UI_ResetPanes();
