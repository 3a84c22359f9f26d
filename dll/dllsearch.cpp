// Velmor5's host-facing half of the search: the poll and the report call that
// stand where the engine loop's yield and report stand, the EngineInfo record
// and the callback, the codecs between engine moves and host moves, and the
// library's defaults and host options.
#include <cstdlib>

#include "dll/dllint.h"
#include "engine/ataks.h"
#include "engine/eval.h"
#include "engine/mvgen.h"
#include "engine/position.h"
#include "engine/search.h"
#include "engine/timectl.h"
#include "engine/ttable.h"
#include "platform/clock.h"

EngineInfo eng_info;
DllSettings eng_settings;

// Score bytes of a report: mate scores above this are given as moves to mate.
constexpr int MATE_SCORE_LIMIT = 9000;
constexpr int MATE_BASE = 10000;
// Moves of the variation copied into the parameter block, and reported.
constexpr int MAX_PV_MOVES = 27;
constexpr int MAX_REPORTED_PLY = 14;
// An easy move ends a think search once this share of the target has passed.
constexpr double EASY_MOVE_SHARE = 0.3;
// Extra time by the drop of the best score below the last iteration's.
constexpr int EXTRA_FREE_DROP = -11;
constexpr int EXTRA_MARGIN_DIVISOR = 15;
constexpr int EXTRA_MARGIN_BASE = 20;

// Engine piece type of a host kind code (4 counts as empty).
static constexpr int host_type[8] = {EMPTY, PAWN, KING, KNIGHT, EMPTY, BISHOP, ROOK, QUEEN};
// Host kind code of an engine piece type.
static constexpr uint8_t host_kind[7] = {HOST_EMPTY, HOST_PAWN, HOST_KNIGHT, HOST_BISHOP,
                                         HOST_ROOK, HOST_QUEEN, HOST_KING};

// ---------------------------------------------------------------- codecs

HostMove eng_EncodeMove(unsigned move) {
  if (move == 0)
    return HostMove{0, 0, 0};  // no move: an entry whose squares are equal
  int from = MoveFrom(move), to = MoveTo(move);
  int mover = board[from];
  HostMove hm;
  hm.from = (uint8_t)SquareToHost(from);
  hm.to = (uint8_t)SquareToHost(to);
  uint8_t flags = 0;
  if (board[to])
    flags = PieceType(mover) == PAWN ? HMF_PAWN_CAPTURE : HMF_CAPTURE;
  if (move & MOVE_PROMO_BITS) {
    switch (move & 0x88) {
      case MOVE_KNIGHT_PROMO: flags |= HMF_PROMO_KNIGHT; break;
      case MOVE_BISHOP_PROMO: flags |= HMF_PROMO_BISHOP; break;
      case MOVE_ROOK_PROMO: flags |= HMF_PROMO_ROOK; break;
      default: flags |= HMF_PROMO_QUEEN; break;
    }
  } else if (PieceType(mover) == KING && to == from + 2) {
    flags |= HMF_CASTLE_H;
  } else if (PieceType(mover) == KING && to == from - 2) {
    flags |= HMF_CASTLE_A;
  } else {
    flags |= host_kind[PieceType(mover) <= KING ? PieceType(mover) : 0];
  }
  hm.flags = flags;
  return hm;
}

unsigned eng_DecodeMove(HostMove hm) {
  unsigned move = (unsigned)HostToSquare(hm.from) << 8 | (unsigned)HostToSquare(hm.to);
  switch (hm.flags & 0xF) {
    case HMF_PROMO_QUEEN: move |= MOVE_QUEEN_PROMO; break;
    case HMF_PROMO_ROOK: move |= MOVE_ROOK_PROMO; break;
    case HMF_PROMO_BISHOP: move |= MOVE_BISHOP_PROMO; break;
    case HMF_PROMO_KNIGHT: move |= MOVE_KNIGHT_PROMO; break;
    default: break;
  }
  return move;
}

void eng_EncodeScore(int score, uint8_t* hi, uint8_t* lo) {
  int moves;
  if (score > MATE_SCORE_LIMIT) {
    *hi = 0x7F;
    moves = (MATE_BASE - score) / 2;
  } else if (score < -MATE_SCORE_LIMIT) {
    *hi = 0xFF;
    moves = (score + MATE_BASE) / 2;
  } else {
    int a = std::abs(score);
    *hi = (uint8_t)((score < 0 ? 0x80 : 0) | (a / 100));
    *lo = (uint8_t)(a % 100);
    return;
  }
  // Scores beyond the mate range (an illegal root position, a root list with
  // no legal move) count as mate now.
  *lo = (uint8_t)(moves < 0 ? 0 : moves);
}

