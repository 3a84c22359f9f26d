// The search: move ordering (prescore), the quiescence search, the node
// search with its move loop, and iterative deepening at the root.
#include "engine/search.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/ataks.h"
#include "engine/eval.h"
#include "engine/mvgen.h"
#include "engine/ttable.h"

// Mate scores: a mate in k plies scores MATE - k; scores beyond MATE_ZONE
// move one point toward 0 on their way up through a node.
constexpr int MATE = 9999;
constexpr int MATE_ZONE = 9800;
constexpr int INF_SCORE = 10000;

// Ordering scores of prescore.
constexpr int ORDER_HASH = 5000;
constexpr int ORDER_IID = 4000;
constexpr int ORDER_KILLER1 = 100;
constexpr int ORDER_KILLER2 = 90;
constexpr int ORDER_PAWN_RANK27 = 30;
constexpr int ORDER_CHECK_KILLER = 150;
constexpr int ORDER_CHECK_KILLER1 = 25;
constexpr int ORDER_ILLEGAL = -10000;
constexpr int ORDER_QUIET_MAX = 63;  // generator scores up to this are quiet moves or under-promotions
constexpr int LOSING_CAPTURE = 50;   // a capture that loses this much or more goes to the back
constexpr int LOSING_CAPTURE_DIVISOR = 16;
// Man values of prescore's losing-capture test, by type.
constexpr int order_value[7] = {0, 100, 300, 300, 500, 900, 5000};

// Quiescence: stand-pat penalty against a dangerous passer, futility margin,
// exchange bounds of the capture and check tests.
constexpr int Q_PASSER_PENALTY = 200;
constexpr int Q_FUTILITY_MARGIN = 75;
constexpr int Q_CHECK_DEPTH = -1;  // quiet checks are generated down to this depth

// Node search.
constexpr int YIELD_NODES = 5000;       // nodes between two calls of the yield
constexpr int MATE_BOUND = 9000;        // bounds beyond this are mate scores, moved one ply on
constexpr int FIFTY_MOVE_PLIES = 100;
constexpr int LONE_MINOR_PLY = 3;                               // beyond this ply a side with a lone minor cannot win
constexpr int SIG_LONE_KNIGHT = 0x10, SIG_LONE_BISHOP = 0x100;  // material signatures
constexpr int THREAT_GAIN = 50;                                 // an exchange that wins this much is a threat
constexpr int EXT_UNITS_PER_PLY = 100;
constexpr int MAX_SEARCH_PLY = 55;      // a node beyond this returns its evaluation
constexpr int MIN_SEARCH_DEPTH = -10;
constexpr int LONE_KING_EXTENSION = 50; // 1/100 ply
constexpr int PV_EXTENSION = 10;
constexpr int RAZOR_DEPTH = 3;          // razoring up to this depth
constexpr int RAZOR_MARGIN = 90;        // per ply of depth
constexpr int IID_REDUCTION = 3;
constexpr int IID_MATE_BOUND = 8999;
constexpr int NULL_MIN_DEPTH = 3;
constexpr int NULL_REDUCTION = 3;          // one more while depth - R exceeds NULL_DEEP_DEPTH
constexpr int NULL_REDUCTION_FLAGGED = 2;  // after an extension reason
constexpr int NULL_DEEP_DEPTH = 2;
constexpr int NULL_FAIL_MARGIN = 69;
// Reduced-depth check of a late quiet move.
constexpr int LMR_SHALLOW_DEPTH = 3;
constexpr int LMR_SHALLOW_MARGIN = 30;  // evaluation above beta it needs up to LMR_SHALLOW_DEPTH
constexpr int LMR_DEEP_MARGIN = 75;     // evaluation below beta it allows deeper
constexpr int LMR_EVAL_DROP = 40;       // at most this below the evaluation two plies up
constexpr int LMR_MIN_MOVES = 4;        // moves searched at the parent
constexpr int LMR_MAX_MOVE_SCORE = 30;  // ordering score of the parent's move
constexpr int LMR_MAX_NESTING = 1;
constexpr int SINGLE_REPLY_MIN_DEPTH = 3;  // a single reply to check is extended from this depth
constexpr int HISTORY_PLY_LIMIT = 17;
constexpr int HISTORY_DEPTH_DIVISOR = 4;     // the history entry grows by depth / this + 1
constexpr double HISTORY_SCORE_SCALE = 0.5;  // ordering score of a history count: its root times this
constexpr int TT_MAX_AGE = 2000;             // searches a kept table lives

// Root search.
constexpr int ASPIRATION = 75;
constexpr int MAX_ITERATION = 57;
constexpr int ROOT_UNSEARCHED = -11000;
constexpr int ROOT_ILLEGAL = -20000;
constexpr int LEARN_MIN_ITERATION = 5;
constexpr int LEARN_MAX_GAMECNT = 99;
// A result is surprising when it differs by more than LEARN_SURPRISE plus a
// tenth of its size from the expected one.
constexpr int LEARN_SURPRISE = 25;
constexpr int LEARN_SURPRISE_DIVISOR = 10;
// Share of a root move's subtree: 100 for the largest, smaller ones less.
constexpr int SUBTREE_SHARE = 100;
constexpr int SUBTREE_WEIGHT = 4;
constexpr int EASY_MIN_ITERATION = 4;
constexpr int EASY_MARGIN = 90;
constexpr double EASY_MIN_TIME = 1.0;
constexpr int SHALLOW_ITERATIONS = 4;

