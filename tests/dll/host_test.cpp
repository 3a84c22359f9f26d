// A host program for Velmor5: loads libvelmor5.so with dlopen, lends it a
// thread, posts requests through the control block and records the reports
// that arrive through the callback.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dll/velmor5.h"
#include "tests/dll/host_board.h"

namespace {

using Clock = std::chrono::steady_clock;
using StartFn = int (*)(void*, EngineControl*);
using MessageFn = int (*)(int, EngineControl*);
using LibMainFn = int (*)(void);

struct Library {
  void* handle = nullptr;
  LibMainFn lib_main = nullptr;
  StartFn start = nullptr;
  MessageFn post = nullptr;
};

const Library& Lib() {
  static Library lib = [] {
    Library l;
    l.handle = dlopen(VELMOR5_PATH, RTLD_NOW | RTLD_LOCAL);
    if (l.handle) {
      l.lib_main = reinterpret_cast<LibMainFn>(dlsym(l.handle, "LibMain"));
      l.start = reinterpret_cast<StartFn>(dlsym(l.handle, "eng_StartThread"));
      l.post = reinterpret_cast<MessageFn>(dlsym(l.handle, "eng_ProcessMessage"));
    }
    return l;
  }();
  return lib;
}

long Ms(Clock::duration d) { return (long)std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

// Host square of a square name such as "e2".
uint8_t Sq(const char* name) { return (uint8_t)dlltest::HostSq(name); }

// "e2e4" with the moving piece's kind code as the flag byte.
HostMove HM(const std::string& text, uint8_t flags) {
  return HostMove{Sq(text.c_str()), Sq(text.c_str() + 2), flags};
}

using dlltest::kStart;
using dlltest::SetPlacement;

// The squares after the moves, played by their from and to squares alone
// (enough for quiet opening moves).
std::vector<uint8_t> SquaresAfter(const char* placement, const std::vector<HostMove>& moves) {
  HostPosition p{};
  SetPlacement(p, placement);
  std::vector<uint8_t> squares(p.squares, p.squares + 64);
  for (const HostMove& m : moves) {
    squares[m.to & 63] = squares[m.from & 63];
    squares[m.from & 63] = 0;
  }
  return squares;
}
const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";

// The twenty moves of a side in the start position (or after 1.e4 for Black).
std::vector<HostMove> OpeningMoves(bool black) {
  std::vector<HostMove> moves;
  const char* files = "abcdefgh";
  for (int f = 0; f < 8; f++) {
    std::string from = std::string(1, files[f]) + (black ? "7" : "2");
    for (const char* to_rank : {black ? "6" : "3", black ? "5" : "4"})
      moves.push_back(HM(from + files[f] + to_rank, HOST_PAWN));
  }
  const char* white_knights[] = {"b1a3", "b1c3", "g1f3", "g1h3"};
  const char* black_knights[] = {"b8a6", "b8c6", "g8f6", "g8h6"};
  for (const char* m : black ? black_knights : white_knights)
    moves.push_back(HM(m, HOST_KNIGHT));
  return moves;
}

// A White man stands on the host square.
bool WhiteOn(const std::vector<uint8_t>& squares, int h) {
  return (squares[h] & 7) != 0 && (squares[h] & 7) != 4 && (squares[h] & 0xF0) == 0;
}

bool SameMove(const HostMove& a, const HostMove& b) { return a.from == b.from && a.to == b.to; }

bool InList(const HostMove& m, const std::vector<HostMove>& list) {
  for (const HostMove& e : list)
    if (SameMove(e, m))
      return true;
  return false;
}

uint32_t Flags(EngineControl& c) { return __atomic_load_n(&c.flags, __ATOMIC_ACQUIRE); }

class Host : public ::testing::Test {
 protected:
  EngineControl ctl{};
  HostGame game{};
  HostPosition start{};
  HostPosition current{};
  std::vector<uint32_t> offsets;
  std::vector<uint8_t> buffer;
  HostClock clocks[2]{};
  HostClockState states[2]{};
  EngineOptions options{};
  std::vector<HostMove> root{HostMove{0, 0, 0}};

  std::thread engine;
  std::atomic<int> thread_result{INT_MIN};
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<EngineInfo> reports;
  // Runs inside the callback, on the engine thread, after the report is kept.
  std::function<void(EngineControl*)> in_callback;

  static Host* self;
  static int OnReport(EngineControl* c) {
    {
      std::lock_guard<std::mutex> guard(self->lock);
      self->reports.push_back(*c->info);
    }
    if (self->in_callback)
      self->in_callback(c);
    self->arrived.notify_all();
    return 0;
  }

  void SetUp() override {
    ASSERT_NE(Lib().handle, nullptr) << dlerror();
    ASSERT_NE(Lib().start, nullptr);
    ASSERT_NE(Lib().post, nullptr);
    self = this;
    SetPlacement(start, kStart);
    start.castling = HCASTLE_WHITE_A | HCASTLE_WHITE_H | HCASTLE_BLACK_A | HCASTLE_BLACK_H;
    current = start;
    current.host_value = 0xCAFEBABE;
    game.start = &start;
    game.current = &current;
    options.hash_kb = 1024;
    options.use_hash_kb = 1;
    options.transposition_table = 1;
    options.learn_table = 0;  // no learn file in the test folder
    const int16_t values[5] = {100, 325, 335, 540, 1060};
    for (int i = 0; i < 5; i++)
      options.piece_value[i] = values[i];
    for (int16_t& w : options.weights)
      w = 100;
    for (HostClock& c : clocks) {
      c.kind = HCLOCK_DEPTH;
      c.depth = 4;
      c.moves = 40;
      c.seconds = 60;
    }
    for (HostClockState& s : states) {
      s.used = 0;
      s.limit = 300;
      s.moves_to_go = 40;
    }
    ctl.game = &game;
    ctl.options = &options;
    ctl.clocks = clocks;
    ctl.clock_states = states;
    ctl.root_moves = root.data();
    ctl.callback = OnReport;
    ctl.default_hash_kb = 512;
  }

  void TearDown() override {
    if (engine.joinable()) {
      Lib().post(ENGMSG_QUIT, &ctl);
      engine.join();
    }
    self = nullptr;
  }

  // The kind (0: no limit) or the depth limit of both clocks.
  void SetKind(int16_t kind) {
    for (HostClock& c : clocks)
      c.kind = kind;
  }
  void SetDepth(int16_t depth) {
    for (HostClock& c : clocks)
      c.depth = depth;
  }

  void StartEngine() {
    engine = std::thread([this] { thread_result = Lib().start(nullptr, &ctl); });
  }
  int Post(int code) { return Lib().post(code, &ctl); }
  // Posts quit and waits for the engine thread; the milliseconds it took.
  long QuitAndJoin() {
    auto t0 = Clock::now();
    EXPECT_EQ(Post(ENGMSG_QUIT), ENG_OK);
    engine.join();
    return Ms(Clock::now() - t0);
  }

  // The game: the start position with its ply and the moves after it.
  void SetGame(const char* placement, int start_ply, const std::vector<HostMove>& moves) {
    SetPlacement(start, placement);
    start.ply = (int16_t)start_ply;
    buffer.clear();
    offsets.clear();
    for (const HostMove& m : moves) {
      offsets.push_back((uint32_t)buffer.size());
      buffer.push_back(m.from);
      buffer.push_back(m.to);
      buffer.push_back(m.flags);
    }
    // The library reads only the ply, the value and the en-passant code of
    // the current position.
    current.ply = (int16_t)(start_ply + moves.size());
    game.move_offsets = offsets.data();
    game.move_buffer = buffer.data();
  }

  // Waits for a report of the kind; false after the timeout.
  bool WaitFor(int kind, int timeout_ms, EngineInfo* out = nullptr) {
    std::unique_lock<std::mutex> guard(lock);
    bool found = arrived.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] {
      for (const EngineInfo& r : reports)
        if (r.kind == kind)
          return true;
      return false;
    });
    if (found && out)
      for (const EngineInfo& r : reports)
        if (r.kind == kind)
          *out = r;
    return found;
  }
  std::vector<EngineInfo> Reports() {
    std::lock_guard<std::mutex> guard(lock);
    return reports;
  }
  void ClearReports() {
    std::lock_guard<std::mutex> guard(lock);
    reports.clear();
  }
  // The first report for a request code (a search that a new request stops
  // may still report after the host has cleared its list).
  EngineInfo FirstOf(int request) {
    for (const EngineInfo& r : Reports())
      if (r.request == request)
        return r;
    return EngineInfo{};
  }
  int CountKind(int kind) {
    int n = 0;
    for (const EngineInfo& r : Reports())
      n += r.kind == kind;
    return n;
  }
};

