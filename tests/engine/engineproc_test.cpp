// The engine loop driven through the parameter block by a scripted
// front-end: its hooks log every call and post the next request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/eval.h"
#include "engine/mvgen.h"
#include "engine/search.h"
#include "engine/ttable.h"
#include "platform/console.h"
#include "tools/toolpos.h"
#include "tools/toolsearch.h"

namespace {

struct FrontEnd {
  std::vector<std::string> log;                   // "idle", "start", "poll", "pv", "finish N"
  std::function<void(int)> on_idle;               // with the number of the idle call
  std::function<void(int)> on_poll;               // with the number of the poll
  std::function<void(int)> on_start;
  std::function<void(int)> on_finish;             // with the reason
  int idles = 0, polls = 0;
  double clock = 0;                               // fake seconds since the search was posted
};
FrontEnd* fe;

void HookNotify(int code) {
  PB->elapsed = fe->clock;
  switch (code) {
    case NOTIFY_IDLE:
      fe->log.push_back("idle");
      if (fe->on_idle) fe->on_idle(fe->idles++);
      break;
    case NOTIFY_POLL:
      fe->clock += 0.01;
      PB->elapsed = fe->clock;
      if (fe->log.back() != "poll") fe->log.push_back("poll");
      if (fe->on_poll) fe->on_poll(fe->polls++);
      break;
    case NOTIFY_PV:
      break;
    case NOTIFY_START:
      fe->log.push_back("start");
      if (fe->on_start) fe->on_start(0);
      break;
  }
}

void HookFinish(int reason) {
  fe->log.push_back("finish " + std::to_string(reason));
  if (fe->on_finish) fe->on_finish(reason);
}

unsigned Move(const char* t) {
  return static_cast<unsigned>(((t[1] - '1') * 16 + (t[0] - 'a')) << 8 | ((t[3] - '1') * 16 + (t[2] - 'a')));
}

bool Logged(const std::vector<std::string>& log, const std::string& what) {
  return std::find(log.begin(), log.end(), what) != log.end();
}

class EngineLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    pb_ = ParamBlock{};
    PB = &pb_;
    SetToolDefaults(&pb_, 1 << 20);
    pb_.tc_mode = TC_FIXED_TIME;
    pb_.tc_seconds = 1000;
    pb_.tc_depth = 60;
    fe_ = FrontEnd{};
    fe = &fe_;
    engine_hooks = {HookNotify, HookFinish, nullptr};
    char tmpl[] = "/tmp/velmor-engine-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    SetPosition("startpos");
  }
  void TearDown() override {
    plat::ConsoleSetInputFd(-1);
    plat::ConsoleSetOutputFd(-1);
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
    ResetEngineState();
  }
  void SetPosition(const char* fen) {
    std::string err;
    ASSERT_TRUE(LoadPosition(fen, err)) << err;
    PositionToBlock(&pb_);
  }
  // Posts the initialise request and runs the loop until it returns.
  void Run() {
    pb_.engine_command = ENGCMD_INIT;
    EngineProc();
  }
  void Post(int command) {
    fe->clock = 0;
    pb_.engine_command = static_cast<int16_t>(command);
  }
  // The idle script: the requests to post at idle calls 0, 1, ..., then quit.
  void Requests(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    fe_.on_idle = [this](int i) {
      if (i < static_cast<int>(steps_.size())) steps_[i]();
      else Post(ENGCMD_QUIT);
    };
  }
  ParamBlock pb_;
  FrontEnd fe_;
  std::vector<std::function<void()>> steps_;
  std::filesystem::path dir_, old_dir_;
};