int HistoryTable[HISTORY_SIZE];
uint8_t HistoryScore[HISTORY_SCORES];
int drawscore[2];
int repetitions;
int useNMP, useLMR, useRazor;
int iid_flag, null_flag, lmr_flag;
int RootPieces;
tNODE* MaxTreePnt;
int node_opp[6];
uint16_t PrVar[MAXPLY];
int64_t QNodeCount;

static int yield_count;    // nodes since the last yield
static int shallow_score;  // best score of the last completed iteration among 1..4
static bool search_tables_made;

static inline int Rank(int sq) { return sq >> 4; }

// A score beyond the mate zone moves one point toward 0 through a node.
static inline int Adjust(int v) {
  if (v > MATE_ZONE) return v - 1;
  if (v <= -MATE_ZONE - 1) return v + 1;
  return v;
}

// Selection step of the move loops: the highest-scored entry from p on moves
// to p; on equal scores the entry at p stays.
static inline void PickBest(tNODE* p) {
  tNODE* best = p;
  int top = p->score;
  for (tNODE* q = p + 1; q->move != END_OF_LIST; q++) {
    if (q->score > top) {
      best = q;
      top = q->score;
    }
  }
  if (best != p) std::swap(*p, *best);
}

// Copies a child's line from index from on, up to its 0 word or the last index.
static inline void CopyLine(uint16_t* dst, const uint16_t* src, int from) {
  for (int i = from; i < MAXPLY; i++) {
    dst[i] = src[i];
    if (!src[i]) break;
  }
}

// The 64-bit quiescence count goes into the parameter block's 32-bit field,
// held at its largest value.
static inline void SyncCounters() {
  PB->qnodes = static_cast<int32_t>(std::min<int64_t>(QNodeCount, INT32_MAX));
}

static inline void Yield() {
  SyncCounters();
  if (search_calls.yield) search_calls.yield();
}

static inline void Report(tNODE* best) {
  SyncCounters();
  if (search_calls.update_info) search_calls.update_info(best, PrVar);
}

// ---------------------------------------------------------------------------
// Move ordering

int prescore(int side, int ply, int in_check) {
  tPLY& ip = INFO[ply];
  int n = 0;
  if (!in_check) {
    for (tNODE* p = ip.list; p->move != END_OF_LIST; p++, n++) {
      const unsigned m = p->move;
      if (ip.hashmv && m == ip.hashmv) {
        p->score = ORDER_HASH;
        continue;
      }
      if (ip.iidmv && m == ip.iidmv) {
        p->score = ORDER_IID;
        continue;
      }
      const int from = MoveFrom(m), to = MoveTo(m);
      const int mover = PieceType(board[from]);
      if (p->score <= ORDER_QUIET_MAX) {
        int s = HistoryScore[HistoryTable[(mover << 7) + to + (side << 3)]];
        if (m == ip.killer1)
          s += ORDER_KILLER1;
        else if (m == ip.killer2)
          s += ORDER_KILLER2;
        else if (mover == PAWN && (Rank(to) == 1 || Rank(to) == 6))
          s += ORDER_PAWN_RANK27;
        p->score = static_cast<int16_t>(s);
      } else if (order_value[PieceType(board[to])] < order_value[mover] &&
                 swapoff(side, from, to, 0, -LOSING_CAPTURE, 0) < 1 - LOSING_CAPTURE) {
        p->score = static_cast<int16_t>(p->score / LOSING_CAPTURE_DIVISOR);
      }
    }
    return n;
  }
  tCHECKS checks;
  FindChecks(side, &checks);
  for (tNODE* p = ip.list; p->move != END_OF_LIST; p++) {
    const unsigned m = p->move;
    if (!EvasionIsLegal(side, checks, m)) {
      p->move = 0;
      p->score = ORDER_ILLEGAL;
      continue;
    }
    n++;
    if (ip.hashmv && m == ip.hashmv)
      p->score = ORDER_HASH;
    else if (ip.iidmv && m == ip.iidmv)
      p->score = ORDER_IID;
    else if (ip.check_killer && m == ip.check_killer)
      p->score = static_cast<int16_t>(p->score + ORDER_CHECK_KILLER);
    else if (ip.killer1 && m == ip.killer1)
      p->score = static_cast<int16_t>(p->score + ORDER_CHECK_KILLER1);
  }
  return n;
}

// ---------------------------------------------------------------------------
// Quiescence search

