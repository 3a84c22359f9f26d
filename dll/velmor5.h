/* Velmor5: the engine as a shared library driven by a host program.
 *
 * The host loads libvelmor5.so, fills an EngineControl block that it owns,
 * lends the library a thread by calling eng_StartThread on it, and posts
 * requests from any other thread with eng_ProcessMessage. The engine thread
 * reports through the callback in the control block, on the engine thread.
 *
 * Records without pointers (HostPosition, HostMove, HostClock,
 * HostClockState, EngineOptions, EngineInfo) are byte-exact and packed: each
 * field sits at the offset given beside it, little-endian. Records with
 * pointers (EngineControl, HostGame) use native pointers; their offsets are
 * given for 64-bit builds, and on a 32-bit build they fall on the classic
 * 32-bit offsets (noted in brackets).
 *
 * The host owns and frees the control block and everything it points to. The
 * library owns its EngineInfo record, whose address eng_StartThread writes
 * into the control block; read it inside the callback.
 */
#ifndef VELMOR5_H
#define VELMOR5_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define VELMOR5_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define VELMOR5_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Bits of EngineControl.flags. The library reads and changes the word only
 * with atomic operations; a host that touches it while the engine thread runs
 * must do the same (or leave it to eng_ProcessMessage). */
enum {
  ECTL_TICK = 0x1,    /* tick posted; the engine acknowledges it by clearing it */
  ECTL_REQUEST = 0x4, /* request pending; cleared by the engine thread when taken */
  ECTL_QUIT = 0x8,    /* leave the engine thread */
};

/* Message codes of eng_ProcessMessage (0-3 are also the request codes). */
enum {
  ENGMSG_SETPOSITION = 0,
  ENGMSG_THINK = 1,
  ENGMSG_PONDER = 2,
  ENGMSG_ANALYZE = 3,
  ENGMSG_QUIT = 4,
  ENGMSG_TICK = 5,
};

/* Results of eng_ProcessMessage and eng_StartThread. */
enum {
  ENG_OK = 1,               /* eng_ProcessMessage: posted (a request: taken by the engine) */
  ENG_UNKNOWN_CODE = 0,     /* eng_ProcessMessage: not a message code, nothing changed;
                               eng_StartThread: the thread ran and ended normally */
  ENG_ERR_NULL = -1,        /* a pointer that must be set is null: the control block,
                               its options, clocks, clock states or root-move list */
  ENG_ERR_TIMEOUT = -2,     /* the engine thread did not take the request within
                               ENG_POST_TIMEOUT_MS of the post or of the end of its
                               set-up (not running, or the game or a position pointer
                               stayed null); the request is withdrawn */
  ENG_ERR_ENGINE_THREAD = -3, /* a request (0-3) posted on the engine thread itself,
                               such as from inside the callback */
  ENG_ERR_POSITION = -4,    /* start position refused: not exactly one king a side,
                               more than 16 men a side, or a pawn on the first or last rank */
  ENG_ERR_GAME = -5,        /* game refused: negative start ply, current ply below the
                               start ply, or more than ENG_MAX_REPLAY moves to replay */
  ENG_ERR_MOVELIST = -6,    /* the root-move list has no end entry among its first
                               ENG_MAX_ROOT_ENTRIES entries */
  ENG_ERR_HASHSIZE = -7,    /* the table size in kilobytes times 1024 does not fit
                               a signed 32-bit byte count */
  ENG_ERR_NOMEMORY = -8,    /* the transposition tables could not be allocated */
  ENG_ERR_STOPPED = -9,     /* the engine thread ended before taking the request */
  ENG_ERR_RUNNING = -10,    /* eng_StartThread: an engine thread is already running */
};

/* How long eng_ProcessMessage waits for the engine thread to take a request
 * (not counting the thread's own set-up). */
#define ENG_POST_TIMEOUT_MS 5000
/* Most moves replayed from the game's start position to the current one. */
#define ENG_MAX_REPLAY 536
/* Most entries of the root-move list looked at before its end entry. */
#define ENG_MAX_ROOT_ENTRIES 256

