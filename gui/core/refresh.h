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
// Opens the opening book file through the shell ("load_book"); for_player:
// the player chose it, and the shell's refusal is shown in a box. When no
// book could be opened (the file is missing, unreadable or refused by the
// shell), the book window says so in place of its list until a book opens.
void UI_LoadBook(const std::string& file, bool for_player);
// The reply handler's part: an "error" line of the shell.
void UI_BookRefused(const std::string& error);
// Opening-book list, or the note of UI_LoadBook.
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