// Does the quiet move of a man of type from `from` to `to` attack the enemy
// king directly from its new square? The mover's old square counts as empty.
static bool GivesDirectCheck(int side, int type, int from, int to) {
  const int k = KingSq[side ^ 1];
  switch (type) {
    case PAWN: {
      const int a = to + pawn_offs[side];
      return a - 1 == k || a + 1 == k;
    }
    case KNIGHT:
      return (DiffTable[to - k] & KNIGHT_BIT) != 0;
    case BISHOP:
    case ROOK:
    case QUEEN: {
      if (!(DiffTable[to - k] & piece_bit[type])) return false;
      const int step = DirTable[to - k];
      for (int sq = to + step; sq != k; sq += step)
        if (board[sq] && sq != from) return false;
      return true;
    }
    default:
      return false;
  }
}

int Q_Search(int side, int ply, int depth, int alpha, int beta, int e, int in_check, uint16_t* pv) {
  // 1. Stand pat.
  QNodeCount++;
  tPLY& ip = INFO[ply];
  const int opp = side ^ 1;
  int s = e;
  if (ip.passer_flags[opp] & PASSER_ON_SEVENTH_BITS) s -= Q_PASSER_PENALTY;
  if (s > alpha) {
    if (s >= beta) return beta;
    alpha = s;
  }

  // 2. Captures, promotions, pawn moves to the seventh rank, and quiet checks
  // near the horizon.
  GenerateSome(side, ply, depth >= Q_CHECK_DEPTH);
  ip.moves_searched = 0;
  pv[ply] = 0;
  if (ip.list->move == END_OF_LIST) return alpha;

  uint16_t line[MAXPLY];
  const int ep = GameList[GameCnt].ep;
  for (tNODE* p = ip.list; p->move != END_OF_LIST; p++) {
    PickBest(p);
    const unsigned m = p->move;
    if (!MoveIsLegal(side, in_check, m)) continue;

    // 3. Decide whether the move is searched.
    const int from = MoveFrom(m), to = MoveTo(m);
    const int mover = PieceType(board[from]);
    int victim = PieceType(board[to]);
    if (mover == PAWN && to == ep) victim = PAWN;
    bool searched = false;
    bool candidate = false;
    const int r = Rank(to);
    if (mover == PAWN && (r <= 1 || r >= 6)) {
      searched = true;
    } else {
      bool futility = false;
      if (victim == PAWN) {
        if (r == (opp == WHITE ? 6 : 1) || PawnCnt[opp] <= 2)
          searched = true;
        else
          futility = true;
      } else if (victim) {
        if (PawnCnt[opp] <= 1 && npmtl[opp] - value[victim] <= valueB)
          searched = true;
        else
          futility = true;
      }
      if (futility && value[victim] + s + Q_FUTILITY_MARGIN >= alpha) candidate = true;
      if (!searched && !candidate) candidate = GivesDirectCheck(side, mover, from, to);
      if (candidate)
        searched = depth > 0 || swapoff(side, from, to, 0, -Q_FUTILITY_MARGIN, 0) >= 0;
    }
    if (!searched) continue;

    // 4. Search it.
    ip.moves_searched++;
    MakeMove(side, ply, p);
    const int v = -Search(opp, ply + 1, depth - 1, -beta, -alpha, NODE_QCHILD, line);
    UnmakeMove(side);
    if (v > alpha) {
      pv[ply] = static_cast<uint16_t>(m);
      CopyLine(pv, line, ply + 1);
      if (v >= beta) return v;
      alpha = v;
    }
  }
  // 5. The best score found, or the stand-pat score.
  return alpha;
}

// ---------------------------------------------------------------------------
// Node search

// Is the table move hm one that the man on its from-square could make here?
// Guards a table cutoff against a key collision.
static bool MovePlausible(int side, unsigned hm) {
  const int from = MoveFrom(hm), to = MoveTo(hm);
  const int w = board[from];
  if (!w || PieceSide(w) != side || from == to) return false;
  const int target = board[to];
  if (target && PieceSide(target) == side) return false;
  switch (PieceType(w)) {
    case PAWN: {
      const int fwd = pawn_offs[side];
      if (to == from + fwd) return !target;
      if (to == from + 2 * fwd) return Rank(from) == rank2[side] && !board[from + fwd] && !target;
      if (to == from + fwd - 1 || to == from + fwd + 1) return target || to == GameList[GameCnt].ep;
      return false;
    }
    case KING:
      if (ManAttacks(from, w, to)) return true;
      return (to == from + 2 || to == from - 2) && (Rank(from) == 0 || Rank(from) == 7);
    default:
      return ManAttacks(from, w, to);
  }
}

// Is a man of side on sq?
static inline bool Own(int side, int sq) { return (board[sq] & color_bit[side]) != 0; }