TEST_F(EngineLoopTest, InitialiseThenQuitSavesTheLearnTableAndFreesTables) {
  pb_.learn_table = LEARN_FILE;
  Requests({[&] {
    EXPECT_EQ(enginestatus, ENGSTAT_READY);
    EXPECT_EQ(pb_.busy, 0);
    ASSERT_NE(ltable, nullptr);
    StoreInLTable(WHITE, 55, 9, -10000, 9999, static_cast<int>(Move("e2e4")));  // something learned
    Post(ENGCMD_QUIT);
  }});
  Run();
  EXPECT_EQ(pb_.engine_command, ENGCMD_QUIT);  // left in place
  EXPECT_EQ(fe_.log, std::vector<std::string>{"idle"});
  EXPECT_EQ(wtable, nullptr);
  EXPECT_EQ(ltable, nullptr);
  ASSERT_TRUE(std::filesystem::exists("velmor.lrn"));
  EXPECT_EQ(std::filesystem::file_size("velmor.lrn"), 131072u);
}

TEST_F(EngineLoopTest, RepeatedInitialiseRebuildsTablesAtTheNewSize) {
  Requests({[&] {
              EXPECT_EQ(ttblsz, (1u << 20) / 32);
              pb_.ttable_bytes = 2 << 20;
              Post(ENGCMD_INIT);
            },
            [&] {
              EXPECT_EQ(ttblsz, (2u << 20) / 32);
              EXPECT_EQ(enginestatus, ENGSTAT_READY);
              Post(ENGCMD_QUIT);
            }});
  Run();
}

TEST_F(EngineLoopTest, ThinkRunsUntilTheTimeTarget) {
  pb_.tc_seconds = 0.3;
  bool saw_busy = false;
  fe_.on_poll = [&](int) { saw_busy = pb_.busy == 1 && enginestatus == ENGSTAT_THINKING; };
  fe_.on_finish = [&](int) {
    EXPECT_EQ(enginestatus, ENGSTAT_READY);
    EXPECT_EQ(pb_.stop, STOP_MOVENOW);
    EXPECT_NE(pb_.pv[1], 0);
    EXPECT_GT(pb_.search_time, 0.3);
    EXPECT_GE(pb_.search_iteration, 2);
  };
  Requests({[&] { Post(ENGCMD_THINK); }, [&] {
              EXPECT_EQ(pb_.busy, 0);
              EXPECT_EQ(pb_.engine_command, ENGCMD_NONE);
              Post(ENGCMD_QUIT);
            }});
  Run();
  EXPECT_TRUE(saw_busy);
  EXPECT_EQ(fe_.log, (std::vector<std::string>{"idle", "start", "poll", "finish 1", "idle"}));
}

// Stops posted by the front-end during a poll.
TEST_F(EngineLoopTest, StopValuesDuringAThink) {
  struct Case {
    int stop;
    int analysis;
    const char* finish;  // expected finish call, or nullptr
  } cases[] = {
      {STOP_MOVENOW, 0, "finish 1"},
      {STOP_ABORT, 0, "finish 1"},
      {STOP_DISCARD, 0, nullptr},
      {STOP_MOVENOW, 1, "finish 3"},
  };
  for (const Case& c : cases) {
    fe_ = FrontEnd{};
    pb_.analysis_search = static_cast<int16_t>(c.analysis);
    int status = 0;
    fe_.on_poll = [&](int n) {
      status = enginestatus;
      if (n == 4) pb_.stop = static_cast<int16_t>(c.stop);
    };
    Requests({[&] { Post(ENGCMD_THINK); }});
    Run();
    EXPECT_EQ(status, c.analysis ? ENGSTAT_ANALYZING : ENGSTAT_THINKING);
    EXPECT_EQ(fe_.polls, 5) << "the search ends at the first poll after the stop";
    if (c.finish) {
      EXPECT_TRUE(Logged(fe_.log, c.finish)) << c.stop;
      EXPECT_NE(pb_.pv[1], 0);
    } else {
      EXPECT_FALSE(Logged(fe_.log, "finish 1")) << c.stop;
    }
  }
}

