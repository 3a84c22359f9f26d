// A randomised client: it sends random commands from inside its yield and
// its notify hook (nested, up to the shell's limit) while short searches and
// ponder searches run, and checks the shell's promises after every call.
// SHELL_STRESS_SEEDS=n runs n seeds (a long local run); the default is a few.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/shellint.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;

namespace {

class ShellStress : public ShellTest {};

const char* const POSITIONS[] = {
    "set_position r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq -",
    "set_position 4k3/8/8/3pP3/8/8/8/4K3 w - d6",
    "set_position 7k/P7/8/8/8/8/8/K7 w - -",
    "set_position 7k/5Q2/6K1/8/8/8/8/8 b - -",
    "set_position 8/8/8/8/8/8/8/8 w - -",
    "set_position not a position",
    "set_position 4k3/8/8/8/8/8/8/4K3 w - -",
};

const char* const OTHERS[] = {
    "begin_search", "begin_search", "begin_search", "begin_search", "begin_search", "end_search", "abort_search", "new_game", "init", "back",
    "back", "forward", "get_report", "get_pv", "get_hint", "get_kibitz", "get_book_moves", "get_result",
    "get_position", "get_ply", "get_prev_move", "get_clock", "set_options analysis_mode 0",
    "set_options analysis_mode 0", "set_options analysis_mode 0",
    "set_options analysis_mode 1", "set_options analysis_mode 2", "set_options analysis_time 0.2",
    "set_options ponder 1", "set_options ponder 0", "set_options verbose 0", "set_options verbose 1",
    "set_options send_pv 1", "set_options eval_info 1", "set_options notation 0", "set_options notation 2",
    "set_level fixed_nodes 8000", "set_level fixed_depth 2", "set_level fixed_nodes 20000",
    "pause_search 1", "pause_search 0", "pause_clock 1", "pause_clock 0", "set_options autoclock 1",
    "ignore_moves e2e4 d2d4", "animate 100", "animate 0", "self_play", "set_ply 0", "set_ply 3",
    "set_options ttable_size 256", "set_options analysis_moves 3", "set_options analysis_moves 1",
    "set_options hash 0", "set_options hash 1", "get_level",
};

struct Stress {
  std::mt19937 rng;
  ScriptClient c;
  std::vector<std::string> legal;  // from the last "legal_moves" reply
  std::string announced;           // the last announced position
  bool alive = false;              // a search was announced and has not ended
  unsigned search_gen = 0;         // the shell's position count when it was announced
  std::string failure;
  int commands = 0;
  long max_yields = 0;
  bool exit_sent = false;
  size_t turns_at_exit = 0;
  double nest_chance = 0.05;
  int nest_budget = 0;  // nested commands left for the current top-level call
  bool in_finish = false;            // finish lines sent, no move line yet
  std::string engine_move_position;  // the game position after the last finish's move

  explicit Stress(unsigned seed) : rng(seed) {}

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

  std::string RandomCommand() {
    const int kind = std::uniform_int_distribution<int>(0, 99)(rng);
    if (kind < 35 && !legal.empty()) {
      return "make_move " + legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
    }
    if (kind < 45) return "get_legal_moves";
    if (kind < 50) return POSITIONS[std::uniform_int_distribution<size_t>(0, std::size(POSITIONS) - 1)(rng)];
    return OTHERS[std::uniform_int_distribution<size_t>(0, std::size(OTHERS) - 1)(rng)];
  }

  void Send(const std::string& cmd) {
    if (exit_sent) return;
    commands++;
    if (cmd == "exit") {
      exit_sent = true;
      turns_at_exit = c.handed.size();
    }
    const size_t before = c.transcript.size();
    ScriptClient::Send(cmd);
    // An exit nested deeper than the shell takes is refused, and said so.
    if (cmd == "exit" && c.transcript.size() > before + 1 &&
        c.transcript[before + 1].rfind("error commands nested deeper", 0) == 0)
      exit_sent = false;
  }

  void Fail(const std::string& what) {
    if (failure.empty()) failure = what + " after " + std::to_string(commands) + " commands";
  }

  // The shell's promises, checked after every call at the top level.
  void Check() {
    char fen[CL_FEN_SIZE];
    CL_GetPosition(fen);
    if (!announced.empty() && announced != fen) Fail("record " + std::string(fen) + " is not the announced " + announced);
    const int slot = shell::QueuedRequest();
    if (slot == ENGCMD_QUIT || slot == ENGCMD_INIT || slot == ENGCMD_EVAL)
      Fail("QUIT, INIT or EVAL in the request slot");
    if (EngineIdle() && shell::searchstatus != SEARCH_IDLE && PB->stop == STOP_NONE)
      Fail("a search status without a search");
  }

