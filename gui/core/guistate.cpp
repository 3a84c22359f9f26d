/*
 * Holds the GUI's shared state as globals: file paths, the game and board as the shell last
 * reported them, search and dialog flags, window sizes and prefs. UI_ResetState puts the run-time
 * state back to its start values, and UI_SetProgramFolder points the program's own files at a
 * folder. The two are independent: a reset keeps the folder and file paths, and a folder change
 * touches nothing else.
 */
#include "gui/core/guistate.h"

#include <cstring>

#include "gui/core/settings.h"

// Until UI_SetProgramFolder runs, the program folder and its files are relative to the working
// directory.
std::string prog_path = "./";
std::string ini_file = "./velmor.ini";
std::string book_file = "./velmor.vbk";
std::string pgn_path, epd_path;
std::string pgnfile, epdfile;
std::string szFileName;

tGUITIMECONTROL tc;
int computer;
int oktomove;
int side_to_move;
char ui_board[64];
std::string lastmv;
std::string legal_moves;
int ply;
std::string move_history;
std::string comment;
tGUIPGNHEADER ui_pgn_header;
std::string diagram;
std::string book_moves;
std::string pv_to_show;
std::string pvstr;
std::string hint;
double wclock, bclock;
tCLOCKHOLD clock_hold;
std::string info[INFO_FIELDS];
int pos_value[64];
std::string epdstr;
std::string opening_name;

int cursx, cursy;
int searching;
int setup;
int slide_it;
int promote_piece;
int analyze_game, analyze_pgn, analyze_epd;
int animate;
int variation;
int loading_game;
int curr_open;
int pgn_cnt, pgn_max, epd_cnt, epd_max;
tIGNORE ignore;

int txth, txtw;
int BoardWndWidth, BoardWndHeight, SearchWndWidth, SearchWndHeight;
int BookWndWidth, BookWndHeight, EvalWndWidth, EvalWndHeight;

tGUIPREFS prefs;

// Leaves prog_path, ini_file, book_file, pgn_path and epd_path as they are, so a reset keeps the
// chosen folder and settings file.
void UI_ResetState() {
  tc = {TCK_AVERAGE, 1, 5, 0, 0};

  // Every setting starts at its settings-file default; a few fields that
  // the file does not set (or sets only later) have start values of their own.
  UI_DefaultSettings(&prefs);
  prefs.drag = 1;
  prefs.flip = 0;
  prefs.show_values = 0;
  std::strcpy(prefs.human, "Player");
  std::strcpy(prefs.name, "Velmor");
  prefs.human_rating = 1500;
  prefs.attention = 100;

  pgnfile.clear();
  epdfile.clear();
  szFileName.clear();

  computer = HUMAN_PLAYS_BOTH;
  oktomove = 0;
  side_to_move = 'w';
  // Every one of the 64 squares starts as a space.
  std::memset(ui_board, ' ', sizeof ui_board);
  lastmv = "none";
  legal_moves.clear();
  ply = 0;
  move_history.clear();
  comment.clear();
  ui_pgn_header = tGUIPGNHEADER();
  diagram.clear();
  book_moves.clear();
  pv_to_show.clear();
  pvstr.clear();
  hint.clear();
  wclock = bclock = 0.0;
  clock_hold = tCLOCKHOLD();
  for (std::string& s : info) s.clear();
  std::memset(pos_value, 0, sizeof pos_value);
  epdstr.clear();
  opening_name.clear();

  cursx = cursy = 0;
  searching = ENGINE_IDLE;
  setup = 0;
  slide_it = 0;
  promote_piece = 'Q';
  analyze_game = analyze_pgn = analyze_epd = 0;
  animate = 0;
  variation = 0;
  loading_game = 0;
  curr_open = 0;
  pgn_cnt = pgn_max = epd_cnt = epd_max = 0;
  ignore.ply = 0;
  ignore.moves.clear();

  txth = txtw = 0;
  BoardWndWidth = BoardWndHeight = SearchWndWidth = SearchWndHeight = 0;
  BookWndWidth = BookWndHeight = EvalWndWidth = EvalWndHeight = 0;
}

void UI_SetProgramFolder(const std::string& folder) {
  // An empty folder falls back to "./", so back() below always has a character to read.
  prog_path = folder.empty() ? std::string("./") : folder;
  // A slash is added so that names can be appended, e.g. "/opt/v" becomes "/opt/v/" and the ini
  // file becomes "/opt/v/velmor.ini".
  if (prog_path.back() != '/') prog_path += '/';
  book_file = prog_path + "velmor.vbk";
  ini_file = prog_path + "velmor.ini";
}