Host* Host::self = nullptr;

TEST_F(Host, LibMainReturnsOne) { EXPECT_EQ(Lib().lib_main(), 1); }

TEST_F(Host, ThinkAtDepthLimitReportsLinesIterationsAndTheMove) {
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
  EngineInfo best{};
  ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000, &best));
  std::vector<EngineInfo> all = Reports();
  ASSERT_GE(all.size(), 3u);
  EXPECT_GE(CountKind(EINFO_PV), 1);
  EXPECT_GE(CountKind(EINFO_ITERATION), 1);
  EXPECT_EQ(CountKind(EINFO_BESTMOVE), 1);
  EXPECT_EQ(all.back().kind, EINFO_BESTMOVE);
  for (const EngineInfo& r : all) {
    EXPECT_EQ(r.request, ENGMSG_THINK);
    EXPECT_EQ(r.ply, 0);
    EXPECT_EQ(r.host_value, 0xCAFEBABEu);
    EXPECT_EQ(r.hash_bytes, 1024u * 1024u);
    EXPECT_EQ(r.depth, r.depth2);
    EXPECT_LE(r.depth, 4);
    EXPECT_EQ(r.nodes, r.nodes2);
    EXPECT_EQ(r.move_total, 20);
    EXPECT_TRUE(InList(r.moves[0], OpeningMoves(false)));
    // Every report, re-searches too, names the mover of its root move and a
    // variation of the start position.
    EXPECT_EQ(r.moves[0].flags, r.moves[0].from >= Sq("a2") ? HOST_PAWN : HOST_KNIGHT) << "kind " << r.kind;
    EXPECT_TRUE(InList(r.moves[1], OpeningMoves(false))) << "kind " << r.kind;
    if (r.depth > 1) {
      EXPECT_TRUE(InList(r.moves[2], OpeningMoves(true))) << "kind " << r.kind;
    }
  }
  EXPECT_EQ(best.move_number, 1);
  EXPECT_EQ(best.depth, 4);
  EXPECT_GT(best.nodes, 0u);
  // The move to play, and the variation that starts with it.
  EXPECT_TRUE(InList(best.moves[0], OpeningMoves(false)));
  EXPECT_TRUE(SameMove(best.moves[0], best.moves[1]));
  EXPECT_EQ(best.moves[0].flags & 0xF, best.moves[0].from >= Sq("a2") && best.moves[0].from <= Sq("h2")
                                           ? HOST_PAWN
                                           : HOST_KNIGHT);
  EXPECT_TRUE(InList(best.moves[2], OpeningMoves(true))) << "expected reply";
  // A quiet opening: no mate, no check marks.
  EXPECT_NE(best.score_hi & 0x7F, 0x7F);
  EXPECT_EQ(best.moves[1].flags & HMF_CHECK, 0);
  EXPECT_LT(QuitAndJoin(), 3000);
  EXPECT_EQ(thread_result, 0);
  EXPECT_EQ(Flags(ctl), 0u);
}