int eng_PieceFromHost(uint8_t code) {
  int type = host_type[code & 7];
  if (type == EMPTY)
    return 0;
  int side = (code & 0xF0) ? BLACK : WHITE;
  return type | color_bit[side] | piece_bit[type];
}

// Engine board of a host position into scratch: 0, or ENG_ERR_POSITION when
// the piece lists cannot hold it (one king and fifteen more men a side) or a
// pawn stands on its first or last rank, from where it would step off the
// board.
static int BoardFromHost(const HostPosition* pos, uint16_t* scratch) {
  for (int h = 0; h < 64; h++)
    scratch[HostToSquare(h)] = (uint16_t)eng_PieceFromHost(pos->squares[h]);
  return CheckPosition(scratch, pos->ply & 1, -1, 0, nullptr) == POS_OK ? 0 : ENG_ERR_POSITION;
}

int eng_CheckPosition(const HostPosition* pos) {
  uint16_t scratch[128] = {};
  return BoardFromHost(pos, scratch);
}

int eng_LoadPosition(const HostPosition* pos) {
  uint16_t scratch[128] = {};
  int r = BoardFromHost(pos, scratch);
  if (r)
    return r;
  for (int sq = 0; sq < 128; sq++)
    board[sq] = scratch[sq];

  // A right is lost when its king or rook is not at home, or the host says so.
  int rights = 0;
  if (pos->castling & HCASTLE_WHITE_H) rights |= CASTLE_WK;
  if (pos->castling & HCASTLE_WHITE_A) rights |= CASTLE_WQ;
  if (pos->castling & HCASTLE_BLACK_H) rights |= CASTLE_BK;
  if (pos->castling & HCASTLE_BLACK_A) rights |= CASTLE_BQ;

  GameCnt = 0;
  current_ply = 0;
  tGAMEHIST& h = GameList[0];
  h = tGAMEHIST{};
  h.side = (int8_t)(pos->ply & 1);
  h.ep = NO_EP;
  h.castle_lost = (uint8_t)(~SoundCastling(board, rights) & CASTLE_ALL);
  CreatePieceList();
  h.key1 = hashbd1;
  h.key2 = hashbd2;
  return 0;
}

void eng_SetEnPassant(int code, int side) {
  if (code < 1 || code > 8)
    return;
  // Black to move: White's pawn passed over the third rank; else Black's
  // passed over the sixth.
  int ep = (side == BLACK ? 0x20 : 0x50) + code - 1;
  if (EpSquareSound(board, ep, side))
    GameList[GameCnt].ep = (int8_t)ep;
}

// ---------------------------------------------------------------- reporting

bool eng_MakeIfLegal(int side, int ply, unsigned move) {
  tNODE node = {(uint16_t)move, 0, 0};
  MakeMove(side, ply, &node);
  if (SqAtakd(side ^ 1, KingSq[side])) {
    UnmakeMove(side);
    return false;
  }
  return true;
}

static bool IsExcluded(unsigned move) {
  for (int i = 0; i < MAX_IGNORED && PB->ignore_moves[i]; i++)
    if (PB->ignore_moves[i] == move)
      return true;
  return false;
}

void eng_EncodePV(int side, int index) {
  if (index > MAX_REPORTED_PLY)
    return;
  unsigned m = PB->pv[index];
  if (!m)
    return;
  // Only a move of the list is made, so a variation with a move that does
  // not fit the position ends there instead of upsetting the board.
  if (!FindMove(side, &m))
    return;
  PB->pv[index] = (uint16_t)m;
  HostMove hm = eng_EncodeMove(m);
  if (!eng_MakeIfLegal(side, index, m))
    return;
  if (SqAtakd(side, KingSq[side ^ 1]))
    hm.flags |= HMF_CHECK;
  eng_info.moves[index] = hm;
  eng_EncodePV(side ^ 1, index + 1);
  UnmakeMove(side);
}