// Step 8 of Search: what does the opponent's last move, which put a man on
// t, threaten? Returns EXT_MOVE_THREAT and/or EXT_PASSER, EXT_KING_THREAT, or 0.
static int ThreatTest(int side, int t) {
  const int opp = side ^ 1;
  const int man = board[t];
  switch (PieceType(man)) {
    case PAWN: {
      int f = 0;
      const int a = t + pawn_offs[opp];
      if ((OnBoard(a - 1) && Own(side, a - 1)) || (OnBoard(a + 1) && Own(side, a + 1))) f = EXT_MOVE_THREAT;
      if (OnBoard(a) && Rank(a) == (opp == WHITE ? 6 : 1) && !board[a]) f |= EXT_PASSER;
      return f;
    }
    case KNIGHT:
      for (const int* d = Offset[KNIGHT]; *d; d++) {
        const int sq = t + *d;
        if (!OnBoard(sq) || !Own(side, sq)) continue;
        if (PieceType(board[sq]) >= ROOK || swapoff(opp, t, sq, 0, 0, THREAT_GAIN) >= THREAT_GAIN)
          return EXT_MOVE_THREAT;
      }
      return 0;
    case BISHOP:
    case ROOK: {
      const int type = PieceType(man);
      for (const int* d = Offset[type]; *d; d++) {
        int sq = t + *d;
        while (OnBoard(sq) && !board[sq]) sq += *d;
        if (!OnBoard(sq) || !Own(side, sq)) continue;
        const int victim = PieceType(board[sq]);
        const bool big = type == BISHOP ? victim >= ROOK : victim >= QUEEN;
        if (big || swapoff(opp, t, sq, 0, 0, THREAT_GAIN) >= THREAT_GAIN) return EXT_MOVE_THREAT;
      }
      return 0;
    }
    case QUEEN: {
      const int k = KingSq[side];
      for (const int* d = Offset[QUEEN]; *d; d++) {
        for (int sq = t + *d; OnBoard(sq); sq += *d) {
          if (std::abs(Rank(sq) - Rank(k)) <= 1 && std::abs((sq & 7) - (k & 7)) <= 1 &&
              swapoff(opp, t, sq, 0, -1, 1) >= 0)
            return EXT_KING_THREAT;
          if (!board[sq]) continue;
          if (Own(side, sq) && swapoff(opp, t, sq, 0, 0, THREAT_GAIN) >= THREAT_GAIN) return EXT_MOVE_THREAT;
          break;
        }
      }
      return 0;
    }
    default:
      return 0;
  }
}