  static std::string GamePosition() {
    char fen[CL_FEN_SIZE];
    CL_GetPosition(fen);
    return fen;
  }

  void OnReply(const std::string& line) {
    if (line.rfind("legal_moves", 0) == 0) {
      legal.clear();
      std::istringstream in(line.substr(11));
      std::string m;
      while (in >> m) {
        std::string t;
        for (char ch : m)
          if (ch != '=') t += ch;
        legal.push_back(t);
      }
    } else if (line.rfind("position ", 0) == 0) {
      announced = line.substr(9);
    } else if (line == "searching" || line.rfind("pondering", 0) == 0) {
      // A ponder search starts from the position of the engine's own move.
      if (line[0] == 'p' && GamePosition() != engine_move_position)
        Fail("a ponder search of " + GamePosition() + ", not of the position after the engine's move");
      alive = true;
      search_gen = shell::position_gen;
    } else if (line.rfind("solution", 0) == 0) {
      // A search whose position changed is dropped without its finish.
      if (alive && shell::position_gen != search_gen) Fail("a discarded search ended with its finish lines");
      alive = false;
      engine_move_position.clear();
      in_finish = true;
    } else if (line.rfind("move ", 0) == 0 && in_finish) {
      // The first move after the finish lines: the engine's own, or one a
      // nested command played (then no continuation follows).
      in_finish = false;
      engine_move_position = GamePosition();
    }
    // (The shell drops without a word what answers its refusal of a nested
    // command, so the client does not answer refusals.)
    if (nest_budget > 0 && Chance(nest_chance) && line.rfind("error commands nested", 0) != 0) {
      nest_budget--;
      // Now and then the client ends the run from inside a reply.
      Send(Chance(0.01) ? "exit" : RandomCommand());
    }
  }

  void OnYield() {
    if (exit_sent) return;
    if (c.yields >= max_yields || Chance(0.001)) {
      Send("exit");
      return;
    }
    // Mostly the searches run on; now and then a burst of nested commands.
    if (Chance(0.02)) nest_chance = nest_chance > 0.5 ? 0.05 : 0.95;
    if (!Chance(EngineIdle() ? 0.25 : 0.1)) return;
    nest_budget = nest_chance > 0.5 ? 40 : 4;
    // A move is chosen from the moves of the position now.
    if (Chance(0.35)) Send("get_legal_moves");
    Send(RandomCommand());
    Check();
  }

  void Run() {
    max_yields = std::uniform_int_distribution<long>(200, 3000)(rng);
    c.exit_at_end = false;
    c.record_handovers = true;
    c.max_yields = 200000;
    c.handshake = {"set_level fixed_nodes 20000", "new_game", "get_legal_moves"};
    c.on_reply = [this](const std::string& line) { OnReply(line); };
    c.on_yield = [this]() { OnYield(); };
    c.Run();
  }
};

int Seeds() {
  const char* env = std::getenv("SHELL_STRESS_SEEDS");
  return env ? std::atoi(env) : 12;
}

TEST_F(ShellStress, RandomClientKeepsTheShellsPromises) {
  for (int seed = 1; seed <= Seeds(); seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Stress s(static_cast<unsigned>(seed));
    s.Run();
    EXPECT_TRUE(s.c.ok) << s.c.error;
    EXPECT_FALSE(s.c.gave_up);


    EXPECT_EQ(s.failure, "");
    EXPECT_TRUE(s.exit_sent);
    // The run ended within a few idle turns of the exit.
    EXPECT_LE(s.c.handed.size(), s.turns_at_exit + 3);
    if (std::getenv("SHELL_STRESS_VERBOSE"))
      std::printf("seed %d: %d commands, %d searches, %d ponder searches, %d moves, %d refusals, %ld yields\n", seed,
                  s.commands, s.c.Count("searching"), s.c.Count("pondering"), s.c.Count("move "),
                  s.c.Count("error"), s.c.yields);
    if (std::getenv("SHELL_STRESS_VERBOSE"))
      for (const std::string& l : s.c.Lines({"error"})) std::printf("  %s\n", l.c_str());
    if (HasFailure()) break;
  }
}

}  // namespace