/* Kinds of EngineInfo.kind. */
enum {
  EINFO_PV = 1,         /* new best move during an iteration */
  EINFO_ITERATION = 2,  /* end of an iteration */
  EINFO_BESTMOVE = 20,  /* think request finished: the move to play; all zero
                           when there is none (mate, stalemate, every root move
                           left out, or the side not to move in check) */
};

/* Piece kind codes of HostPosition squares and the low nibble of a
 * HostMove flag byte (4 counts as empty). */
enum {
  HOST_EMPTY = 0,
  HOST_PAWN = 1,
  HOST_KING = 2,
  HOST_KNIGHT = 3,
  HOST_BISHOP = 5,
  HOST_ROOK = 6,
  HOST_QUEEN = 7,
  HOST_BLACK = 0x10,  /* any of bits 4-7 set: a Black man (HOST_BLACK is one of them) */
};

/* Flag byte of a HostMove: low nibble the moving piece's kind code, or one
 * of the special codes below; high bits as listed. */
enum {
  HMF_CASTLE_A = 0x8,     /* castling toward the a-file */
  HMF_CASTLE_H = 0xA,     /* castling toward the h-file */
  HMF_PROMO_KNIGHT = 0xB,
  HMF_PROMO_BISHOP = 0xD,
  HMF_PROMO_ROOK = 0xE,
  HMF_PROMO_QUEEN = 0xF,
  HMF_CAPTURE = 0x40,
  HMF_PAWN_CAPTURE = 0x60,
  HMF_CHECK = 0x80,       /* gives check (reported variations only) */
};
/* Bit 7 of the from byte of a root-move list entry: leave this move out. */
#define HOST_MOVE_EXCLUDE 0x80

/* Castling rights of HostPosition.castling. */
enum {
  HCASTLE_WHITE_A = 0x02,
  HCASTLE_WHITE_H = 0x04,
  HCASTLE_BLACK_A = 0x08,
  HCASTLE_BLACK_H = 0x10,
};

/* Time-control kinds of HostClock.kind (any other kind: no time limit). */
enum {
  HCLOCK_AVERAGE = 1,   /* average time per move: seconds / 60 per move */
  HCLOCK_PERIOD = 2,    /* moves per period */
  HCLOCK_GAME = 3,      /* whole game with increment */
  HCLOCK_DEPTH = 7,     /* fixed depth (HostClock.depth) */
};

#pragma pack(push, 1)

/* One move: squares in the a8-first numbering 0-63 (index = (7 - rank) * 8
 * + file), and the flag byte (HMF_*). A list entry whose from and to bytes
 * are equal ends a root-move list. */
typedef struct HostMove {
  uint8_t from;   /* 0x00; bit 7 in a root-move list: HOST_MOVE_EXCLUDE */
  uint8_t to;     /* 0x01 */
  uint8_t flags;  /* 0x02 */
} HostMove;

/* A position. Square codes: bits 0-2 the HOST_* kind, bits 4-7 non-zero for
 * a Black man. en_passant: 0 none, else 1 + the file (1 = a .. 8 = h) of the
 * pawn that has just advanced two squares; a code that names no such pawn is
 * ignored. */
typedef struct HostPosition {
  uint8_t squares[64];   /* 0x00: a8, b8 .. h8, a7 .. h1 */
  uint32_t host_value;   /* 0x40: copied into every EngineInfo for this position */
  int16_t ply;           /* 0x44: half-moves since the game's first position; even = White to move */
  uint8_t reserved46[2]; /* 0x46 */
  uint8_t castling;      /* 0x48: HCASTLE_* bits */
  uint8_t en_passant;    /* 0x49 */
} HostPosition;