// The flag byte of a move of the position: the mover's kind, the capture
// bits by the man on the to-square (no castling or promotion expected here).
uint8_t FlagsIn(const std::vector<uint8_t>& squares, const HostMove& m) {
  uint8_t mover = squares[m.from] & 7, taken = squares[m.to];
  uint8_t flags = mover;
  if ((taken & 7) != 0 && (taken & 7) != 4)
    flags |= mover == HOST_PAWN ? HMF_PAWN_CAPTURE : HMF_CAPTURE;
  return flags;
}

TEST_F(Host, EveryReportDescribesTheRootPosition) {
  // A middle game whose search re-searches root moves after fail highs and
  // fail lows; each report still names its root move as a move of this
  // position, and its variation starts from here.
  const char* placement = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R";
  SetGame(placement, 0, {});
  start.castling = HCASTLE_WHITE_A | HCASTLE_WHITE_H;
  SetDepth(7);
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
  ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000));
  std::vector<uint8_t> squares = SquaresAfter(placement, {});
  int named = 0;
  for (const EngineInfo& r : Reports()) {
    if (r.moves[0].from == r.moves[0].to)
      continue;
    named++;
    EXPECT_TRUE(WhiteOn(squares, r.moves[0].from)) << "kind " << r.kind;
    EXPECT_EQ(r.moves[0].flags, FlagsIn(squares, r.moves[0])) << "kind " << r.kind << " depth " << int(r.depth);
    EXPECT_TRUE(WhiteOn(squares, r.moves[1].from)) << "kind " << r.kind;
    EXPECT_EQ(r.moves[1].flags & 0x7F, FlagsIn(squares, r.moves[1])) << "kind " << r.kind;
  }
  EXPECT_GT(named, 7);
}