void eng_Report(int kind, int code, const tNODE* entry, int number) {
  ParamBlock& pb = *PB;
  eng_info = EngineInfo{};
  eng_info.kind = kind;
  eng_info.request = (uint8_t)code;
  eng_EncodeScore(pb.score, &eng_info.score_hi, &eng_info.score_lo);
  eng_info.move_total = (uint8_t)(pb.move_total - eng_excluded);
  eng_info.move_number = (uint8_t)number;
  eng_info.depth = (uint8_t)pb.search_iteration;
  eng_info.depth2 = (uint8_t)pb.search_iteration;
  eng_info.ply = eng_host_ply;
  // A fail low or a fail high is reported while the root move is still made;
  // the moves are encoded on the root position, and the move is made again
  // for the search to go on.
  const bool lifted = GameCnt == eng_root_count + 1;
  tNODE made = {GameList[eng_root_count].move, 0, 0};
  const int root_side = GameList[eng_root_count].side;
  if (lifted)
    UnmakeMove(root_side);
  eng_info.moves[0] = eng_EncodeMove(entry->move);
  eng_EncodePV(eng_side, 1);
  if (lifted)
    MakeMove(root_side, 1, &made);
  eng_info.seconds = (uint32_t)pb.search_time;
  eng_info.nodes = (uint32_t)pb.nodes;
  eng_info.nodes2 = (uint32_t)pb.nodes;
  eng_info.host_value = eng_host_value;
  eng_info.hash_bytes = (uint32_t)pb.ttable_bytes;
  EngineCallback callback = eng_control->callback;
  if (callback)
    callback(eng_control);
}

int eng_RootMoveCount() {
  int total = 0;
  while (root[total].move != END_OF_LIST)
    total++;
  return total;
}

void eng_UpdateInfo(tNODE* best, uint16_t* pv) {
  ParamBlock& pb = *PB;
  if (pb.stop || !pv[1] || IsExcluded(best->move))
    return;

  // 1. Counters and the variation.
  pb.move_total = (int16_t)eng_RootMoveCount();
  pb.current_move = best->move;
  pb.score = root[0].score;
  pb.hash_probes = (int32_t)HashProbes;
  pb.hash_hits = (int32_t)HashCnt;
  pb.learn_hits = (int32_t)LearnCnt;
  // The current best line; its first move carries the reported entry's
  // promotion when it is that entry's move (a fail-high report names another
  // move than the line, whose own line is not known yet).
  int n = 0;
  while (n < MAX_PV_MOVES && pv[n + 1]) {
    pb.pv[n + 1] = pv[n + 1];
    n++;
  }
  pb.pv[n + 1] = 0;
  if ((pv[1] & 0x7777) == (best->move & 0x7777))
    pb.pv[1] = best->move;

  // 2. Extra time from the drop of the best score below the last iteration's.
  int d = pb.score - TargetScore;
  int m = std::abs(TargetScore / EXTRA_MARGIN_DIVISOR) + EXTRA_MARGIN_BASE;
  if (pb.result_flags == RF_RESEARCH)
    ExtraTime = 8 * TargetTime;
  else if (d >= EXTRA_FREE_DROP)
    ExtraTime = 0;
  else if (d > -m)
    ExtraTime = 0.5 * TargetTime;
  else if (d > -2 * m)
    ExtraTime = TargetTime;
  else if (d > -7 * m)
    ExtraTime = 4 * TargetTime;
  else
    ExtraTime = 8 * TargetTime;

  // 3. The report.
  int kind = pb.result_flags == RF_NEWITERATION ? EINFO_ITERATION : EINFO_PV;
  eng_Report(kind, eng_request_code, best, pb.move_number);
}

void eng_TraceMove(int, int, int) {}

void eng_Poll() {
  ParamBlock& pb = *PB;
  // 1. Node limit; a stop already raised (a quit, a new request) is kept.
  if (!pb.stop && pb.tc_mode == TC_FIXED_NODES && pb.nodes > (int64_t)pb.tc_nodes) {
    pb.stop = STOP_MOVENOW;
    return;
  }
  // 2. The host's flags: acknowledge a tick, stop for a new request or quit.
  // A quit outranks a new request, so a later poll never lowers it.
  std::atomic_ref<uint32_t> flags = HostFlags(eng_control);
  uint32_t f = flags.load(std::memory_order_acquire);
  if (f & ECTL_TICK)
    flags.fetch_and(~(uint32_t)ECTL_TICK, std::memory_order_acq_rel);
  if ((f & ECTL_REQUEST) && pb.stop != STOP_DISCARD)
    pb.stop = STOP_ABORT;
  if (f & ECTL_QUIT)
    pb.stop = STOP_DISCARD;
  // 3. Time checks once per poll interval.
  if (pb.stop || !EngineTick())
    return;
  // 4. Whole seconds since the request started.
  pb.search_time = (double)((plat::NowMs() - eng_start_tick) / 1000);
  CheckTTable();
  plat::SleepMs(0);
  // 5. Time limits; the first iteration is never cut by time.
  if (iteration > 1 && (pb.search_time >= TargetTime + ExtraTime || pb.search_time >= MaxTime))
    pb.stop = STOP_MOVENOW;
  // 6. An easy move ends the search early unless the score is dropping.
  if (pb.easy_move && ExtraTime == 0 && pb.search_time > EASY_MOVE_SHARE * TargetTime)
    pb.stop = STOP_MOVENOW;
}

