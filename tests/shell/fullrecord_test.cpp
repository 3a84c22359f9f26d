// A full game record (599 moves): every position of it can be reached, and
// the engine's move that fills it stays, also through the client's way of
// dropping the ponder search that follows it ("set_ply" to the ply it is at).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/velmor.h"
#include "shell/shellint.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellFullRecord : public ShellTest {};

const char* const KNIGHTS[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};

// A game of n half-moves of the knights going out and back.
std::string KnightGame(int n) {
  std::string text = "[Event \"Long\"]\n\n";
  for (int i = 0; i < n; i++) {
    if (i % 2 == 0) text += std::to_string(i / 2 + 1) + ". ";
    text += KNIGHTS[i % 4];
    text += i % 12 == 11 ? "\n" : " ";
  }
  return text + "*\n";
}

// The moves of a quick-save file, in order: the words after its tag lines.
Lines QuickSaveMoves(const std::string& text) {
  Lines moves;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '[') continue;
    std::istringstream words(line);
    for (std::string w; words >> w;) moves.push_back(w);
  }
  return moves;
}

TEST_F(ShellFullRecord, EveryPlyOfAFullRecordCanBeReached) {
  WriteFile("full.pgn", KnightGame(599));
  const Lines load = {"load_game full.pgn"};
  struct Case {
    std::string command;
    std::string ply;
  };
  const std::vector<Case> cases = {
      {"set_ply 598", "ply 598"},
      {"set_ply 599", "ply 599"},
      {"set_ply 0\nset_ply 599", "ply 599"},
      {"set_ply 600", "ply 599"},
      {"set_ply 99999", "ply 599"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    Lines plies;
    for (const std::string& l : RepliesTo(load, k.command + "\nget_ply"))
      if (l.rfind("ply ", 0) == 0) plies.push_back(l);
    ASSERT_FALSE(plies.empty());
    EXPECT_EQ(plies.back(), k.ply);
  }
  // The last move stays: the game saved and the quick-save hold all 599.
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "new_game", "load_game full.pgn"};
  c.script = {Idle("set_ply 599\nget_prev_move\nsave_game saved.pgn")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("prev_move f3g1"), 1) << c.Dump();
  const Lines saved = QuickSaveMoves(ReadFile("chess.000"));
  EXPECT_EQ(saved.size(), 599u);
  EXPECT_EQ(saved.empty() ? "" : saved.back(), "f3g1");
  EXPECT_NE(ReadFile("saved.pgn").find("300. Ng1"), std::string::npos);
}

// A legal move at a full record is refused before anything changes: the
// jobs under way go on, and neither their end nor the "idle" of a stopped
// search is announced.
TEST_F(ShellFullRecord, AMoveAtAFullRecordIsRefusedWithNothingChanged) {
  WriteFile("full.pgn", KnightGame(599));
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "new_game", "load_game full.pgn", "set_ply 599"};
  Lines replies;
  bool sent = false, taken = true, running = false;
  c.on_yield = [&]() {
    if (sent || !EngineIdle()) return;
    sent = true;
    shell::self_play = shell::analyze_game = 1;
    const size_t from = c.transcript.size();
    taken = ShellProcessCommand("make_move f6g8");
    for (size_t i = from; i < c.transcript.size(); i++)
      if (c.transcript[i].rfind("> ", 0) != 0) replies.push_back(c.transcript[i]);
    running = shell::self_play && shell::analyze_game;
    shell::self_play = shell::analyze_game = 0;
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_FALSE(taken);
  EXPECT_TRUE(running);
  EXPECT_EQ(replies, (Lines{"error The game record is full (599 moves): no further move can be played"}));
}