TEST_F(Host, RequestIsTakenWithin150Ms) {
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);
  long worst = 0;
  for (int wait : {0, 17, 41, 66, 93, 120}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    auto t0 = Clock::now();
    ASSERT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);
    worst = std::max(worst, Ms(Clock::now() - t0));
  }
  EXPECT_LT(worst, 150);
  EXPECT_EQ(Flags(ctl) & ECTL_REQUEST, 0u);
}

TEST_F(Host, QuitWhileIdleEndsTheThreadWithin250Ms) {
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);
  for (int wait : {0, 55}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    EXPECT_LT(QuitAndJoin(), 250);
    EXPECT_EQ(thread_result, 0);
    EXPECT_EQ(Flags(ctl), 0u);
    // A new run of the thread starts afresh.
    StartEngine();
    ASSERT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);
  }
}

TEST_F(Host, LeavingOutAllRootMovesButOneReturnsThatOne) {
  // White's 29 moves after 1.e4 e5, the strong ones last in the list.
  std::vector<HostMove> after_e4_e5;
  for (const char* m : {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "f2f3", "f2f4", "g2g3", "g2g4",
                        "h2h3", "h2h4"})
    after_e4_e5.push_back(HM(m, HOST_PAWN));
  for (const char* m : {"b1a3", "g1h3", "g1e2"})
    after_e4_e5.push_back(HM(m, HOST_KNIGHT));
  after_e4_e5.push_back(HM("e1e2", HOST_KING));
  for (const char* m : {"d1e2", "d1f3", "d1g4", "d1h5"})
    after_e4_e5.push_back(HM(m, HOST_QUEEN));
  for (const char* m : {"f1e2", "f1d3", "f1a6", "f1b5", "f1c4"})
    after_e4_e5.push_back(HM(m, HOST_BISHOP));
  after_e4_e5.push_back(HM("d2d4", HOST_PAWN));
  after_e4_e5.push_back(HM("b1c3", HOST_KNIGHT));
  after_e4_e5.push_back(HM("g1f3", HOST_KNIGHT));
  ASSERT_EQ(after_e4_e5.size(), 29u);

  struct Case {
    std::vector<HostMove> played, moves;
    HostMove keep;
  } cases[] = {
      {{}, OpeningMoves(false), HM("b1c3", HOST_KNIGHT)},
      // More moves left out than the shell ever lists.
      {{HM("e2e4", HOST_PAWN), HM("e7e5", HOST_PAWN)}, after_e4_e5, HM("f1a6", HOST_BISHOP)},
  };
  SetDepth(3);
  StartEngine();
  for (Case& c : cases) {
    SetGame(kStart, 0, c.played);
    root = c.moves;
    for (HostMove& m : root)
      if (!SameMove(m, c.keep))
        m.from |= HOST_MOVE_EXCLUDE;
    root.push_back(HostMove{0, 0, 0});
    ctl.root_moves = root.data();
    ClearReports();
    ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
    EngineInfo best{};
    ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000, &best));
    EXPECT_TRUE(SameMove(best.moves[0], c.keep)) << int(best.moves[0].from) << "-" << int(best.moves[0].to);
    EXPECT_EQ(best.move_total, 1);
    for (const EngineInfo& r : Reports())
      EXPECT_TRUE(SameMove(r.moves[0], c.keep)) << "report of kind " << r.kind;
  }
}