// ---------------------------------------------------------------- settings

void eng_Defaults() {
  ParamBlock& pb = *PB;
  pb.engine_command = 0;
  pb.tc_mode = 0;
  pb.tc_moves = 0;
  pb.tc_seconds = 0;
  pb.tc_increment = 0;
  pb.tc_nodes = 0;
  pb.operator_time = 0;
  pb.tc_depth = 60;
  pb.ponder = 0;
  pb.learn_table = LEARN_FILE;
  pb.transposition_table = 1;
  pb.ttable_bytes = 0;
  pb.attention = 100;
  static constexpr int16_t values[5] = {100, 325, 335, 540, 1060};
  for (int i = 0; i < 5; i++)
    pb.piece_value[i] = values[i];
  pb.mobility_weight = 100;
  pb.passed_pawn_weight = 100;
  pb.king_safety_weight = 100;
  pb.draw_score = 0;
  pb.trace = 0;
  pb.persistent_ttable = 1;
  pb.book_variety = 2;
  pb.book_style = 0;
  pb.stop = 0;
  pb.ignore_moves[0] = 0;
  pb.book_file[0] = '\0';
  pb.search_switches = 7;
  pb.check_extension = 100;
  pb.pawn7th_extension = 50;
  pb.capture_extension = 25;
  pb.one_reply_extension = 50;
  eng_settings = DllSettings{13, 1, 0x7F, 60, 0, 100, 100};
}

int64_t eng_TableBytes(uint32_t kilobytes) {
  int64_t bytes = (int64_t)kilobytes * 1024;
  if (bytes < MIN_TABLE_BYTES)
    bytes = MIN_TABLE_BYTES;
  if (bytes > INT32_MAX)
    return -1;
  return bytes;
}

int64_t eng_RequestedTableBytes(const EngineOptions& options, const EngineControl* control) {
  return eng_TableBytes(options.use_hash_kb ? options.hash_kb : control->default_hash_kb);
}

int eng_ApplyOptions() {
  ParamBlock& pb = *PB;
  const EngineOptions& o = eng_options;
  int64_t bytes = eng_RequestedTableBytes(o, eng_control);
  if (bytes < 0)
    return ENG_ERR_HASHSIZE;

  // 1. Switches and evaluation settings.
  eng_ponder_allowed = o.ponder != 0;
  pb.transposition_table = o.transposition_table;
  pb.learn_table = o.learn_table;
  for (int i = 0; i < 5; i++)
    pb.piece_value[i] = o.piece_value[i];
  pb.passed_pawn_weight = o.weights[2];
  pb.king_safety_weight = o.weights[3];
  eng_settings.selectivity = o.selectivity;
  static constexpr int extension_bit[5] = {0x20, 0x01, 0x02, 0x04, 0x08};
  eng_settings.extensions = 0x50;
  for (int i = 0; i < 5; i++)
    if (o.extensions[i])
      eng_settings.extensions |= extension_bit[i];
  eng_settings.pawn_structure_weight = o.weights[0];
  eng_settings.square_control_weight = o.weights[1];
  InitializeEval();

  // 2. Tables, rebuilt only when the size changes (or a build failed).
  if (bytes == pb.ttable_bytes && eng_tables_exist)
    return 0;
  if (eng_tables_exist) {
    // Keep what was learned so far: the new tables reload the learn file.
    StoreLearnTable();
    KillTTable();
    eng_tables_exist = 0;
  }
  pb.ttable_bytes = (int32_t)bytes;
  pb.ponder_key = 0;
  if (InitTTable() != 1) {
    KillTTable();
    pb.ttable_bytes = 0;
    return ENG_ERR_NOMEMORY;
  }
  eng_tables_exist = 1;
  return 0;
}