// A stop raised in the iteration at which the search would end by itself
// (depth limit, a mate seen far enough) is kept: a discarded search gets no finish call, an aborted one keeps its
// value, also in analysis and pondering.
TEST_F(EngineLoopTest, StopRaisedInTheLastIterationIsKept) {
  struct Case {
    const char* fen;
    int depth;      // tc_depth
    int iteration;  // the stop comes at the first poll of this iteration; 0: at the start notification
    int request;
    int analysis;
  } cases[] = {
      {"startpos", 6, 6, ENGCMD_THINK, 0},
      {"startpos", 6, 6, ENGCMD_THINK, 1},
      // White is mated in three: the mate score comes in iteration 2, the
      // search ends after iteration 7.
      {"r3k2r/pppq1p1p/4bn2/6p1/2n5/2N1pPK1/PPP3PP/6RR w kq - 0 1", 60, 7, ENGCMD_THINK, 1},
      {"r3k2r/pppq1p1p/4bn2/6p1/2n5/2N1pPK1/PPP3PP/6RR w kq - 0 1", 60, 7, ENGCMD_THINK, 0},
      {"startpos", 6, 6, ENGCMD_PONDER, 0},
      // Stopped before the search begins.
      {"startpos", 6, 0, ENGCMD_THINK, 0},
  };
  for (const Case& c : cases) {
    for (int stop : {STOP_ABORT, STOP_DISCARD}) {
      SCOPED_TRACE(std::string(c.fen) + " stop " + std::to_string(stop) + " request " +
                   std::to_string(c.request) + " analysis " + std::to_string(c.analysis));
      fe_ = FrontEnd{};
      SetPosition(c.fen);
      pb_.tc_depth = static_cast<int16_t>(c.depth);
      pb_.analysis_search = static_cast<int16_t>(c.analysis);
      pb_.ponder_move = static_cast<uint16_t>(Move("e2e4"));
      bool raised = false;
      auto raise = [&] {
        if (raised || pb_.search_iteration != c.iteration) return;
        pb_.stop = static_cast<int16_t>(stop);
        raised = true;
      };
      fe_.on_poll = [&](int) { raise(); };
      fe_.on_start = [&](int) { raise(); };
      int stop_at_finish = -1;
      fe_.on_finish = [&](int) { stop_at_finish = pb_.stop; };
      Requests({[&] { Post(c.request); }});
      Run();
      ASSERT_TRUE(raised);
      EXPECT_EQ(pb_.stop, stop);
      const bool finished = Logged(fe_.log, "finish 1") || Logged(fe_.log, "finish 2") || Logged(fe_.log, "finish 3");
      // Only a think that is aborted (not discarded) is finished.
      EXPECT_EQ(finished, c.request == ENGCMD_THINK && stop == STOP_ABORT);
      if (finished) {
        EXPECT_EQ(stop_at_finish, STOP_ABORT);
      }
    }
  }
}

TEST_F(EngineLoopTest, PonderThenPonderHitContinuesTheSearch) {
  pb_.ponder_move = static_cast<uint16_t>(Move("e2e4"));
  int ponder_status = 0, start_iteration = -1;
  double start_time = -1, ponder_time = -1;
  bool hit = false;
  fe_.on_poll = [&](int n) {
    if (enginestatus == ENGSTAT_PONDERING) {
      ponder_status = enginestatus;
      if (n >= 10 && pb_.search_iteration >= 4) pb_.stop = STOP_MOVENOW;  // the expected reply came
    } else {
      pb_.stop = STOP_MOVENOW;
    }
  };
  fe_.on_finish = [&](int reason) {
    if (reason == FINISH_PONDER) {
      hit = true;
      ponder_time = pb_.search_time;
      pb_.engine_command = ENGCMD_THINK;  // posted inside the finish call: lost
    }
  };
  fe_.on_start = [&](int) {
    if (enginestatus == ENGSTAT_THINKING) {
      start_iteration = pb_.search_iteration;
      start_time = pb_.search_time;
    }
  };
  Requests({[&] { Post(ENGCMD_PONDER); },
            [&] {
              ASSERT_TRUE(hit);
              EXPECT_EQ(pb_.engine_command, ENGCMD_NONE);
              EXPECT_NE(pb_.ponder_key, 0u);
              // The front-end plays the move and hands over the queued think.
              pb_.moves[0] = static_cast<uint16_t>(Move("e2e4"));
              pb_.moves[1] = 0;
              pb_.ply = 1;
              pb_.side = BLACK;
              Post(ENGCMD_THINK);
            }});
  Run();
  EXPECT_EQ(ponder_status, ENGSTAT_PONDERING);
  EXPECT_GE(start_iteration, 4);  // kept: no fresh start
  EXPECT_GT(ponder_time, 0);
  EXPECT_EQ(start_time, ponder_time);
  EXPECT_EQ(pb_.ponder_key, 0u);
  EXPECT_TRUE(Logged(fe_.log, "finish 2"));
  EXPECT_TRUE(Logged(fe_.log, "finish 1"));
  const unsigned reply = pb_.pv[1];
  EXPECT_EQ(MoveFrom(reply) >> 4, 6) << "a black move from its second rank, got " << reply;
}