TEST_F(Host, OddPlyIsSearchedForBlack) {
  // Given as a position of ply 1, and as the start position with 1.e4 replayed.
  for (int replay = 0; replay < 2; replay++) {
    if (replay)
      SetGame(kStart, 0, {HM("e2e4", HOST_PAWN)});
    else
      SetGame(kAfterE4, 1, {});
    SetDepth(3);
    ClearReports();
    StartEngine();
    ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
    EngineInfo best{};
    ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000, &best));
    EXPECT_EQ(best.ply, 1);
    EXPECT_TRUE(InList(best.moves[0], OpeningMoves(true))) << int(best.moves[0].from) << "-" << int(best.moves[0].to);
    // The expected reply is White's.
    EXPECT_TRUE(WhiteOn(SquaresAfter(kAfterE4, {best.moves[0]}), best.moves[2].from));
    QuitAndJoin();
  }
}

TEST_F(Host, IllegalMoveEndsTheReplay) {
  // After 1.e4 e5 the third move is not legal; White is to move before it.
  SetGame(kStart, 0, {HM("e2e4", HOST_PAWN), HM("e7e5", HOST_PAWN), HM("e1e3", HOST_KING), HM("d7d5", HOST_PAWN)});
  SetDepth(2);
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
  EngineInfo best{};
  ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000, &best));
  uint8_t from = best.moves[0].from;
  EXPECT_GE(from, Sq("a2")) << "a White move";
  EXPECT_EQ(best.move_total, 29);  // the moves of White after 1.e4 e5
}

TEST_F(Host, NoLegalMoveIsReportedAsNoMove) {
  struct Case {
    const char* placement;
    int ply;
    uint8_t score_hi;
    int move_total;  // the root list, every move of it illegal
  } cases[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR", 4, 0xFF, 19},  // White is mated
      {"7k/5Q2/6K1/8/8/8/8/8", 1, 0x00, 3},                               // Black is stalemated
  };
  SetDepth(1);
  StartEngine();
  for (const Case& c : cases) {
    // A search of the start position first, whose count must not show.
    SetGame(kStart, 0, {});
    ClearReports();
    ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
    ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000));
    SetGame(c.placement, c.ply, {});
    ClearReports();
    ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
    EngineInfo best{};
    ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000, &best)) << c.placement;
    EXPECT_EQ(best.move_total, c.move_total) << c.placement;
    EXPECT_EQ(best.moves[0].from, best.moves[0].to) << c.placement;
    EXPECT_EQ(best.moves[0].from | best.moves[0].flags | best.moves[1].from | best.moves[1].to, 0);
    EXPECT_EQ(best.score_hi, c.score_hi) << c.placement;
    EXPECT_EQ(best.score_lo, 0) << c.placement;
  }
}

TEST_F(Host, NewRequestStopsAThinkWithoutAMove) {
  SetKind(0);  // no limit
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
  ASSERT_TRUE(WaitFor(EINFO_ITERATION, 60000));
  ASSERT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(CountKind(EINFO_BESTMOVE), 0);
}

TEST_F(Host, QuitDuringASearchEndsTheThread) {
  SetKind(0);  // no limit
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_ANALYZE), ENG_OK);
  ASSERT_TRUE(WaitFor(EINFO_ITERATION, 60000));
  // A tick is acknowledged by the search's poll.
  ASSERT_EQ(Post(ENGMSG_TICK), ENG_OK);
  auto t0 = Clock::now();
  while ((Flags(ctl) & ECTL_TICK) && Ms(Clock::now() - t0) < 2000)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Flags(ctl) & ECTL_TICK, 0u);
  EXPECT_LT(QuitAndJoin(), 3000);
  EXPECT_EQ(thread_result, 0);
  EXPECT_EQ(Flags(ctl), 0u);
  EXPECT_EQ(CountKind(EINFO_BESTMOVE), 0);
  for (const EngineInfo& r : Reports())
    EXPECT_EQ(r.request, ENGMSG_ANALYZE);
}

TEST_F(Host, DefaultTableSizeIsRaisedToTheLeast) {
  options.use_hash_kb = 0;
  ctl.default_hash_kb = 2;
  SetDepth(2);
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
  EngineInfo best{};
  ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000, &best));
  EXPECT_EQ(best.hash_bytes, 4096u);
}

