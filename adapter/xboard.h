// The xboard side of the adapter: the engine's start sequence, its feature
// offers, position set-up, and the translation of every engine line into
// UCI "info" and "bestmove" lines.
#pragma once
#include <atomic>
#include <string>

#include "adapter/chessboard.h"
#include "adapter/timers.h"

namespace tolvex {

// The adapter's view of the engine.
enum EngineStateCode { STATE_IDLE = 0, STATE_THINKING = 1, STATE_PONDERING = 2, STATE_ANALYZING = 3 };

// Search bookkeeping, under the state lock.
extern int g_engine_state;
extern bool g_searching;
// The search that the GUI's last "go" started still waits for its
// "bestmove": set when the search starts (or the ponder search), cleared by
// the next "go" and by the one best move the search gets (SendBestMove).
// Unlike the searching flag, a new "position" leaves it as it is.
extern bool g_bestmove_owed;
extern ChessMove g_best_move;
extern ChessMove g_ponder_move;
extern ChessMove g_hint_move;
extern ChessMove g_expected_ponder;
extern bool g_hint_agrees;
extern int g_last_depth;
extern int g_last_score;
extern int g_depth_limit;
extern bool g_engine_resigned;
extern bool g_stop_move;
// 0 off, 1 armed by "go", 2 after the first thinking line; read by the ticker.
extern std::atomic<int> g_poll_state;
extern ChessBoard g_work_board;

// Feature results.
extern bool g_san_moves;
extern bool g_colors;
extern bool g_time_feature;
extern bool g_usermove;
extern bool g_name_feature;
extern bool g_done_pending;
extern bool g_done_seen;
extern bool g_ping_feature;
// The engine takes "nps": a node rate that turns its time limits into node limits.
extern bool g_nps_feature;
// The number of the last "ping" sent while a discarded move may still come,
// 0 when none is awaited.
extern int g_awaited_pong;

// The thinking-move ticker.
extern TimerThread g_ticker;

// Resets the bookkeeping and the feature results (a new engine, tests).
void ResetEngineProtocol();

// Parts of the start sequence, also sent when their options change.
void SendHash();
void SendPost();
void SendHardness();
void SendQueuedLines();
// The start sequence and its waits (the state lock is held in lk).
void RunStartSequence(std::unique_lock<std::mutex> &lk);
void ParseFeature(const std::string &line);
// The move texts sent to the engine since its last set-up afresh, by which
// an "Illegal move" answer is told from a refused command, and an error line
// that names a move sent since the engine last played refuses the position.
void NoteMoveSent(const std::string &text);
// The engine is set up afresh: the sent moves and set-up lines, and a
// refusal of the last position, are forgotten.
void ForgetSentMoves();
// The block of lines that set up the engine's position was sent: an error
// the engine reports before it has played from there refuses the position.
// Forgotten with the sent moves.
void NotePositionSetUp(const std::string &block);
// The block of lines that sets up a position (mode 0 setboard, 1 edit, 2 edit with castling lines).
std::string SendPositionSetup(int edit_mode, const std::string &fen);
bool HandleEngineLine(const std::string &line, int user_data);
void ThinkingMoveTick();
void ClearBestMoves(bool reset);
// Tells the thinking engine to move now ("?") and waits up to ms, the state
// lock (held in lk) released meanwhile, until it is no longer thinking;
// false when it still is. An engine that the "?" could not reach once the
// quit was noted (its input took nothing more) is not waited for.
bool MoveNowAndWait(std::unique_lock<std::mutex> &lk, int ms);
// Sends "ping" when the engine knows it, so that an answer still due from
// an abandoned search is known by the "pong" that follows it.
void SendPingForDiscard();

}  // namespace tolvex