/* The clock settings of one side (two records, White's then Black's). */
typedef struct HostClock {
  int16_t kind;           /* 0x00: HCLOCK_* */
  uint8_t reserved02[2];  /* 0x02 */
  int16_t moves;          /* 0x04: moves per period */
  uint8_t reserved06[2];  /* 0x06 */
  int32_t seconds;        /* 0x08: time of the period in seconds */
  uint8_t reserved0c[8];  /* 0x0c */
  int16_t depth;          /* 0x14: depth limit (HCLOCK_DEPTH) */
  int16_t operator_time;  /* 0x16: seconds (read from White's record only) */
  int16_t increment;      /* 0x18: seconds (read from White's record only) */
  uint8_t reserved1a[2];  /* 0x1a */
} HostClock;

/* The running clock of one side (two records, White's then Black's): the
 * side's time left is limit - used, in seconds. */
typedef struct HostClockState {
  int32_t used;           /* 0x00 */
  uint8_t reserved04[4];  /* 0x04 */
  int32_t limit;          /* 0x08 */
  int16_t moves_to_go;    /* 0x0c: in the current period, 0 = the rest of the game */
  uint8_t reserved0e[2];  /* 0x0e */
} HostClockState;

/* The host's settings, copied by the library at start-up and at every
 * request. Bytes marked reserved are not read. */
typedef struct EngineOptions {
  uint32_t hash_kb;             /* 0x00: table size in kilobytes, used when use_hash_kb is set */
  uint8_t use_hash_kb;          /* 0x04: else EngineControl.default_hash_kb */
  uint8_t reserved05[11];       /* 0x05 */
  uint8_t ponder;               /* 0x10: pondering allowed */
  uint8_t transposition_table;  /* 0x11: use the transposition table */
  uint8_t learn_table;          /* 0x12: 0 off, 1 learn file "velmor.lrn" (current folder), 2 EPD */
  uint8_t selectivity;          /* 0x13 */
  uint8_t extensions[5];        /* 0x14: extension switches */
  uint8_t reserved19;           /* 0x19 */
  int16_t piece_value[5];       /* 0x1a: pawn, knight, bishop, rook, queen */
  int16_t weights[4];           /* 0x24: percent: pawn structure, square control,
                                   passed pawns, king safety */
  uint8_t reserved2c[4];        /* 0x2c */
} EngineOptions;

/* The library's report, cleared before each one. Score: score_hi bit 7 set
 * for a negative score, bits 0-6 = |score| / 100, score_lo = |score| mod 100;
 * a mate score is score_hi 0x7F (mating) or 0xFF (being mated) with score_lo
 * the moves to mate. */
typedef struct EngineInfo {
  int32_t kind;            /* 0x00: EINFO_* */
  uint8_t request;         /* 0x04: code of the request being served (0-3) */
  uint8_t score_hi;        /* 0x05 */
  uint8_t score_lo;        /* 0x06 */
  uint8_t move_total;      /* 0x07: root moves less the left-out ones */
  uint8_t move_number;     /* 0x08: root move being searched; 1 for EINFO_BESTMOVE */
  uint8_t depth;           /* 0x09: iteration */
  uint8_t depth2;          /* 0x0a: iteration again */
  uint8_t reserved0b;      /* 0x0b */
  int16_t ply;             /* 0x0c: ply of the host's current position */
  uint8_t reserved0e[3];   /* 0x0e */
  HostMove moves[15];      /* 0x11: [0] the reported root move, [1..14] the
                              principal variation, HMF_CHECK on checks */
  uint8_t reserved3e[54];  /* 0x3e */
  uint32_t seconds;        /* 0x74: search time, whole seconds */
  uint32_t nodes;          /* 0x78 */
  uint32_t nodes2;         /* 0x7c: the same */
  uint32_t host_value;     /* 0x80: HostPosition.host_value of the current position */
  uint32_t hash_bytes;     /* 0x84: transposition-table size in bytes */
  uint8_t reserved88[8];   /* 0x88 */
} EngineInfo;

#pragma pack(pop)

/* The host's game: its first position, its current position, and the moves
 * between them. move_offsets holds (current ply - start ply) entries, each
 * the byte offset of that move's HostMove in move_buffer. */