TEST_F(Host, PonderOnTheExpectedReplyThenThink) {
  options.ponder = 1;
  SetDepth(3);
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
  EngineInfo best{};
  ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000, &best));
  HostMove mine = best.moves[0], reply = best.moves[2];
  ASSERT_TRUE(InList(reply, OpeningMoves(true)));

  // The host plays the move and lets the engine ponder on the expected reply.
  SetGame(kStart, 0, {mine});
  SetKind(0);  // a ponder search has no limit anyway
  ClearReports();
  ASSERT_EQ(Post(ENGMSG_PONDER), ENG_OK);
  ASSERT_TRUE(WaitFor(EINFO_ITERATION, 60000));
  std::vector<uint8_t> pondered = SquaresAfter(kStart, {mine, reply});
  for (const EngineInfo& r : Reports()) {
    EXPECT_EQ(r.request, ENGMSG_PONDER);
    EXPECT_TRUE(WhiteOn(pondered, r.moves[0].from)) << "White's move after the expected reply";
  }

  // The reply comes: the think goes on from the ponder search, whose first
  // iteration is done.
  SetGame(kStart, 0, {mine, reply});
  SetKind(HCLOCK_DEPTH);
  SetDepth(4);
  ClearReports();
  ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
  ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000, &best));
  EXPECT_EQ(best.ply, 2);
  EXPECT_TRUE(WhiteOn(pondered, best.moves[0].from));
  EXPECT_NE(best.moves[0].from, best.moves[0].to);
  EXPECT_GT(FirstOf(ENGMSG_THINK).depth, 1) << "continued, not started afresh";

  // Another reply than the expected one: the search starts afresh.
  HostMove second = best.moves[0];
  HostMove expected = best.moves[2];
  SetGame(kStart, 0, {mine, reply, second});
  SetKind(0);
  ClearReports();
  ASSERT_EQ(Post(ENGMSG_PONDER), ENG_OK);
  ASSERT_TRUE(WaitFor(EINFO_ITERATION, 60000));
  HostMove other = SameMove(expected, HM("a7a6", HOST_PAWN)) ? HM("h7h6", HOST_PAWN) : HM("a7a6", HOST_PAWN);
  SetGame(kStart, 0, {mine, reply, second, other});
  SetKind(HCLOCK_DEPTH);
  ClearReports();
  ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
  ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000, &best));
  EXPECT_EQ(best.ply, 4);
  EXPECT_EQ(FirstOf(ENGMSG_THINK).depth, 1);
}

TEST_F(Host, PonderIsANoOpWhenNotAllowed) {
  options.ponder = 0;
  SetDepth(2);
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_THINK), ENG_OK);
  ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000));
  ClearReports();
  ASSERT_EQ(Post(ENGMSG_PONDER), ENG_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(Reports().empty());
}

// ---------------------------------------------------------------- bad input

TEST_F(Host, NullPointersAreRefused) {
  EXPECT_EQ(Lib().post(ENGMSG_THINK, nullptr), ENG_ERR_NULL);
  EXPECT_EQ(Lib().post(ENGMSG_QUIT, nullptr), ENG_ERR_NULL);
  EXPECT_EQ(Lib().post(ENGMSG_TICK, nullptr), ENG_ERR_NULL);
  EXPECT_EQ(Lib().start(nullptr, nullptr), ENG_ERR_NULL);
  ctl.options = nullptr;
  EXPECT_EQ(Lib().start(nullptr, &ctl), ENG_ERR_NULL);
  ctl.options = &options;

  StartEngine();
  for (int which = 0; which < 4; which++) {
    HostClock* saved_clocks = ctl.clocks;
    HostClockState* saved_states = ctl.clock_states;
    HostMove* saved_root = ctl.root_moves;
    EngineOptions* saved_options = ctl.options;
    if (which == 0) ctl.clocks = nullptr;
    if (which == 1) ctl.clock_states = nullptr;
    if (which == 2) ctl.root_moves = nullptr;
    if (which == 3) ctl.options = nullptr;
    EXPECT_EQ(Post(ENGMSG_THINK), ENG_ERR_NULL) << which;
    ctl.clocks = saved_clocks;
    ctl.clock_states = saved_states;
    ctl.root_moves = saved_root;
    ctl.options = saved_options;
  }
  // Moves to replay without the move records.
  SetGame(kStart, 0, {HM("e2e4", HOST_PAWN)});
  game.move_buffer = nullptr;
  EXPECT_EQ(Post(ENGMSG_THINK), ENG_ERR_NULL);
  EXPECT_EQ(CountKind(EINFO_BESTMOVE), 0);
  // The engine goes on serving good requests.
  game.move_buffer = buffer.data();
  SetDepth(1);
  EXPECT_EQ(Post(ENGMSG_THINK), ENG_OK);
  EXPECT_TRUE(WaitFor(EINFO_BESTMOVE, 60000));
}