int Search(int side, int ply, int depth, int alpha, int beta, int type, uint16_t* pv) {
  // 1. Count the node; poll the front-end now and then.
  PB->nodes++;
  if (++yield_count > YIELD_NODES) {
    yield_count = 0;
    Yield();
  }

  // 2. Set up the ply record.
  tPLY& ip = INFO[ply];
  const int opp = side ^ 1;
  pv[ply] = pv[ply + 1] = 0;
  ip.side = static_cast<int16_t>(side);
  ip.moves_searched = 0;
  ip.ext_flags = 0;
  ip.node_type = static_cast<uint8_t>(type);
  if (ply <= PB->trace && search_calls.trace_move) search_calls.trace_move(INFO[ply - 1].mv, ply - 1, depth + 1);

  // 3. Mate-distance bounds.
  if (alpha < -MATE_BOUND) alpha = alpha < 2 - MATE ? -MATE : alpha - 1;
  if (beta > MATE_BOUND) beta = beta > MATE - 3 ? MATE - 1 : beta + 1;
  if (alpha >= MATE - depth) return alpha;
  if (beta < depth - MATE) return beta;

  // 4. Draws by the fifty-move rule and by repetition: a position met since
  // the root repeats at once, one from the game before the root needs two
  // earlier occurrences.
  const int r50 = GameList[GameCnt].rule50;
  if (r50 >= FIFTY_MOVE_PLIES) return drawscore[side];
  repetitions = 0;
  if (r50 > 3) {
    const int last = std::max(GameCnt - r50, 0);
    for (int i = GameCnt - 4; i >= last; i -= 2) {
      if (GameList[i].key2 != hashbd2) continue;
      if (++repetitions == 2 || i > GameCnt - ply) return drawscore[side];
    }
  }

  // 5. A lone knight or bishop cannot win.
  if (ply > LONE_MINOR_PLY) {
    if (mtl_sig[side] == SIG_LONE_KNIGHT || mtl_sig[side] == SIG_LONE_BISHOP) beta = std::min(beta, 0);
    if (mtl_sig[opp] == SIG_LONE_KNIGHT || mtl_sig[opp] == SIG_LONE_BISHOP) alpha = std::max(alpha, 0);
    if (alpha >= beta) return alpha;
  }

  // 6. Check and static evaluation. A node that will probe the table has its
  // bucket fetched into the cache while the evaluation runs.
  const int in_check = SqAtakd(opp, KingSq[side]);
  if (depth > 0 || in_check) PrefetchTTable(side);
  const int e = evaluate(side, ply, depth, alpha, beta);

  // 7. Extension reasons.
  const unsigned m = INFO[ply - 1].mv;
  int flags = 0;
  if (in_check) flags |= EXT_CHECK;
  if (m) {
    if (GameList[GameCnt - 1].captured) flags |= EXT_CAPTURE;
    const int t = MoveTo(m);
    if (PieceType(board[t]) == PAWN && Rank(t) == (opp == WHITE ? 6 : 1)) flags |= EXT_PAWN7TH;
  }
  if (ip.passer_flags[opp]) flags |= EXT_PASSER;
  if (ip.ext_flags & EXT_QUEEN_CONTACT) flags |= EXT_EVAL_THREAT;
  if (ip.king_flags[side] > 1) flags |= EXT_KING_THREAT;

  // 8. Threat test of the last move.
  if (!flags && depth > 0 && m) flags = ThreatTest(side, MoveTo(m));

  // 9. Limits.
  if (depth < MIN_SEARCH_DEPTH || ply > MAX_SEARCH_PLY || ip.list >= MaxTreePnt) return e;

  // 10. Extensions in 1/100 ply, carried along the path.
  int ext = 0;
  if (flags & EXT_CHECK) {
    if (RootPieces > 2) ext = PB->check_extension;
  } else if (flags & EXT_PAWN7TH) {
    ext = PB->pawn7th_extension;
  } else if (PieceCnt[side] == 1) {
    if (RootPieces > 2) ext = LONE_KING_EXTENSION;
  } else if (type == NODE_PV && depth > 0) {
    ext = PV_EXTENSION;
  }
  int x = INFO[ply - 1].xtend + ext;
  if (x >= EXT_UNITS_PER_PLY) {
    x -= EXT_UNITS_PER_PLY;
    depth++;
  } else if (x <= -EXT_UNITS_PER_PLY) {
    x += EXT_UNITS_PER_PLY;
    depth--;
  }
  ip.xtend = static_cast<int16_t>(x);

  // 11. Record the node.
  ip.depth = static_cast<int16_t>(depth);
  ip.alpha = static_cast<int16_t>(alpha);
  ip.beta = static_cast<int16_t>(beta);
  ip.eval = static_cast<int16_t>(e);
  ip.ext_flags |= static_cast<uint16_t>(flags);
  ip.hashmv = ip.iidmv = 0;

  // 12. Quiescence at the horizon.
  if (depth <= 0 && !in_check) return Adjust(Q_Search(side, ply, depth, alpha, beta, e, 0, pv));

  // 13. Transposition table.
  bool fail_low = false, fail_high = false;
  int hash_depth = 0;
  if (const tHASH* h = ProbeTTable(side)) {
    const int s = h->score;
    const unsigned hm = h->move;
    hash_depth = h->depth;
    ip.hashmv = static_cast<uint16_t>(hm);
    fail_low = s <= alpha && h->flags != TT_LOWER;
    fail_high = s >= beta && h->flags != TT_UPPER;
    const bool cut = (fail_low && (hash_depth >= depth || s < -(MATE_ZONE - 1))) ||
                     (fail_high && (hash_depth >= depth || s > MATE_ZONE - 1));
    if (cut && type != NODE_PV && repetitions == 0 && hm && MovePlausible(side, hm)) {
      pv[ply] = static_cast<uint16_t>(hm);
      return Adjust(s);
    }
  }

  int v;
  if (type == NODE_ALL) {
    // 14. Razoring.
    if (depth <= RAZOR_DEPTH && useRazor && e <= alpha - RAZOR_MARGIN * depth && !in_check && !fail_high &&
        !ip.passer_flags[side] && (npmtl[0] | npmtl[1])) {
      v = Q_Search(side, ply, depth - 1, alpha, beta, e, 0, pv);
      if (v <= alpha) return alpha;
    }
  } else {
    // 15. Internal iterative deepening.
    int ss = e;
    if (depth > IID_REDUCTION) {
      iid_flag++;
      v = FW_Search(side, ply, depth - IID_REDUCTION, alpha, beta, in_check, type, pv);
      iid_flag--;
      if ((v >= beta && v > IID_MATE_BOUND) || (v <= alpha && v < -IID_MATE_BOUND)) return Adjust(v);
      if (v > alpha) ip.iidmv = pv[ply];
      ss = v;
    }

    // 16. Null move.
    if (type == NODE_CUT && useNMP && ss >= beta && depth >= NULL_MIN_DEPTH && e >= beta && !in_check && !fail_low &&
        INFO[ply - 2].mv != 0 && npmtl[side] >= valueR) {
      int R = flags ? NULL_REDUCTION_FLAGGED : NULL_REDUCTION;
      if (depth - R > NULL_DEEP_DEPTH) R = flags ? NULL_REDUCTION_FLAGGED + 1 : NULL_REDUCTION + 1;
      tNODE* nm = ip.list;
      nm->move = 0;
      nm->score = 0;
      nm->aux = 0;
      INFO[ply + 1].list = nm + 1;
      MakeMove(side, ply, nm);
      null_flag++;
      const int nd = depth - R <= 0 ? 0 : std::max(depth - R - 1, 0);
      v = -Search(opp, ply + 1, nd, -beta, 1 - beta, NODE_NULLCHILD, pv);
      null_flag--;
      UnmakeMove(side);
      if (v >= beta) return beta;
      if (v < beta - NULL_FAIL_MARGIN) flags |= EXT_KING_THREAT;
    }

    // 17. Reduced-depth check of a quiet late move.
    const int emin = depth <= LMR_SHALLOW_DEPTH ? beta + LMR_SHALLOW_MARGIN : beta - LMR_DEEP_MARGIN;
    if (type == NODE_CUT && useLMR && !flags && ss >= beta && e >= emin && e >= INFO[ply - 2].eval - LMR_EVAL_DROP &&
        INFO[ply - 1].moves_searched >= LMR_MIN_MOVES && !fail_low && INFO[ply - 1].move_score <= LMR_MAX_MOVE_SCORE &&
        iid_flag == 0 && null_flag == 0 && lmr_flag <= LMR_MAX_NESTING) {
      if (depth <= 1) return beta;
      if (fail_high && hash_depth >= depth - 1) return beta;
      lmr_flag++;
      v = FW_Search(side, ply, depth - 1, alpha, beta, in_check, NODE_CUT, pv);
      lmr_flag--;
      if (v >= beta) return Adjust(v);
    }
  }

  // 18. The full move loop.
  return Adjust(FW_Search(side, ply, depth, alpha, beta, in_check, type, pv));
}

