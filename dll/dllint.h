// Velmor5 internals shared by the engine-thread module (dllmain.cpp) and the
// search-control and codec module (dllsearch.cpp). Nothing here is exported.
#pragma once
#include <atomic>
#include <cstdint>

#include "dll/velmor5.h"
#include "engine/velmor.h"

// Request states of the engine thread.
enum {
  ENGSTATE_SETPOSITION = 1,
  ENGSTATE_THINK = 2,
  ENGSTATE_PONDER = 3,
  ENGSTATE_ANALYZE = 4,
};

constexpr int POLL_INTERVAL_MS = 50;     // search poll: time and host checks
constexpr int IDLE_POLL_MS = 100;        // engine thread while idle
constexpr int POST_WAIT_MS = 2;          // poster's sleep while a request is handed over
constexpr double NO_TIME_LIMIT = 999999.0;
constexpr int MAX_IGNORED = 31;          // root moves a request can leave out
constexpr uint32_t PONDER_KEY_BLACK = 0xFFFFFF;  // ponder-key mask with Black to move
constexpr int MIN_TABLE_BYTES = 4096;

// Settings the library keeps for itself; no engine field reads them.
struct DllSettings {
  int capture_depth;
  int selectivity;
  int extensions;
  int eval_margin;
  int random_noise;
  int pawn_structure_weight;
  int square_control_weight;
};

// The host's control block and the library's copies of the host data that a
// report needs while the host may already be changing its records.
extern EngineControl* eng_control;
extern EngineOptions eng_options;
extern EngineInfo eng_info;
extern int eng_state;           // ENGSTATE_*
extern int eng_request_code;    // ENGMSG_* code being served
extern int64_t eng_start_tick;  // milliseconds, at the start of the request
extern int eng_excluded;        // root moves the request leaves out
extern int eng_side;            // side to move of the engine position
extern int eng_root_count;      // GameCnt of the position being searched
extern double eng_ponder_time;  // seconds spent in the last ponder search
extern int eng_ponder_allowed;
extern int eng_tables_exist;
extern int16_t eng_host_ply;          // current HostPosition's ply
extern uint32_t eng_host_value;       // current HostPosition's value at 0x40
extern DllSettings eng_settings;

// Atomic access to the host's flags word and request code.
inline std::atomic_ref<uint32_t> HostFlags(EngineControl* c) { return std::atomic_ref<uint32_t>(c->flags); }
inline std::atomic_ref<uint32_t> HostRequest(EngineControl* c) { return std::atomic_ref<uint32_t>(c->request); }

// Search control and reporting, bound into search_calls.
void eng_Poll();
void eng_UpdateInfo(tNODE* best, uint16_t* pv);
void eng_TraceMove(int move, int ply, int value);
void eng_Report(int kind, int code, const tNODE* entry, int number);
void eng_EncodePV(int side, int index);
// Entries of the root list (pseudo-legal moves), its end marker not counted.
int eng_RootMoveCount();

// Codecs between host records and the engine.
HostMove eng_EncodeMove(unsigned move);
unsigned eng_DecodeMove(HostMove hm);
// Score in the two EngineInfo bytes.
void eng_EncodeScore(int score, uint8_t* hi, uint8_t* lo);
// Engine square of a host square (a8 = 0 .. h1 = 63), and back.
inline int HostToSquare(int h) { return (7 - ((h >> 3) & 7)) * 16 + (h & 7); }
inline int SquareToHost(int sq) { return (7 - (sq >> 4)) * 8 + (sq & 7); }
// Makes a move of side at the ply when it leaves side's king safe; else the
// board is left as it was and false returned.
bool eng_MakeIfLegal(int side, int ply, unsigned move);
// Engine piece word of a host square code, 0 for empty.
int eng_PieceFromHost(uint8_t code);
// Fills the engine board, castling rights and piece lists from a host
// position and clears the history; the side to move is ply & 1. 0, or
// ENG_ERR_POSITION with the board left unchanged.
int eng_LoadPosition(const HostPosition* pos);
// The same test of a host position without changing the engine.
int eng_CheckPosition(const HostPosition* pos);
// Sets the en-passant square of the current position from a host code when
// it names a pawn that has just advanced two squares; else changes nothing.
void eng_SetEnPassant(int code, int side);

// Time control of the side to move from the host's clocks, then the target
// times (no limit for a ponder or analyse request).
void eng_SetTimeControl(const EngineControl* c, int side);

// Settings.
void eng_Defaults();
// Applies eng_options: 0, ENG_ERR_HASHSIZE or ENG_ERR_NOMEMORY.
int eng_ApplyOptions();
// Table size in bytes for a size in kilobytes: at least MIN_TABLE_BYTES;
// -1 when it does not fit the parameter block's byte count.
int64_t eng_TableBytes(uint32_t kilobytes);
// The same for the size that options ask for: their own when use_hash_kb is
// set, else the control block's default.
int64_t eng_RequestedTableBytes(const EngineOptions& options, const EngineControl* control);
