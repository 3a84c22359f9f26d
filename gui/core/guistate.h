// GUI state: the module globals that every part of the GUI reads and writes,
// the settings record and the GUI's time control. Touched only on the GUI's
// one thread (the engine runs inside it), so nothing is locked.
//
// Texts that come from the shell's replies are std::string: a reply line may
// hold up to SHELL_LINE_MAX characters, and a game's history more than that.
#pragma once
#include <string>

// Time-control kinds of tc.kind.
enum {
  TCK_TOURNAMENT = 1,  // moves per period
  TCK_GAME = 2,        // whole game with increment
  TCK_AVERAGE = 3,     // average seconds per move
};

// Who plays (computer). The engine's sides are the letters of the sides in
// the shell's "position" reply, so that computer == side_to_move says that
// the engine is to move.
enum {
  ENGINE_PLAYS_WHITE = 'w',
  ENGINE_PLAYS_BLACK = 'b',
  HUMAN_PLAYS_BOTH = 'p',
  ENGINE_PLAYS_BOTH = 's',
};

// What the engine does (searching), as its last "idle", "searching" or
// "pondering" reply said.
enum {
  ENGINE_IDLE = 0,
  ENGINE_SEARCHING = 1,
  ENGINE_PONDERING = 2,
};

// The time control the GUI sends to the shell.
struct tGUITIMECONTROL {
  int kind;
  int moves;
  int seconds;
  int increment;
  int operator_time;
};

// The settings record; each field bears the name of its key in the settings
// file (drag, flip, show_values, name and the two "placed" flags have no
// key). The main window's rectangle is its client area in screen
// coordinates: the view stores and restores that same measure, so the
// window does not creep between runs.
struct tGUIPREFS {
  int MainWindowX, MainWindowY, MainWindowWidth, MainWindowHeight;
  int GameWindowX, GameWindowY, GameWindowWidth, GameWindowHeight;
  int AnnotateWindowX, AnnotateWindowY, AnnotateWindowWidth, AnnotateWindowHeight;
  int BookWindowX, BookWindowY;
  int EvalWindowX, EvalWindowY;
  // The tool window has a place of its own: read from the settings file, or
  // taken when it was first shown. Without one it opens beside the main
  // window, and its place is not written.
  int book_placed, eval_placed;
  int piece_style;        // board size: 0 small, 1 medium, 2 large
  char square_style[32];  // name stem of the square images
  int drag;
  int boardrotation;      // board seen from Black's side
  int flip;
  int sound;              // play "move.wav" after each new position
  int animate_delay;      // length of the slide animation
  int show_search;        // search pane shown; the engine analyses for the human
  int show_book;
  int show_values;        // per-square values drawn on the board
  int show_eval;
  int log_search;         // search log "log" written
  int ttable_size;        // KB
  int book_variety;       // 0 none .. 4 maximum
  int book_style;         // 0 standard, 1 classical, 2 modern, 4 gambit, 8 unorthodox
  int analysis_variations;
  int transposition_table;
  int learn_table;
  int persistent_ttable;
  int ponder;
  int notation;
  char diagram_map[50];
  char human[50];         // the human's name in the PGN tags
  char name[32];          // the engine's name in the PGN tags
  int human_rating;
  int computer_rating;
  int attention;
  int selectivity;
  int capture_search_depth;
  int check_extension, capture_extension, threat_extension;
  int checks_in_quiescence;
  int pawn_value, knight_value, bishop_value, rook_value, queen_value;
  int draw_score;
};

// The GUI's own copy of the PGN tags (ui_pgn_header; the game library keeps
// its own, pgn_header).
struct tGUIPGNHEADER {
  std::string Event, Site, Date, Round, White, Black, Result;
};

// Play Next Best Move: the moves excluded at one ply.
constexpr int IGNORE_MOVES_MAX = 107;
struct tIGNORE {
  int ply;
  std::string moves;  // blank-separated, each followed by a blank
};

// Number of fields of the "info" reply, in the order of the reply.
constexpr int INFO_FIELDS = 15;

// ---- Paths and files ----
extern std::string prog_path;   // program folder, with its trailing '/'
extern std::string ini_file;    // prog_path + "velmor.ini" (or the file chosen later)
extern std::string book_file;   // prog_path + "velmor.vbk"
extern std::string pgn_path, epd_path;  // start folders of the file choices
extern std::string pgnfile, epdfile;    // the PGN and EPD file in use
extern std::string szFileName;  // the file name a file command works on

// ---- Players and the game ----
extern tGUITIMECONTROL tc;
extern int computer;       // who plays: ENGINE_PLAYS_WHITE ...
extern int oktomove;       // 1: the engine may start a search of its own on its turn
extern int side_to_move;   // 'w' or 'b' from the last "position" reply
extern char ui_board[64];  // a1 = 0 .. h8 = 63; ' ' empty, "PNBRQK" white, "pnbrqk" black
extern std::string lastmv;       // last move in coordinate form, or "none"
extern std::string legal_moves;  // text of the last "legal_moves" reply
extern int ply;
extern std::string move_history;
extern std::string comment;
extern tGUIPGNHEADER ui_pgn_header;
extern std::string diagram;
extern std::string book_moves;
extern std::string pv_to_show;   // text of the last "pv" reply
extern std::string pvstr;        // variation of the last search report
extern std::string hint;         // the move the engine ponders on
extern double wclock, bclock;    // seconds, never below 0
// The GUI's hold on the shell's clocks. The shell runs the clock of the side
// to move; the GUI, which knows the engine's side, holds that clock
// ("pause_clock") while the engine plays the side to move and has not been
// asked to move, and once it adjudicated the game (until the next position).
struct tCLOCKHOLD {
  int engine_asked;  // the engine was asked for its move in the position on the board
  int self_playing;  // Velmor Plays Both: the shell plays on by itself (until its "batch_end self_play")
  int adjudicated;   // the game was adjudicated in the position on the board
  int paused;        // the last "pause_clock" sent
};
extern tCLOCKHOLD clock_hold;
extern std::string info[INFO_FIELDS];
extern int pos_value[64];
extern std::string epdstr;       // EPD text of the last "position" reply
extern std::string opening_name; // name of the last position found in "openings.epd"

// ---- Modes ----
extern int cursx, cursy;   // last pointer position over the board, in its coordinates
extern int searching;      // ENGINE_IDLE, ENGINE_SEARCHING, ENGINE_PONDERING
extern int setup;          // 0 play, 1 placing white men, 2 black men
extern int slide_it;       // 1 animate the next board refresh, -1 suppress it, 0 idle
extern int promote_piece;
extern int analyze_game, analyze_pgn, analyze_epd;
extern int animate;        // a replay runs
extern int variation;      // a variation is being entered
extern int loading_game;   // a game is being loaded from the Load Game dialog
extern int curr_open;      // 1 the last opened file is a PGN file, 2 an EPD file
extern int pgn_cnt, pgn_max, epd_cnt, epd_max;
extern tIGNORE ignore;

// ---- Sizes the view measures ----
extern int txth, txtw;
extern int BoardWndWidth, BoardWndHeight, SearchWndWidth, SearchWndHeight;
extern int BookWndWidth, BookWndHeight, EvalWndWidth, EvalWndHeight;

extern tGUIPREFS prefs;

// Sets the time control, the settings and every variable above to their
// start values (the paths stay). The settings file is read afterwards.
void UI_ResetState();
// Sets prog_path (a trailing '/' is added when missing; empty means "./"),
// and book_file and ini_file from it.
void UI_SetProgramFolder(const std::string& folder);