// The continuation needs both keys: a matching index key alone is not the
// pondered position.
TEST_F(EngineLoopTest, PonderKeyMatchOnOneKeyStartsAFreshSearch) {
  int start_iteration = -1;
  fe_.on_poll = [&](int n) {
    if (n == 30 || enginestatus == ENGSTAT_THINKING) pb_.stop = STOP_MOVENOW;
  };
  fe_.on_start = [&](int) { start_iteration = pb_.search_iteration; };
  Requests({[&] { Post(ENGCMD_PONDER); },
            [&] {
              // Forge a ponder key for another position with the same side to move.
              SetPosition("4k3/8/8/8/8/8/4P3/4K3 b - -");
              pb_.ponder_key = hashbd1 ^ 0xFFFFFF;
              ASSERT_GT(pb_.search_iteration, 2);
              Post(ENGCMD_THINK);
            }});
  pb_.ponder_move = static_cast<uint16_t>(Move("d2d4"));
  Run();
  EXPECT_EQ(start_iteration, 0);
}

// A ponder search reports only when it is told to move now.
TEST_F(EngineLoopTest, PonderStops) {
  for (int stop : {STOP_MOVENOW, STOP_ABORT, STOP_DISCARD}) {
    fe_ = FrontEnd{};
    pb_.ponder_move = static_cast<uint16_t>(Move("e2e4"));
    fe_.on_poll = [&](int n) {
      if (n == 3) pb_.stop = static_cast<int16_t>(stop);
    };
    Requests({[&] { Post(ENGCMD_PONDER); }});
    Run();
    EXPECT_EQ(Logged(fe_.log, "finish 2"), stop == STOP_MOVENOW) << stop;
    EXPECT_EQ(fe_.log.back(), "idle");
    EXPECT_EQ(GameCnt, start_ply) << "the ponder move is taken back";
  }
}

TEST_F(EngineLoopTest, PonderWithoutAMoveReturnsToIdle) {
  pb_.ponder_move = 0;
  Requests({[&] { Post(ENGCMD_PONDER); }, [&] {
              EXPECT_EQ(pb_.busy, 0);
              EXPECT_EQ(enginestatus, ENGSTAT_READY);
              Post(ENGCMD_QUIT);
            }});
  Run();
  EXPECT_EQ(fe_.log, (std::vector<std::string>{"idle", "idle"}));
}

// The evaluation clears its request before its finish call: a capture list
// posted there runs at once, anything else waits for the idle notification.
TEST_F(EngineLoopTest, EvaluationAndRequestsPostedInItsFinishCall) {
  SetPosition("4k3/8/4p3/3n4/4P3/8/8/4K3 w - -");
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  plat::ConsoleSetOutputFd(pipefd[1]);
  int evals = 0;
  fe_.on_finish = [&](int reason) {
    ASSERT_EQ(reason, FINISH_EVAL);
    EXPECT_EQ(pb_.engine_command, ENGCMD_NONE);
    EXPECT_EQ(pb_.busy, 0);
    EXPECT_EQ(pb_.mtl[WHITE], 100);
    EXPECT_EQ(pb_.mtl[BLACK], 100 + 340);
    EXPECT_LT(pb_.eval, 0);
    pb_.engine_command = static_cast<int16_t>(evals++ == 0 ? ENGCMD_TEST : ENGCMD_EVAL);
  };
  std::string out;
  Requests({[&] { Post(ENGCMD_EVAL); },
            [&] {
              char buf[256] = {};
              ssize_t n = read(pipefd[0], buf, sizeof buf - 1);
              out = n > 0 ? buf : "";
              Post(ENGCMD_EVAL);
            },
            [&] { EXPECT_EQ(pb_.engine_command, ENGCMD_EVAL); }});
  Run();
  close(pipefd[0]);
  close(pipefd[1]);
  EXPECT_EQ(out, "e4d5  230\n");
  EXPECT_EQ(fe_.log, (std::vector<std::string>{"idle", "finish 9", "idle", "finish 9", "idle", "finish 9", "idle"}));
}