TEST_F(Host, UnknownMessageCodesChangeNothing) {
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);
  for (int code : {-1, 6, 9, 1000})
    EXPECT_EQ(Post(code), ENG_UNKNOWN_CODE) << code;
  EXPECT_EQ(Flags(ctl), 0u);
}

TEST_F(Host, BadRequestCodeWrittenByTheHostIsDropped) {
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);
  // A host that posts by hand, with a code that is no request.
  __atomic_store_n(&ctl.request, 7u, __ATOMIC_RELEASE);
  __atomic_fetch_or(&ctl.flags, (uint32_t)ECTL_REQUEST, __ATOMIC_ACQ_REL);
  auto t0 = Clock::now();
  while ((Flags(ctl) & ECTL_REQUEST) && Ms(Clock::now() - t0) < 2000)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Flags(ctl) & ECTL_REQUEST, 0u);
  SetDepth(1);
  EXPECT_EQ(Post(ENGMSG_THINK), ENG_OK);
  EXPECT_TRUE(WaitFor(EINFO_BESTMOVE, 60000));
}

TEST_F(Host, RootListWithoutAnEndIsRefused) {
  std::vector<HostMove> endless(ENG_MAX_ROOT_ENTRIES + 44, HostMove{1, 2, 0});
  ctl.root_moves = endless.data();
  StartEngine();
  EXPECT_EQ(Post(ENGMSG_THINK), ENG_ERR_MOVELIST);
  // The end entry in the last place looked at is found.
  endless[ENG_MAX_ROOT_ENTRIES - 1] = HostMove{5, 5, 0};
  SetDepth(1);
  EXPECT_EQ(Post(ENGMSG_THINK), ENG_OK);
  EXPECT_TRUE(WaitFor(EINFO_BESTMOVE, 60000));
}

TEST_F(Host, PositionWithoutKingsIsRefused) {
  StartEngine();
  for (const char* placement : {"8/pppppppp/8/8/8/8/PPPPPPPP/8", "4k3/8/8/8/8/8/8/8", "P3k3/8/8/8/8/8/8/4K3"}) {
    SetGame(placement, 0, {});
    EXPECT_EQ(Post(ENGMSG_THINK), ENG_ERR_POSITION) << placement;
  }
  EXPECT_EQ(CountKind(EINFO_BESTMOVE), 0);
}

TEST_F(Host, GamePliesOutOfRangeAreRefused) {
  StartEngine();
  SetGame(kStart, 4, {});
  current.ply = 3;  // before the start
  EXPECT_EQ(Post(ENGMSG_SETPOSITION), ENG_ERR_GAME);
  SetGame(kStart, -2, {});
  EXPECT_EQ(Post(ENGMSG_SETPOSITION), ENG_ERR_GAME);
  // More moves than a game holds.
  std::vector<HostMove> many;
  for (int i = 0; i <= ENG_MAX_REPLAY / 4; i++)
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"})
      many.push_back(HM(m, HOST_KNIGHT));
  SetGame(kStart, 0, many);
  EXPECT_EQ(Post(ENGMSG_SETPOSITION), ENG_ERR_GAME);
  many.resize(ENG_MAX_REPLAY);
  SetGame(kStart, 0, many);
  EXPECT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);
}