// The engine plays move 599 of a record of 598 and ponders; the client drops
// the ponder search with "set_ply 599" and asks for the last move: the
// position stays the one after the engine's move, and so does the game.
TEST_F(ShellFullRecord, TheEnginesMoveThatFillsTheRecordStays) {
  WriteFile("long.pgn", KnightGame(598));
  ScriptClient c;
  c.handshake = {"set_level fixed_depth 2", "new_game", "load_game long.pgn"};
  const std::string drop = "set_ply 599\nget_prev_move\nget_position";
  c.script = {Idle("begin_search"), After("pondering", drop)};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(c.Lines({"move"}).size(), 1u) << c.Dump();
  // The position announced after the engine's move.
  const Lines moved = c.LinesFrom("move ", {"position", "ply"});
  ASSERT_GE(moved.size(), 2u) << c.Dump();
  EXPECT_EQ(moved[1], "ply 599");
  const Lines after = RepliesAfter(c, drop);
  Lines positions, plies, prev;
  for (const std::string& l : after) {
    if (l.rfind("position ", 0) == 0) positions.push_back(l);
    if (l.rfind("ply ", 0) == 0) plies.push_back(l);
    if (l.rfind("prev_move ", 0) == 0) prev.push_back(l);
  }
  EXPECT_EQ(plies, (Lines{"ply 599", "ply 599"})) << c.Dump();
  EXPECT_EQ(positions, (Lines{moved[0], moved[0]})) << c.Dump();
  // The game keeps the engine's move, in the quick-save too.
  ASSERT_EQ(prev.size(), 1u) << c.Dump();
  const Lines saved = QuickSaveMoves(ReadFile("chess.000"));
  EXPECT_EQ(saved.size(), 599u);
  EXPECT_EQ(saved.empty() ? "" : saved.back(), prev[0].substr(10));
}

// While the engine ponders, the report and the "pv" line write the
// variation on the board it searches, the one after the expected reply: the
// same at ply 3 as in a full record (599 moves), which has no room for the
// reply. Black's Bd7 answers 2. Bb5+; White's Bxd7+ then takes the bishop.
TEST_F(ShellFullRecord, ThePonderedVariationIsWrittenOnTheBoardItSearches) {
  struct Case {
    int shuffles;  // half-moves of the knights going out and back first
    const char* ply;
  };
  const Case cases[] = {{0, "ply 3"}, {596, "ply 599"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ply);
    std::string game = KnightGame(k.shuffles);
    game.resize(game.size() - 2);  // its "*" and line end
    const int n = k.shuffles / 2 + 1;
    game += " " + std::to_string(n) + ". e4 d5 " + std::to_string(n + 1) + ". Bb5+ *\n";
    WriteFile("g.pgn", game);
    ScriptClient c;
    c.handshake = {"set_options ponder 0", "new_game", "load_game g.pgn", "set_options notation 1"};
    bool sent = false;
    c.on_yield = [&]() {
      if (sent || !EngineIdle()) return;
      sent = true;
      // The state of a ponder search on Bd7 whose variation is Bxd7+ Kxd7.
      const int status = shell::searchstatus, stop = PB->stop;
      shell::searchstatus = SEARCH_PONDERING;
      PB->stop = STOP_NONE;
      PB->ponder_move = static_cast<uint16_t>(MoveWord("c8d7"));
      PB->pv[1] = static_cast<uint16_t>(MoveWord("b5d7"));
      PB->pv[2] = static_cast<uint16_t>(MoveWord("e8d7"));
      PB->pv[3] = 0;
      ShellProcessCommand("get_report");
      ShellProcessCommand("get_pv");
      ShellProcessCommand("set_options notation 0");
      ShellProcessCommand("get_report");
      shell::searchstatus = status;
      PB->stop = static_cast<int16_t>(stop);
    };
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_EQ(c.Lines({"ply"}).back(), k.ply);
    const Lines answers = c.Lines({"report", "pv"});
    ASSERT_EQ(answers.size(), 3u) << c.Dump();
    EXPECT_NE(answers[0].find("; pv Bxd7+ Kxd7;"), std::string::npos) << answers[0];
    EXPECT_EQ(answers[1], "pv c8d7 b5d7+ e8d7");
    EXPECT_NE(answers[2].find("; pv b5d7+ e8d7;"), std::string::npos) << answers[2];
  }
}

}  // namespace