int FW_Search(int side, int ply, int depth, int alpha, int beta, int in_check, int type, uint16_t* pv) {
  // 1. Generate and order; a single reply to check is searched one ply deeper.
  tPLY& ip = INFO[ply];
  const int opp = side ^ 1;
  GenerateAll(side, ply);
  const int n = prescore(side, ply, in_check);
  const int child_depth = depth - 1 + (n == 1 && in_check && depth >= SINGLE_REPLY_MIN_DEPTH ? 1 : 0);

  // 2. Nothing searched yet.
  ip.moves_searched = 0;
  pv[ply] = 0;
  int best = -MATE, a = alpha;
  unsigned bestmove = 0;
  uint16_t line[MAXPLY];

  // 3. Principal-variation search over the moves in order.
  for (tNODE* p = ip.list; p->move != END_OF_LIST; p++) {
    PickBest(p);
    const unsigned m = p->move;
    // In check prescore has already tested every move and cleared the illegal ones.
    if (in_check ? m == 0 : !MoveIsLegal(side, 0, m)) continue;
    ip.moves_searched++;
    ip.move_score = p->score;
    MakeMove(side, ply, p);
    int v;
    if (!bestmove) {
      v = -Search(opp, ply + 1, child_depth, -beta, -a, node_opp[type], line);
    } else {
      v = -Search(opp, ply + 1, child_depth, -a - 1, -a, NODE_CUT, line);
      if (v > a && v < beta) v = -Search(opp, ply + 1, child_depth, -beta, -a, node_opp[type], line);
    }
    UnmakeMove(side);
    if (PB->stop) return 0;
    if (v > best) {
      bestmove = m;
      pv[ply] = static_cast<uint16_t>(m);
      CopyLine(pv, line, ply + 1);
      best = v;
      if (v > a) {
        if (v >= beta) break;
        a = v;
      }
    }
  }

  // 4. Killers, history and the table.
  if (bestmove) {
    const int to = MoveTo(bestmove);
    if (best > alpha && !board[to]) {
      if (!in_check) {
        if (bestmove != ip.killer1) {
          ip.killer2 = ip.killer1;
          ip.killer1 = static_cast<uint16_t>(bestmove);
        }
        if (ply <= HISTORY_PLY_LIMIT) {
          int& h = HistoryTable[(PieceType(board[MoveFrom(bestmove)]) << 7) + to + (side << 3)];
          h += depth / HISTORY_DEPTH_DIVISOR + 1;
          if (h > HISTORY_MAX)
            for (int& x : HistoryTable) x /= 2;
        }
      } else {
        ip.check_killer = static_cast<uint16_t>(bestmove);
      }
    }
    StoreInTTable(side, best, depth, alpha, beta, bestmove);
    return best;
  }
  // 5. No move was searched: mate or stalemate (or every move scored -MATE).
  if (ip.moves_searched) return best;
  return in_check ? -MATE : drawscore[side];
}

// ---------------------------------------------------------------------------
// Root search

