// The engine library's chief header: the parameter block between a front-end
// and the engine, the shared records, the numeric codes and the engine hooks.
#pragma once
#include <cstdint>

// Engine commands, in ParamBlock::engine_command.
enum {
  ENGCMD_NONE = 0,
  ENGCMD_INIT = 900,
  ENGCMD_QUIT = 901,
  ENGCMD_THINK = 902,
  ENGCMD_PONDER = 903,
  ENGCMD_EVAL = 904,
  ENGCMD_TEST = 905,
  ENGCMD_PERFT = 906,
};

// Requests of the console front-end, in ParamBlock::ui_command.
enum {
  UICMD_GO = 1000,
  UICMD_PONDER = 1001,
  UICMD_PERFT = 1002,
  UICMD_TEST = 1003,
  UICMD_NEWGAME = 1004,
  UICMD_SETPOSITION = 1005,
  UICMD_QUIT = 1006,
  UICMD_EVAL = 1007,
};

// Stop values, in ParamBlock::stop.
enum {
  STOP_NONE = 0,
  STOP_MOVENOW = 1,
  STOP_ABORT = 2,
  STOP_DISCARD = 3,
};

// Codes of the notify hook.
enum {
  NOTIFY_IDLE = -1,
  NOTIFY_POLL = 0,
  NOTIFY_PV = 1,
  NOTIFY_START = 2,
};

// Reasons of the finish hook.
enum {
  FINISH_BOOK = 0,
  FINISH_SEARCH = 1,
  FINISH_PONDER = 2,
  FINISH_ANALYSIS = 3,
  FINISH_EVAL = 9,
};

// Engine status, in enginestatus.
enum {
  ENGSTAT_FAILED = -1,
  ENGSTAT_NONE = 0,
  ENGSTAT_READY = 1,
  ENGSTAT_THINKING = 2,
  ENGSTAT_PONDERING = 3,
  ENGSTAT_ANALYZING = 4,
};

// Learn modes, in ParamBlock::learn_table.
enum {
  LEARN_OFF = 0,
  LEARN_FILE = 1,
  LEARN_EPD = 2,
};

// Bits of ParamBlock::search_switches.
enum {
  SWITCH_NULLMOVE = 1,
  SWITCH_LMR = 2,
  SWITCH_RAZOR = 4,
};

// Bits of ParamBlock::result_flags.
enum {
  RF_STALEMATE = 0x2,
  RF_FAILLOW = 0x100,
  RF_FAILHIGH = 0x200,
  RF_RESEARCH = 0x400,
  RF_NEWITERATION = 0x800,
};

// Time-control modes (tc_mode, tTIMECONTROL::mode).
enum {
  TC_TOURNAMENT = 1,
  TC_GAME = 2,
  TC_AVERAGE = 3,
  TC_FIXED_TIME = 4,
  TC_FIXED_DEPTH = 5,
  TC_FIXED_NODES = 6,
};

// Book commands of BookProc.
enum {
  BOOK_OPEN = 910,
  BOOK_CLOSE = 912,
  BOOK_PROBE = 913,
  BOOK_MAKE = 914,
};

// Move-text modes of the game library (notation).
enum {
  NOTATION_COORD = 0,
  NOTATION_SAN = 1,
  NOTATION_XBOARD = 2,
};

constexpr int MAX_GAME_PLY = 600;  // moves a game (and the engine's history) can hold

// A move-list entry: move word, ordering score, auxiliary word.
struct tNODE {
  uint16_t move;
  int16_t score;
  uint16_t aux;
};

// The one record between a front-end layer and the engine. Allocated
// zero-filled by the front-end at start-up and kept for the whole run.
struct ParamBlock {
  // Requests
  int16_t ui_command;
  int16_t engine_command;
  int16_t analysis_search;
  int16_t busy;

  // Game position
  uint16_t start_board[128];
  int16_t start_side;
  int16_t side;
  int16_t ply;
  uint16_t moves[MAX_GAME_PLY];
  uint16_t ponder_move;
  int16_t ep_square;
  uint16_t castling;
  char fen[100];

  // Time control and clocks
  int16_t tc_mode;
  int16_t tc_moves;
  double tc_seconds;
  double tc_increment;
  int16_t tc_depth;
  uint32_t tc_nodes;
  double operator_time;
  double clock[2];
  double elapsed;
  int32_t elapsed_ms;

  // Control
  int16_t stop;

  // Settings
  int16_t ponder;
  int16_t learn_table;
  int16_t transposition_table;
  int32_t ttable_bytes;
  int16_t attention;
  int16_t search_switches;
  int16_t check_extension;
  int16_t pawn7th_extension;
  int16_t capture_extension;
  int16_t one_reply_extension;
  int16_t piece_value[5];
  int16_t mobility_weight;
  int16_t passed_pawn_weight;
  int16_t king_safety_weight;
  int16_t draw_score;
  int16_t trace;
  uint16_t ignore_moves[32];
  int16_t persistent_ttable;
  char learn_file[120];
  char book_file[120];
  int16_t book_variety;
  int16_t book_style;

  // Results
  uint16_t pv[60];
  int16_t score;
  int16_t eval;
  int16_t depth;
  double search_time;
  int16_t search_iteration;
  int64_t nodes;
  int32_t qnodes;
  int32_t evals;
  int32_t hash_probes;
  int32_t hash_hits;
  int32_t learn_hits;
  uint16_t current_move;
  int16_t move_number;
  int16_t move_total;
  double target_time;
  int8_t stage;
  int8_t kdefects[2];
  int16_t mtl[2];
  int16_t pawns[2], knights[2], bishops[2], rooks[2], queens[2], kings[2];
  int16_t hash_fill;
  int16_t easy_move;
  uint16_t result_flags;
  uint32_t ponder_key;
  int16_t learn_flag;
  int16_t square_eval[128];
};