typedef struct HostGame {
  uint32_t reserved00;                /* 0x00 [0x00] */
  const HostPosition* start;          /* 0x08 [0x04] */
  const HostPosition* current;        /* 0x10 [0x08] */
  const uint32_t* move_offsets;       /* 0x18 [0x0c] */
  const uint8_t* move_buffer;         /* 0x20 [0x10] */
} HostGame;

struct EngineControl;
/* Called on the engine thread after each report with the control block's
 * address; its result is not used. It may post ENGMSG_QUIT or ENGMSG_TICK but
 * no request (that returns ENG_ERR_ENGINE_THREAD). */
typedef int (*EngineCallback)(struct EngineControl* control);

/* The host's control block. The host zeroes it, fills the pointers and keeps
 * it (and all it points to) alive while the engine thread runs. */
typedef struct EngineControl {
  uint32_t flags;                  /* 0x00 [0x00]: ECTL_* bits, atomic */
  uint32_t request;                /* 0x04 [0x04]: code of the pending request */
  uint32_t reserved08;             /* 0x08 [0x08]: not used by the library */
  uint32_t reserved0c;             /* 0x0c [0x0c]: not used by the library */
  EngineInfo* info;                /* 0x10 [0x10]: written by the library */
  HostGame* game;                  /* 0x18 [0x14] */
  EngineOptions* options;          /* 0x20 [0x18] */
  HostClock* clocks;               /* 0x28 [0x1c]: White's, Black's */
  HostClockState* clock_states;    /* 0x30 [0x20]: White's, Black's */
  HostMove* root_moves;            /* 0x38 [0x24] */
  EngineCallback callback;         /* 0x40 [0x28] */
  uint32_t default_hash_kb;        /* 0x48 [0x2c]: table size when the options give none */
} EngineControl;                   /* 0x50 bytes [0x30] */