// The evaluation request leaves the per-square breakdown of the game position
// (the debug board and the shell's evaluation report read it), also after a
// search has evaluated other positions.
TEST_F(EngineLoopTest, EvaluationRequestFillsTheSquareBreakdown) {
  std::vector<std::vector<int16_t>> seen;
  fe_.on_finish = [&](int reason) {
    if (reason == FINISH_EVAL) seen.emplace_back(std::begin(pb_.square_eval), std::end(pb_.square_eval));
  };
  fe_.on_poll = [&](int n) {
    if (n >= 3) pb_.stop = STOP_MOVENOW;
  };
  for (auto& v : pb_.square_eval) v = 0;
  Requests({[&] { Post(ENGCMD_EVAL); }, [&] { Post(ENGCMD_THINK); }, [&] { Post(ENGCMD_EVAL); }});
  Run();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& sq : seen) {
    int men = 0, nonzero = 0;
    for (int s = 0; s < 0x78; s++) {
      if (s & 0x88) continue;
      if (pb_.start_board[s]) {
        men++;
        if (sq[s]) nonzero++;
      } else {
        EXPECT_EQ(sq[s], 0) << "empty square " << s;
      }
    }
    EXPECT_EQ(men, 32);
    EXPECT_EQ(nonzero, 32);  // every man of the start position has a term
    EXPECT_EQ(sq[0x01], sq[0x71]);  // the knights of both sides mirror each other
    EXPECT_EQ(pb_.knights[WHITE], sq[0x01] + sq[0x06]);
    EXPECT_EQ(pb_.kings[BLACK], sq[0x74]);
  }
  EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(EngineLoopTest, CaptureListOfTheStartPositionIsEmpty) {
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  plat::ConsoleSetOutputFd(pipefd[1]);
  Requests({[&] { Post(ENGCMD_TEST); }});
  Run();
  plat::ConsoleSetOutputFd(-1);
  close(pipefd[1]);
  char buf[64];
  EXPECT_EQ(read(pipefd[0], buf, sizeof buf), 0);
  close(pipefd[0]);
  EXPECT_EQ(pb_.busy, 0);
}

// A request posted inside the finish call of a think is lost; a front-end
// that queues it to the next idle notification gets it run.
TEST_F(EngineLoopTest, RequestPostedInAThinkFinishIsLost) {
  fe_.on_poll = [&](int) { pb_.stop = STOP_MOVENOW; };
  fe_.on_finish = [&](int reason) {
    if (reason == FINISH_SEARCH) pb_.engine_command = ENGCMD_EVAL;
  };
  Requests({[&] { Post(ENGCMD_THINK); },
            [&] {
              EXPECT_EQ(pb_.engine_command, ENGCMD_NONE);
              Post(ENGCMD_EVAL);  // the queued request
            }});
  Run();
  EXPECT_EQ(fe_.log, (std::vector<std::string>{"idle", "start", "poll", "finish 1", "idle", "finish 9", "idle"}));
}