extern ParamBlock* PB;
extern int enginestatus;
extern char xerror[256];

// True when move is listed in the block's ignore_moves (up to its 0 word):
// neither the root search nor the opening book plays it.
inline bool MoveIgnored(const ParamBlock& pb, unsigned move) {
  for (const uint16_t m : pb.ignore_moves) {
    if (!m) return false;
    if (m == move) return true;
  }
  return false;
}

// Put the engine back into its state at program start, so that one process
// can run the engine several times (tests): ResetCoreState for the modules of
// velmor_core (no parameter block, status, error or hooks; tables freed;
// time targets, counters and search state cleared), ResetEngineState for the
// whole engine library (also the engine loop, the game library, which is
// closed, and the book, which is closed). Tables that depend on nothing
// (attack and key tables) stay built.
void ResetCoreState();
void ResetEngineState();

// The engine hooks: how the engine loop reaches its front-end layer. Each
// front-end fills the table before it enters EngineProc. sleep is the shell
// binding's wait (ShellSleep: above 0 sleeps that many milliseconds, else
// only pumps pending window messages); velmorx, which waits inside its own
// notify hook, leaves it null.
struct EngineHooks {
  void (*notify)(int code);    // NOTIFY_* code
  void (*finish)(int reason);  // FINISH_* reason
  void (*sleep)(long ms);      // may be null
};
extern EngineHooks engine_hooks;

// The calls through which the search reaches the front-end. The engine loop
// installs its own (EngineYield, EngineUpdateInfo, TraceMove); a deliverable
// that runs no EngineProc installs functions of its own with the same
// arguments.
struct SearchCalls {
  void (*yield)();
  void (*update_info)(tNODE* best, uint16_t* pv);
  void (*trace_move)(int move, int ply, int value);
};
extern SearchCalls search_calls;

// ---- Game library records (engine/chesslib.h has its functions) ----

constexpr int MAX_LEGAL_MOVES = 320;  // pseudo-legal move list of the game record

// The game record: start position, the moves played from it, comments and
// marks, the current position and its pseudo-legal move list. One instance,
// reached through Game, allocated zero-filled by CL_Init.
struct tGAME {
  uint16_t start_board[128];   // piece words of the start position (0x88)
  int16_t start_side;          // side to move in the start position
  uint16_t board[128];         // piece words of the current position
  int16_t side;                // side to move now (0 white, 1 black)
  int16_t ply;                 // moves made from the start position
  uint16_t moves[MAX_GAME_PLY];      // moves; entries from ply on may be taken-back moves up to a 0 word
  uint16_t move_info[MAX_GAME_PLY];  // move-information word of each entry of moves
  char* comments[MAX_GAME_PLY];      // entry i follows the first i moves; malloc'd, owned by the record
  uint8_t annotations[MAX_GAME_PLY]; // marks of move i: 2 "?", 4 "??", 8 "!", 0x10 "!!"
  int16_t ep_square;           // en-passant target square, -1 none
  uint16_t castling;           // 1 white short, 2 white long, 4 black short, 8 black long
  int16_t legal_count;
  uint16_t legal_moves[MAX_LEGAL_MOVES];   // pseudo-legal moves of the current position
  uint16_t book_weights[MAX_LEGAL_MOVES];  // book weight of each entry after a book probe
  // The start position's own castling rights and en-passant square, so that
  // replaying the game from its start restores them.
  uint16_t start_castling;
  int16_t start_ep;
};

// Time control in force and both clocks (seconds).
struct tTIMECONTROL {
  int mode;              // TC_* mode
  int moves;             // moves per period
  double seconds;        // seconds per period, per game or per move
  double increment;      // seconds added per move
  int depth;             // depth limit
  uint32_t nodes;        // node limit
  int moves_to_go[2];    // white, black; kept by the shell only
  double clock[2];       // white, black
  double operator_time;  // seconds taken off every time target
};

// A front-end stops a search under a time limit that a GUI keeps itself (an
// xboard "st", or the clock it reported under one move per period) a margin
// before the limit, so that the move reaches the GUI in time even on a
// loaded machine, where the search polls seldom. The margin is a part of the
// limit, at least a floor (all of a shorter limit: the move comes at once)
// and at most two seconds; part and floor follow the road the stop takes:
enum LimitStopRoute {
  // The front-end stops its own search and writes the move to the GUI
  // itself (velmorx): a twentieth, at least 100 ms.
  LIMIT_STOP_DIRECT = 0,
  // A client of the shell hands its stop on through the shell, and the move
  // comes back as the shell's reply (velmor-shell): a tenth, at least 300 ms.
  LIMIT_STOP_THROUGH_SHELL = 1,
};
// The margin of a limit of limit_ms, in ms.
int64_t LimitMargin(int64_t limit_ms, LimitStopRoute route);
// The time after its start at which such a search is stopped: the limit
// less its margin, at least 1 ms.
int64_t LimitStopMs(int64_t limit_ms, LimitStopRoute route);
// Whether a search that started at started_ms (plat::NowMs) under a limit of
// limit_ms is due to be stopped now.
bool LimitStopDue(int64_t started_ms, int64_t limit_ms, LimitStopRoute route);

// The PGN tags of the current game.
struct tPGNHEADER {
  char Title[80];
  char Event[80];
  char Site[33];
  char Date[17];
  char Round[17];
  char White[33];
  char Black[33];
  char Result[19];
};

extern tGAME* Game;
extern tTIMECONTROL TCstruct;
extern tTIMECONTROL* TimeControl;
extern tPGNHEADER pgn_header;
