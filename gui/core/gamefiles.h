// The dialogs that load and save games and positions: Load Game with its
// PGN scanner, Save Game, Load Position with its EPD record reader,
// UI_LoadPosition, Save Position. The File menu chooses the file into
// pgnfile or epdfile first.
#pragma once
#include <string>
#include <vector>

#include "gui/core/dialogs.h"

// ---- PGN scanner ----

// The tags of one game as the game library reads them when it loads that
// game: a tag the game does not hold is "?" (the library's value for it).
struct PgnGameTags {
  std::string title = "?", event = "?", white = "?", black = "?", date = "?";
  bool has_title = false;  // a Title tag with a value
};

// Scans a PGN file and numbers its games by the game library's rule
// (CL_PgnLines in engine/chesslib.h): game n (from 1) begins at the n-th tag
// line that begins with "[Event " outside a comment; what stands before the
// first one belongs to game 1. A game that holds no Event tag therefore
// belongs to the game before it (the library cannot load it on its own),
// and a first game without one stands for game 1. games[n - 1] holds the
// tags the library reads for game n. False when the file cannot be read,
// with *reason as UI_ReadLines gives it; *long_lines counts the lines
// passed over as too long (both when given).
bool PgnScanGames(const std::string& path, std::vector<PgnGameTags>* games, std::string* reason = nullptr,
                  int* long_lines = nullptr);

// The Load Game list's text of a game: its Title, else
// "White-Black,  Event, Date" (an empty Event shows as "?").
std::string PgnListEntry(const PgnGameTags& tags);

// The first game after entry `after` (from 0; -1 for none) with a line that
// contains text, numbered as PgnScanGames numbers them; -1 when there is
// none. An empty text finds the next game.
int PgnSearchGames(const std::string& path, int after, const std::string& text);

// ---- EPD records ----

// One record: the first four fields (the position) and the rest of the line
// behind them (the operations).
struct EpdRecord {
  std::string position;
  std::string operations;
};

// Splits one line (without its line end) into a record. False for a line
// that is no record: a ";" line, or one without operations.
bool EpdSplitRecord(const std::string& line, EpdRecord* record);
// Reads every record of a file, in file order (lines end with LF or CR LF;
// the last may have no line end). False when the file cannot be read, with
// *reason and *long_lines as for PgnScanGames.
bool EpdReadRecords(const std::string& path, std::vector<EpdRecord>* records, std::string* reason = nullptr,
                    int* long_lines = nullptr);

// Sets up record epd_cnt (from 0) of epdfile. While epd_cnt is negative, the
// first record whose operations contain search becomes epd_cnt first. The
// human then plays both sides, the position gets a new game's tags, and the
// record's operations become the comment of the position (replacing what
// the annotation pane held). Nothing happens when the file cannot be read
// or has no such record.
void UI_LoadPosition(const std::string& search);

// ---- Load Game (108) ----
struct LoadGameDlg : GuiDialog {
  std::vector<std::string> entries;  // the list IDC_LIST
  int selected = -1;
  std::string search;                // IDC_SEARCH_TEXT
};
constexpr int SEARCH_TEXT_MAX = 254;
// Lists the games of pgnfile and loads the one chosen. A file that cannot be
// read gets a message; a file without games loads at once (game 0).
void UI_LoadGameDialog();

// ---- Save Game (111) ----
// The fields as wide as the game library reads the tags back from a file,
// so that a game saved loads with the same tags.
struct SaveGameDlg : GuiDialog {
  // IDC_TAG_EVENT, IDC_TAG_SITE, IDC_TAG_DATE, IDC_TAG_ROUND, IDC_TAG_WHITE,
  // IDC_TAG_BLACK
  std::string event, site, date, round, white, black;
  // IDC_TAG_RESULT: the Result tag (GuiDialog::result is the dialog's own OK or Cancel).
  std::string result_tag;
  // What the Result field's drop-down list offers (the field also takes a
  // text typed).
  std::vector<std::string> result_choices;
};
// The results a game can have, as the Result tag writes them.
extern const char* const PGN_RESULTS[4];
// The widths, the game library's (CL_TAG_*_CHARS).
extern const int TAG_EVENT_MAX;
extern const int TAG_SITE_MAX;
extern const int TAG_DATE_MAX;
extern const int TAG_ROUND_MAX;
extern const int TAG_PLAYER_MAX;
extern const int TAG_RESULT_MAX;
// The shell reads the tags of "set_pgnheader" from at most this much text.
constexpr int TAG_LIST_MAX = 259;
// Edits the tags and appends the game to pgnfile.
void UI_SaveGameDialog();

// ---- Load Position (110) ----
struct LoadPositionDlg : GuiDialog {
  std::vector<std::string> entries;  // the operations of each record
  int selected = -1;
  std::string search;                // IDC_SEARCH_TEXT
};
constexpr int POSITION_SEARCH_MAX = 2046;
void UI_LoadPositionDialog();

// ---- Save Position (112) ----
struct SavePositionDlg : GuiDialog {
  std::string epd_id, best_move;  // IDC_EPD_ID "ID:", IDC_BEST_MOVE "Best Move:"
};
constexpr int SAVE_POSITION_FIELD_MAX = 78;
// Appends "EPD id "ID"; bm MOVE;" to epdfile (without "bm" when no best
// move is given). An ID with a double quote or a semicolon, and a best move
// that is no legal move of the position, are refused with a message.
void UI_SavePositionDialog();

// The view's report of each dialog of this file (UI_DialogAct sends them).
void LoadGameAct(LoadGameDlg* d, int control);
void SaveGameAct(SaveGameDlg* d, int control);
void LoadPositionAct(LoadPositionDlg* d, int control);
void SavePositionAct(SavePositionDlg* d, int control);