// A position the engine cannot hold ends the request with a message; the
// engine goes on with the next request.
TEST_F(EngineLoopTest, BadPositionsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(ParamBlock&)> spoil;
  } cases[] = {
      {"two white kings", [](ParamBlock& b) { b.start_board[0x44] = WKING; }},
      {"no black king", [](ParamBlock& b) { b.start_board[0x74] = 0; }},
      {"17 white men", [](ParamBlock& b) { b.start_board[0x33] = WKNIGHT; }},
      {"pawn on the last rank", [](ParamBlock& b) { b.start_board[0x73] = WPAWN; }},
      {"pawn on the first rank", [](ParamBlock& b) { b.start_board[0x43] = 0, b.start_board[0x03] = BPAWN; }},
      {"unknown piece word", [](ParamBlock& b) { b.start_board[0x43] = 0x0107; }},
      {"en passant on an occupied square", [](ParamBlock& b) { b.ep_square = 0x64; }},
      {"en passant without a pawn", [](ParamBlock& b) { b.ep_square = 0x54; }},
      {"more moves than a game holds", [](ParamBlock& b) { b.ply = 601; }},
      {"illegal game move", [](ParamBlock& b) { b.moves[0] = static_cast<uint16_t>(Move("e2e5")), b.ply = 1; }},
  };
  for (const Case& c : cases) {
    fe_ = FrontEnd{};
    SetPosition("startpos");
    c.spoil(pb_);
    xerror[0] = 0;
    int finish_eval = -1;
    fe_.on_finish = [&](int reason) {
      if (reason == FINISH_EVAL) finish_eval = pb_.eval;
    };
    fe_.on_poll = [&](int) { pb_.stop = STOP_MOVENOW; };
    Requests({[&] { Post(ENGCMD_EVAL); }, [&] { Post(ENGCMD_THINK); }});
    Run();
    EXPECT_NE(xerror[0], 0) << c.what;
    EXPECT_EQ(finish_eval, 0) << c.what;
    EXPECT_TRUE(Logged(fe_.log, "finish 1")) << c.what;
    EXPECT_EQ(pb_.pv[1], 0) << c.what;
  }
  // The same engine then searches a sound position.
  fe_ = FrontEnd{};
  SetPosition("startpos");
  xerror[0] = 0;
  fe_.on_poll = [&](int) { pb_.stop = STOP_MOVENOW; };
  Requests({[&] { Post(ENGCMD_THINK); }});
  Run();
  EXPECT_EQ(xerror[0], 0);
  EXPECT_NE(pb_.pv[1], 0);
}