TEST_F(Host, TableSizeThatOverflowsIsRefused) {
  options.hash_kb = 4u * 1024 * 1024;  // 4 GB: 0 bytes in 32 bits
  EXPECT_EQ(Lib().start(nullptr, &ctl), ENG_ERR_HASHSIZE);
  options.hash_kb = 2u * 1024 * 1024;
  EXPECT_EQ(Lib().start(nullptr, &ctl), ENG_ERR_HASHSIZE);
  options.use_hash_kb = 0;
  ctl.default_hash_kb = 0xFFFFFFFFu;
  EXPECT_EQ(Lib().start(nullptr, &ctl), ENG_ERR_HASHSIZE);

  ctl.default_hash_kb = 256;
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);
  options.use_hash_kb = 1;
  options.hash_kb = 4u * 1024 * 1024;
  EXPECT_EQ(Post(ENGMSG_THINK), ENG_ERR_HASHSIZE);
  options.hash_kb = 2048;
  SetDepth(1);
  EXPECT_EQ(Post(ENGMSG_THINK), ENG_OK);
  EngineInfo best{};
  ASSERT_TRUE(WaitFor(EINFO_BESTMOVE, 60000, &best));
  EXPECT_EQ(best.hash_bytes, 2048u * 1024u);
}

TEST_F(Host, RequestWithoutAGameWaitsABoundedTime) {
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);  // the thread's set-up is done
  game.start = nullptr;
  auto t0 = Clock::now();
  EXPECT_EQ(Post(ENGMSG_THINK), ENG_ERR_TIMEOUT);
  long waited = Ms(Clock::now() - t0);
  EXPECT_GE(waited, ENG_POST_TIMEOUT_MS - 50);
  EXPECT_LT(waited, ENG_POST_TIMEOUT_MS + 1000);
  EXPECT_EQ(Flags(ctl) & ECTL_REQUEST, 0u) << "the request is withdrawn";
  // Once the game is there, requests are served again.
  game.start = &start;
  SetDepth(1);
  EXPECT_EQ(Post(ENGMSG_THINK), ENG_OK);
  EXPECT_TRUE(WaitFor(EINFO_BESTMOVE, 60000));
}

TEST_F(Host, QuitAnswersAPosterStillWaiting) {
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);
  game.current = nullptr;  // the request stays pending
  std::atomic<int> result{INT_MIN};
  std::thread poster([&] { result = Post(ENGMSG_THINK); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto t0 = Clock::now();
  EXPECT_EQ(Post(ENGMSG_QUIT), ENG_OK);
  poster.join();
  engine.join();
  EXPECT_LT(Ms(Clock::now() - t0), 1000);
  EXPECT_EQ(result, ENG_ERR_STOPPED);
  EXPECT_EQ(Flags(ctl), 0u);
}

TEST_F(Host, RequestPostedBeforeTheThreadStartsIsServed) {
  SetDepth(2);
  std::atomic<int> result{INT_MIN};
  std::thread poster([&] { result = Post(ENGMSG_THINK); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(result, INT_MIN) << "still waiting for the engine thread";
  StartEngine();
  poster.join();
  EXPECT_EQ(result, ENG_OK);
  EXPECT_TRUE(WaitFor(EINFO_BESTMOVE, 60000));
}

TEST_F(Host, SecondEngineThreadIsRefused) {
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_SETPOSITION), ENG_OK);
  EngineControl other = ctl;
  EXPECT_EQ(Lib().start(nullptr, &other), ENG_ERR_RUNNING);
}

TEST_F(Host, CallbackMayQuitButNotRequest) {
  std::atomic<int> request_result{INT_MIN};
  std::atomic<int> quit_result{INT_MIN};
  in_callback = [&](EngineControl* c) {
    if (request_result == INT_MIN) {
      request_result = Lib().post(ENGMSG_THINK, c);
      quit_result = Lib().post(ENGMSG_QUIT, c);
    }
  };
  SetKind(0);
  StartEngine();
  ASSERT_EQ(Post(ENGMSG_ANALYZE), ENG_OK);
  engine.join();  // the quit from the callback ends the thread
  EXPECT_EQ(request_result, ENG_ERR_ENGINE_THREAD);
  EXPECT_EQ(quit_result, ENG_OK);
  EXPECT_EQ(thread_result, 0);
  EXPECT_EQ(Flags(ctl), 0u);
}

}  // namespace