void InitSearch() {
  // 1. Tables made once per run.
  if (!search_tables_made) {
    static constexpr int opp_types[6] = {0, 1, 3, 2, 4, 5};
    std::copy(std::begin(opp_types), std::end(opp_types), node_opp);
    for (int i = 0; i < HISTORY_SCORES; i++)
      HistoryScore[i] = static_cast<uint8_t>(std::sqrt(static_cast<double>(i)) * HISTORY_SCORE_SCALE);
    search_tables_made = true;
  }
  MaxTreePnt = Tree + MAX_TREE_USED;

  // 2. Per-ply state, the principal variation and the history table.
  tPLY& i0 = INFO[0];
  i0.node_type = NODE_PV;
  i0.ext_flags = 0;
  i0.xtend = 0;
  i0.moves_searched = 0;
  i0.king_flags[0] = i0.king_flags[1] = 0;
  i0.passer_flags[0] = i0.passer_flags[1] = 0;
  i0.misc_flags[0] = i0.misc_flags[1] = 0;
  i0.eval_part = 0;
  i0.eval_terms[0] = i0.eval_terms[1] = 0;
  for (tPLY& ip : INFO) ip.hashmv = ip.iidmv = ip.killer1 = ip.killer2 = ip.check_killer = 0;
  std::fill(std::begin(PrVar), std::end(PrVar), 0);
  std::fill(std::begin(HistoryTable), std::end(HistoryTable), 0);

  // 3. Transposition table age; a fresh table unless it is kept.
  ttage++;
  if (!PB->persistent_ttable || ttage > TT_MAX_AGE || GameCnt == 0) {
    ClearTTable();
    ttage = 0;
  }

  // 4. Draw scores with the contempt of the root side.
  TargetScore = 0;
  const int s = GameList[GameCnt].side;
  drawscore[s] = -PB->draw_score;
  drawscore[s ^ 1] = PB->draw_score;

  // 5. Root evaluation.
  const int e = evaluate(s, 1, 1, -MATE, MATE);
  PB->eval = static_cast<int16_t>(e);
  INFO[0].eval = static_cast<int16_t>(-e);
  INFO[0].eval_part = static_cast<int16_t>(-INFO[1].eval_part);

  // 6. Counters and switches.
  HashProbes = HashCnt = LearnCnt = 0;
  RootPieces = PieceCnt[0] + PieceCnt[1];
  useNMP = PB->search_switches & SWITCH_NULLMOVE;
  useLMR = PB->search_switches & SWITCH_LMR;
  useRazor = PB->search_switches & SWITCH_RAZOR;

  // 7. Results.
  PB->depth = PB->search_iteration = PB->score = 0;
  PB->nodes = 0;
  PB->qnodes = PB->evals = 0;
  PB->result_flags = 0;
  PB->stop = 0;
  PB->learn_flag = 0;
  PB->easy_move = 0;
  PB->search_time = 0;
  PB->pv[1] = 0;
  QNodeCount = EvalCount = 0;
  yield_count = 0;

  // 8. The first iteration.
  iteration = 1;
  iid_flag = 0;
}

// Is m among the moves the root search must leave out? The whole
// 0-terminated list (the shell lists at most 20 moves, the shared library up
// to 31).
static bool Ignored(unsigned m) { return MoveIgnored(*PB, m); }