VELMOR5_ASSERT(sizeof(HostMove) == 3, "HostMove is 3 bytes");
VELMOR5_ASSERT(sizeof(HostPosition) == 0x4a, "HostPosition is 0x4a bytes");
VELMOR5_ASSERT(offsetof(HostPosition, host_value) == 0x40, "HostPosition.host_value");
VELMOR5_ASSERT(offsetof(HostPosition, ply) == 0x44, "HostPosition.ply");
VELMOR5_ASSERT(offsetof(HostPosition, castling) == 0x48, "HostPosition.castling");
VELMOR5_ASSERT(offsetof(HostPosition, en_passant) == 0x49, "HostPosition.en_passant");
VELMOR5_ASSERT(sizeof(HostClock) == 28, "HostClock is 28 bytes");
VELMOR5_ASSERT(offsetof(HostClock, moves) == 0x04, "HostClock.moves");
VELMOR5_ASSERT(offsetof(HostClock, seconds) == 0x08, "HostClock.seconds");
VELMOR5_ASSERT(offsetof(HostClock, depth) == 0x14, "HostClock.depth");
VELMOR5_ASSERT(offsetof(HostClock, operator_time) == 0x16, "HostClock.operator_time");
VELMOR5_ASSERT(offsetof(HostClock, increment) == 0x18, "HostClock.increment");
VELMOR5_ASSERT(sizeof(HostClockState) == 16, "HostClockState is 16 bytes");
VELMOR5_ASSERT(offsetof(HostClockState, limit) == 0x08, "HostClockState.limit");
VELMOR5_ASSERT(offsetof(HostClockState, moves_to_go) == 0x0c, "HostClockState.moves_to_go");
VELMOR5_ASSERT(sizeof(EngineOptions) == 48, "EngineOptions is 48 bytes");
VELMOR5_ASSERT(offsetof(EngineOptions, use_hash_kb) == 0x04, "EngineOptions.use_hash_kb");
VELMOR5_ASSERT(offsetof(EngineOptions, ponder) == 0x10, "EngineOptions.ponder");
VELMOR5_ASSERT(offsetof(EngineOptions, learn_table) == 0x12, "EngineOptions.learn_table");
VELMOR5_ASSERT(offsetof(EngineOptions, extensions) == 0x14, "EngineOptions.extensions");
VELMOR5_ASSERT(offsetof(EngineOptions, piece_value) == 0x1a, "EngineOptions.piece_value");
VELMOR5_ASSERT(offsetof(EngineOptions, weights) == 0x24, "EngineOptions.weights");
VELMOR5_ASSERT(sizeof(EngineInfo) == 144, "EngineInfo is 144 bytes");
VELMOR5_ASSERT(offsetof(EngineInfo, request) == 0x04, "EngineInfo.request");
VELMOR5_ASSERT(offsetof(EngineInfo, score_hi) == 0x05, "EngineInfo.score_hi");
VELMOR5_ASSERT(offsetof(EngineInfo, move_total) == 0x07, "EngineInfo.move_total");
VELMOR5_ASSERT(offsetof(EngineInfo, depth) == 0x09, "EngineInfo.depth");
VELMOR5_ASSERT(offsetof(EngineInfo, ply) == 0x0c, "EngineInfo.ply");
VELMOR5_ASSERT(offsetof(EngineInfo, moves) == 0x11, "EngineInfo.moves");
VELMOR5_ASSERT(offsetof(EngineInfo, seconds) == 0x74, "EngineInfo.seconds");
VELMOR5_ASSERT(offsetof(EngineInfo, nodes) == 0x78, "EngineInfo.nodes");
VELMOR5_ASSERT(offsetof(EngineInfo, nodes2) == 0x7c, "EngineInfo.nodes2");
VELMOR5_ASSERT(offsetof(EngineInfo, host_value) == 0x80, "EngineInfo.host_value");
VELMOR5_ASSERT(offsetof(EngineInfo, hash_bytes) == 0x84, "EngineInfo.hash_bytes");

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
VELMOR5_ASSERT(offsetof(HostGame, start) == 0x08, "HostGame.start (64-bit)");
VELMOR5_ASSERT(offsetof(HostGame, move_buffer) == 0x20, "HostGame.move_buffer (64-bit)");
VELMOR5_ASSERT(offsetof(EngineControl, info) == 0x10, "EngineControl.info (64-bit)");
VELMOR5_ASSERT(offsetof(EngineControl, game) == 0x18, "EngineControl.game (64-bit)");
VELMOR5_ASSERT(offsetof(EngineControl, callback) == 0x40, "EngineControl.callback (64-bit)");
VELMOR5_ASSERT(offsetof(EngineControl, default_hash_kb) == 0x48, "EngineControl.default_hash_kb (64-bit)");
VELMOR5_ASSERT(sizeof(EngineControl) == 0x50, "EngineControl is 0x50 bytes (64-bit)");
#else
VELMOR5_ASSERT(offsetof(HostGame, start) == 0x04, "HostGame.start (32-bit)");
VELMOR5_ASSERT(offsetof(EngineControl, game) == 0x14, "EngineControl.game (32-bit)");
VELMOR5_ASSERT(offsetof(EngineControl, default_hash_kb) == 0x2c, "EngineControl.default_hash_kb (32-bit)");
#endif

/* Returns 1. */
int LibMain(void);
/* Runs the engine thread on the calling thread until ENGMSG_QUIT (or a quit
 * during a search); returns 0 then, with the flags word cleared. Returns a
 * negative ENG_ERR_* code at once when set-up fails. The first argument is
 * not used. */
int eng_StartThread(void* unused, EngineControl* control);
/* Posts a message. Requests (0-3) wait until the engine thread has taken the
 * request (at most ENG_POST_TIMEOUT_MS) and return ENG_OK or an ENG_ERR_*
 * code; quit (4) and tick (5) set their flag and return ENG_OK; any other code
 * returns ENG_UNKNOWN_CODE. */
int eng_ProcessMessage(int code, EngineControl* control);

#ifdef __cplusplus
}
#endif

#endif /* VELMOR5_H */