// Game moves replay from the start position, and stop at a 0 word.
TEST_F(EngineLoopTest, SynchReplaysGameMoves) {
  pb_.moves[0] = static_cast<uint16_t>(Move("e2e4"));
  pb_.moves[1] = 0;
  pb_.ply = 2;
  pb_.side = BLACK;
  Requests({[&] { Post(ENGCMD_EVAL); }});
  Run();
  EXPECT_EQ(start_ply, 1);
  EXPECT_EQ(GameList[GameCnt].side, BLACK);
  EXPECT_EQ(board[0x34], WPAWN);
  pb_.ply = 0;
  EXPECT_EQ(Synch(), 1);
  EXPECT_EQ(start_ply, 0);

  // An en-passant square of the block is kept when it fits the start
  // position; after game moves it belongs to the game position and the
  // replay makes its own.
  SetPosition("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6");
  ASSERT_EQ(pb_.ep_square, 0x53);
  EXPECT_EQ(Synch(), 1);
  EXPECT_EQ(GameList[0].ep, 0x53);
  SetPosition("startpos");
  pb_.moves[0] = static_cast<uint16_t>(Move("e2e4"));
  pb_.ply = 1;
  pb_.ep_square = 0x24;  // e3, the square of the game position
  EXPECT_EQ(Synch(), 1);
  EXPECT_EQ(GameList[0].ep, NO_EP);
  EXPECT_EQ(GameCnt, 1);

  // The rights in the block are those of the game position: a castling of
  // the game is replayed although the position has lost that right since.
  SetPosition("startpos");
  const char* game[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"};
  for (int i = 0; i < 7; i++) pb_.moves[i] = static_cast<uint16_t>(Move(game[i]));
  pb_.moves[7] = 0;
  pb_.ply = 7;
  pb_.side = BLACK;
  pb_.castling = CASTLE_BK | CASTLE_BQ;
  EXPECT_EQ(Synch(), 1) << xerror;
  EXPECT_EQ(GameCnt, 7);
  EXPECT_EQ(board[0x06], WKING);
  EXPECT_EQ(board[0x05], WROOK);
  EXPECT_EQ(GameList[GameCnt].castle_lost, CASTLE_WK | CASTLE_WQ);
  // A castling the board does not allow is still refused: no rook on h1.
  SetPosition("r3k2r/8/8/8/8/8/8/R3K3 w Qkq -");
  pb_.moves[0] = static_cast<uint16_t>(Move("e1g1"));
  pb_.moves[1] = 0;
  pb_.ply = 1;
  xerror[0] = 0;
  EXPECT_EQ(Synch(), 0);
  EXPECT_NE(xerror[0], 0);
}

// With trace on, a search writes its first plies into the file "trace".
TEST_F(EngineLoopTest, TraceFileOfASearch) {
  pb_.tc_mode = TC_FIXED_DEPTH;
  pb_.tc_depth = 3;
  Requests({[&] { Post(ENGCMD_THINK); }});
  Run();
  EXPECT_FALSE(std::filesystem::exists("trace"));

  pb_.trace = 3;
  fe_ = FrontEnd{};
  Requests({[&] { Post(ENGCMD_THINK); }});
  Run();
  std::string text;
  if (FILE* f = std::fopen("trace", "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  EXPECT_EQ(text.rfind("\n\nSEARCH DEPTH= 1\n(", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find("\n\nSEARCH DEPTH= 3\n"), std::string::npos);
  EXPECT_EQ(text.find("SEARCH DEPTH= 4"), std::string::npos);
  EXPECT_NE(text.find(")e2e4 "), std::string::npos);  // a root move
  EXPECT_NE(text.find("\n         ("), std::string::npos);  // a reply, indented one group
}

// The move-count benchmark reads its depth on standard input.
TEST_F(EngineLoopTest, MoveCountBenchmark) {
  struct Case {
    const char* input;  // nullptr: end of input
    const char* expect;
    long long nodes;    // -1: refused
  } cases[] = {
      {"3\n", "\n8902 moves in ", 8902},
      {"1\n", "\n20 moves in ", 20},
      {"0\n", "Depth must be a number from 1 to", -1},
      {"-3\n", "Depth must be a number from 1 to", -1},
      {"13\n", "Depth must be a number from 1 to", -1},
      {"two\n", "Depth must be a number from 1 to", -1},
      {"\n", "Depth must be a number from 1 to", -1},
      {nullptr, "No depth entered", -1},
  };
  for (const Case& c : cases) {
    fe_ = FrontEnd{};
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    if (c.input) {
      ASSERT_GT(write(in[1], c.input, strlen(c.input)), 0);
    }
    close(in[1]);
    plat::ConsoleSetInputFd(in[0]);
    plat::ConsoleSetOutputFd(out[1]);
    Requests({[&] { Post(ENGCMD_PERFT); }, [&] {
                EXPECT_EQ(pb_.busy, 0);
                EXPECT_EQ(enginestatus, ENGSTAT_READY);
                Post(ENGCMD_QUIT);
              }});
    Run();
    plat::ConsoleSetOutputFd(-1);
    plat::ConsoleSetInputFd(-1);
    close(out[1]);
    char buf[512] = {};
    ssize_t n = read(out[0], buf, sizeof buf - 1);
    close(out[0]);
    close(in[0]);
    const std::string text = n > 0 ? buf : "";
    EXPECT_EQ(text.rfind("Enter depth: ", 0), 0u) << text;
    EXPECT_NE(text.find(c.expect), std::string::npos) << (c.input ? c.input : "EOF") << ": " << text;
    if (c.nodes >= 0) {
      EXPECT_NE(text.find("Running move-count benchmark...\n"), std::string::npos);
      EXPECT_EQ(pb_.nodes, c.nodes);
      EXPECT_NE(text.find(" seconds.\n\n"), std::string::npos);
    } else {
      EXPECT_EQ(text.find("moves in"), std::string::npos);
    }
  }
}

}  // namespace