void SelectMove() {
  const int s = GameList[GameCnt].side, o = s ^ 1;
  uint16_t line[MAXPLY];
  bool traced = false;
  int best = -MATE;

  // 1. The side not to move is in check: no search. The list gets its end
  // marker so that nothing counts a list that was never generated.
  if (SqAtakd(s, KingSq[o])) {
    root[0] = {0, INF_SCORE, 0};
    root[1] = {END_OF_LIST, END_SCORE, 0};
    if (!PB->stop) PB->stop = STOP_MOVENOW;
    PB->pv[1] = 0;
  } else {
    // 2. A search that continues a ponder search reports at once.
    Report(root);
    if (PB->trace > 0 && search_calls.trace_move) {
      search_calls.trace_move(0, -1, 0);
      traced = true;
    }
  }

  // 3. Iterative deepening.
  while (!PB->stop) {
    // 3.1. Set up the root ply.
    PB->result_flags = 0;
    PB->search_iteration = static_cast<int16_t>(iteration);
    if (iteration > MAX_ITERATION) break;
    PB->nodes++;
    PB->move_number = 0;
    tPLY& i1 = INFO[1];
    i1.side = static_cast<int16_t>(s);
    i1.depth = static_cast<int16_t>(iteration);
    i1.node_type = NODE_PV;
    i1.xtend = 0;
    i1.moves_searched = 0;
    i1.alpha = -INF_SCORE;
    i1.beta = MATE;
    lmr_flag = null_flag = 0;
    const int in_check = SqAtakd(o, KingSq[s]);
    i1.ext_flags = in_check ? EXT_CHECK : 0;
    const int e = evaluate(s, 1, iteration, -INF_SCORE, MATE);
    i1.eval = static_cast<int16_t>(e);
    INFO[0].eval = static_cast<int16_t>(-e);

    // 3.2. The root list is made once.
    if (iteration == 1) {
      GenerateAll(s, 1);
      prescore(s, 1, in_check);
    }

    // 3.3. One pass over the root moves.
    best = -MATE;
    int alpha = -INF_SCORE;
    int64_t maxn = 0;
    for (tNODE* p = root; p->move != END_OF_LIST; p++) {
      PickBest(p);
      if (p != root) p->score = ROOT_UNSEARCHED;
      if (PB->stop) continue;
      const unsigned m = p->move;
      if (!MoveIsLegal(s, in_check, m)) {
        p->score = ROOT_ILLEGAL;
        continue;
      }
      // An excluded move is never ordered ahead of a searched one.
      if (Ignored(m)) {
        p->score = ROOT_UNSEARCHED;
        continue;
      }
      i1.moves_searched++;
      PB->move_number = i1.moves_searched;
      const int64_t before = PB->nodes;
      MakeMove(s, 1, p);
      const int d = iteration - 1;
      int v;
      if (best == -MATE || iteration == 1) {
        const int lo = iteration >= 3 ? TargetScore - ASPIRATION : ROOT_UNSEARCHED;
        v = -Search(o, 2, d, -MATE, -lo, NODE_PV, line);
        if (v <= lo && !PB->stop) {
          PB->result_flags |= RF_FAILLOW;
          PB->depth = static_cast<int16_t>(iteration);
          p->score = static_cast<int16_t>(v);
          Report(p);
          v = -Search(o, 2, d, -MATE, -alpha, NODE_PV, line);
          PB->result_flags ^= RF_FAILLOW;
        }
      } else {
        v = -Search(o, 2, d, -alpha - 1, -alpha, NODE_CUT, line);
        if (!PB->stop && v > alpha) {
          PB->result_flags |= RF_RESEARCH;
          Report(p);
          v = -Search(o, 2, d, -MATE, -alpha, NODE_PV, line);
          PB->result_flags ^= RF_RESEARCH;
          if (v <= best) Report(root);
        }
      }
      UnmakeMove(s);
      if (PB->stop) continue;

      // Share of the subtree: moves with larger subtrees come first next time.
      const int64_t n = PB->nodes - before;
      maxn = std::max(maxn, n);
      p->aux = static_cast<uint16_t>(SUBTREE_SHARE * maxn / (SUBTREE_WEIGHT * n + maxn + 1));
      p->score = static_cast<int16_t>(v);
      if (v > best) {
        PrVar[1] = static_cast<uint16_t>(m);
        CopyLine(PrVar, line, 2);
        const tNODE moved = *p;
        std::memmove(root + 1, root, static_cast<size_t>(p - root) * sizeof(tNODE));
        *root = moved;
        PB->depth = static_cast<int16_t>(iteration);
        Report(root);
        best = v;
        if (v > MATE - 1) break;
        alpha = v;
      }
    }

    // 3.4. Stalemate, and the order of the next iteration.
    if (!PB->stop) {
      if (best == -MATE && !in_check) {
        best = drawscore[s];
        root->score = static_cast<int16_t>(best);
        PB->result_flags |= RF_STALEMATE;
        PrVar[1] = 0;
      }
      for (tNODE* p = root; p->move != END_OF_LIST; p++) PickBest(p);
      for (tNODE* p = root + 1; p->move != END_OF_LIST; p++)
        if (p->score >= ROOT_ILLEGAL + 1) p->score = static_cast<int16_t>(best - p->aux);
    } else {
      best = root->score;
    }

    // 3.5. Learning of a surprising result.
    if (PB->learn_table && iteration > LEARN_MIN_ITERATION && GameCnt <= LEARN_MAX_GAMECNT && !PB->stop) {
      const int t = std::abs(best) / LEARN_SURPRISE_DIVISOR + LEARN_SURPRISE;
      if (std::abs(best - TargetScore) > t || std::abs(best - shallow_score) > t)
        StoreInLTable(s, best, iteration, -INF_SCORE, MATE, root->move);
    }

    // 3.6. Easy move: a recapture far better than the static score.
    PB->easy_move = 0;
    if (enginestatus == ENGSTAT_THINKING && iteration > EASY_MIN_ITERATION && !PB->stop && GameCnt > 0 &&
        GameList[GameCnt - 1].move && MoveTo(root->move) == MoveTo(GameList[GameCnt - 1].move) &&
        best > PB->eval + EASY_MARGIN && PB->search_time >= EASY_MIN_TIME)
      PB->easy_move = 1;

    // 3.7. Stop rules. A stop the front-end raised is kept as it is: a search
    // it discarded (the game or the mode changed) must not turn into one
    // whose result is delivered, just because its last iteration ended too.
    if (PB->stop) break;
    if (best >= MATE - iteration || best < iteration - MATE || (PB->result_flags & RF_STALEMATE) ||
        PB->tc_depth <= iteration || iteration > MAX_ITERATION) {
      PB->stop = STOP_MOVENOW;
      break;
    }

    // 3.8. Iteration complete.
    if (iteration <= SHALLOW_ITERATIONS) shallow_score = best;
    PB->result_flags = RF_NEWITERATION;
    PB->move_number = 0;
    TargetScore = best;
    Report(root);
    iteration++;
  }

  // 4. End.
  if (traced && PB->trace > 0 && search_calls.trace_move) search_calls.trace_move(0, -2, 0);
  if (!PB->stop) PB->stop = STOP_MOVENOW;
  Report(root);
}

void ResetSearchState() {
  std::fill(std::begin(HistoryTable), std::end(HistoryTable), 0);
  drawscore[0] = drawscore[1] = 0;
  repetitions = 0;
  useNMP = useLMR = useRazor = 0;
  iid_flag = null_flag = lmr_flag = 0;
  RootPieces = 0;
  MaxTreePnt = nullptr;
  std::fill(std::begin(PrVar), std::end(PrVar), 0);
  QNodeCount = 0;
  yield_count = 0;
  shallow_score = 0;
}
