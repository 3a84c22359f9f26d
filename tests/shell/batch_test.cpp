// The shell's batch work: the EPD suite over a committed file (positions
// and mates from stockfish fixtures), the analysis log (formatting table and
// a real analysis read back by pgn-extract), multi-move analysis, PGN
// analysis over committed games and the autoplay run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/shellint.h"
#include "tests/platform/file_size_limit.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellBatch : public ShellTest {};

const std::string kData = VELMOR_TEST_DATA;

Lines ReadLines(const std::string& path) {
  Lines out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}


Lines Split(const std::string& text, char sep = ' ') {
  Lines out;
  std::stringstream in(text);
  for (std::string w; std::getline(in, w, sep);)
    if (!w.empty()) out.push_back(w);
  return out;
}

// The fields of a fixture line, separated by "|" (empty fields kept).
Lines Fields(const std::string& line) {
  Lines f;
  size_t start = 0;
  for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
    f.push_back(line.substr(start, bar - start));
  f.push_back(line.substr(start));
  return f;
}

// The first word of the variation of a report line.
std::string ReportMove(const std::string& report) {
  const size_t p = report.find("; pv ");
  if (p == std::string::npos) return "";
  const Lines words = Split(report.substr(p + 5, report.find(';', p + 5) - p - 5));
  return words.empty() ? "" : words[0];
}

Lines FinalReports(const ScriptClient& c) {
  Lines out;
  for (const std::string& l : c.Lines({"report"}))
    if (l.find(" it -1;") != std::string::npos) out.push_back(l);
  return out;
}

// pgn-extract from /usr/games or the search path; empty when absent.
std::string PgnExtract() {
  for (const char* p : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"})
    if (std::filesystem::exists(p)) return p;
  return "";
}

// ---- EPD suite ----

struct SuiteFixture {
  std::string fen;
  Lines legal;
  Lines mates;
};

std::map<std::string, SuiteFixture> ReadSuiteFixtures() {
  std::map<std::string, SuiteFixture> out;
  for (const std::string& line : ReadLines(kData + "/shell_suite_positions.txt")) {
    const Lines fields = Fields(line);
    if (fields.size() == 4) out[fields[0]] = {fields[1], Split(fields[2]), Split(fields[3])};
  }
  return out;
}

struct ResultLine {
  std::string fen, id, bm, pv;
  int ce = 0, acd = 0;
  long acs = 0, acn = 0;
  double scs = 0;
};

bool ParseResult(const std::string& line, ResultLine* r) {
  static const std::regex re(
      R"re(^(\S+ [wb] \S+ \S+) id "([^"]*)"; bm ([^;]*); ce (-?\d+); acs (\d+); acd (\d+); acn (\d+); scs (\d+\.\d); pv ([^;]*);$)re");
  std::smatch m;
  if (!std::regex_match(line, m, re)) return false;
  r->fen = m[1];
  r->id = m[2];
  r->bm = m[3];
  r->ce = std::stoi(m[4]);
  r->acs = std::stol(m[5]);
  r->acd = std::stoi(m[6]);
  r->acn = std::stol(m[7]);
  r->scs = std::stod(m[8]);
  r->pv = m[9];
  return true;
}

ScriptClient SuiteClient(const std::string& file) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 3", "new_game"};
  c.script = {Idle("analyze_epd " + file)};
  // A console client, whose run the suite ends.
  c.owns_console = true;
  c.exit_at_end = false;
  return c;
}

TEST_F(ShellBatch, EpdSuiteWritesOneResultPerUsablePosition) {
  const auto fixtures = ReadSuiteFixtures();
  ASSERT_EQ(fixtures.size(), 5u);
  const std::string suite = ReadFile(kData + "/shell_suite.epd");
  WriteFile("suite.epd", suite);
  ScriptClient c = SuiteClient("suite.epd");
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_FALSE(c.gave_up) << c.Dump();

  // The unusable lines are said, the comment is not; the run ends after
  // the last position with the job's end and "exit".
  EXPECT_EQ(c.Count("error analyze_epd: line 6 skipped: blank"), 1) << c.Dump();
  EXPECT_EQ(c.Count("error analyze_epd: line 8 skipped: longer than 242"), 1);
  EXPECT_EQ(c.Count("error analyze_epd: line 9 skipped"), 1);
  EXPECT_EQ(c.Count("error analyze_epd"), 3);
  EXPECT_EQ(c.Count("batch_end epd"), 1);
  EXPECT_EQ(c.transcript.back(), "idle");  // the "exit" sent by the suite
  EXPECT_EQ(c.Count("searching"), 4);      // the mated position is not searched

  const Lines results = ReadLines("analysis.epd");
  ASSERT_EQ(results.size(), 6u) << ReadFile("analysis.epd");
  const Lines ids = {"mate1", "two", "nobm", "solved", "mated", "last"};
  std::map<std::string, ResultLine> by_id;
  for (size_t i = 0; i < results.size(); i++) {
    SCOPED_TRACE(results[i]);
    if (ids[i] == "solved") {
      EXPECT_EQ(results[i], Split(suite, '\n')[4]);  // copied through unchanged
      continue;
    }
    ResultLine r;
    ASSERT_TRUE(ParseResult(results[i], &r));
    EXPECT_EQ(r.id, ids[i]);
    EXPECT_EQ(r.fen, fixtures.at(r.id).fen);
    by_id[r.id] = r;
  }
  // Mate in one: the key move is stockfish's only mate, found at once.
  EXPECT_EQ(fixtures.at("mate1").mates, (Lines{"a1a8"}));
  EXPECT_EQ(by_id["mate1"].bm, "Ra8#");
  EXPECT_EQ(by_id["mate1"].ce, 9998);
  EXPECT_EQ(by_id["mate1"].pv.substr(0, 3), "Ra8");
  EXPECT_LT(by_id["mate1"].scs, 1.0);
  // Two key moves, both mates by stockfish: either choice solves it.
  EXPECT_EQ(fixtures.at("two").mates, (Lines{"a1a8", "b1b8"}));
  EXPECT_EQ(by_id["two"].ce, 9998);
  EXPECT_LT(by_id["two"].scs, 1.0);
  // No bm: never solved.
  EXPECT_EQ(by_id["nobm"].bm, "");
  EXPECT_EQ(by_id["nobm"].scs, 9999999.0);
  EXPECT_GT(by_id["nobm"].acd, 0);
  // The side to move is mated (no legal move by stockfish): not searched,
  // not solved, nothing of the previous search in its line.
  EXPECT_TRUE(fixtures.at("mated").legal.empty());
  EXPECT_EQ(by_id["mated"].scs, 9999999.0);
  EXPECT_EQ(by_id["mated"].ce, -9999);
  EXPECT_EQ(by_id["mated"].acd, 0);
  EXPECT_EQ(by_id["mated"].acn, 0);
  EXPECT_EQ(by_id["mated"].pv, "");

  // The "solution" lines of the two solved positions carry their own
  // nodes: the time is that position's, not the one before.
  Lines solutions = c.Lines({"solution"});
  ASSERT_GE(solutions.size(), 2u);
  EXPECT_NE(solutions[0], "solution 9999999.0 0\n");
  EXPECT_NE(solutions[1], "solution 9999999.0 0\n");
  EXPECT_NE(solutions[0], solutions[1]);
}

TEST_F(ShellBatch, EpdSuiteOverItsOwnResultsKeepsEveryLine) {
  WriteFile("suite.epd", ReadFile(kData + "/shell_suite.epd"));
  ScriptClient first = SuiteClient("suite.epd");
  first.Run();
  ASSERT_TRUE(first.ok) << first.error;
  const std::string results = ReadFile("analysis.epd");
  ASSERT_EQ(Split(results, '\n').size(), 6u);

  ScriptClient again = SuiteClient("\"analysis.epd\"");
  again.Run();
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_FALSE(again.gave_up);
  EXPECT_EQ(again.Count("searching"), 0) << again.Dump();
  EXPECT_EQ(ReadFile("analysis.epd"), results);
}

TEST_F(ShellBatch, EpdSuiteLineEnds) {
  // CR LF line ends and a last line without a line end read as LF lines.
  std::string suite = ReadFile(kData + "/shell_suite.epd");
  ScriptClient lf = SuiteClient("suite.epd");
  WriteFile("suite.epd", suite);
  lf.Run();
  const Lines expected = ReadLines("analysis.epd");
  std::string crlf;
  for (char ch : suite) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  crlf.resize(crlf.size() - 2);
  WriteFile("suite.epd", crlf);
  std::filesystem::remove("analysis.epd");
  ScriptClient cr = SuiteClient("suite.epd");
  cr.Run();
  ASSERT_TRUE(cr.ok) << cr.error;
  const Lines got = ReadLines("analysis.epd");
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); i++) {
    // Position, id and bm: the searches themselves may differ in counts.
    EXPECT_EQ(got[i].substr(0, got[i].find("; ce ")), expected[i].substr(0, expected[i].find("; ce ")));
    EXPECT_EQ(got[i].find('\r'), std::string::npos);
  }
  EXPECT_NE(ReadFile("analysis.epd").find("id \"last\"; bm Ra8+; ce "), std::string::npos);
}

// A suite that runs through its file ends the run of a console client (its
// batch job) with "exit"; a client with windows of its own keeps its
// program, and the shell, idle, takes its next command.
TEST_F(ShellBatch, EpdSuiteEndsTheRunOfAConsoleClientOnly) {
  WriteFile("suite.epd", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"back rank\";\n");
  for (const bool console : {true, false}) {
    SCOPED_TRACE(console ? "console client" : "windowed client");
    std::filesystem::remove("analysis.epd");
    ScriptClient c;
    c.owns_console = console;
    c.handshake = {"set_options ponder 0", "set_level fixed_depth 3", "new_game"};
    c.script = {Idle("analyze_epd suite.epd"), After("batch_end", "get_ply")};
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_FALSE(c.gave_up) << c.Dump();
    EXPECT_EQ(ReadLines("analysis.epd").size(), 1u);
    const Lines after = c.LinesFrom("batch_end epd", {"batch_end", "idle", "ply", ">"});
    if (console) {
      EXPECT_EQ(after, (Lines{"batch_end epd", "idle"})) << c.Dump();  // the "exit" the suite sent
    } else {
      EXPECT_EQ(after, (Lines{"batch_end epd", "> get_ply", "ply 0", "> exit", "idle"})) << c.Dump();
    }
  }
}

// A suite that stops at a file it cannot open or write says so and ends
// its job; the program goes on, idle, with the game it had.
TEST_F(ShellBatch, EpdSuiteThatCannotOpenOrWriteItsFilesLeavesTheShellIdle) {
  WriteFile("suite.epd", ReadFile(kData + "/shell_suite.epd"));
  std::filesystem::create_directory("a folder");
  struct Case {
    const char* name;
    std::string command;
    std::string error;     // start of the error line
    bool result_folder;    // "analysis.epd" is a folder, so it cannot be written
    std::string ply;       // the answer to "get_ply" after the job's end
    bool started;          // the job started (and its end is announced); else it was refused
  };
  const std::vector<Case> cases = {
      // A suite that cannot be opened is refused before anything changes.
      {"no such file", "analyze_epd missing.epd",
       "error analyze_epd: cannot open missing.epd: No such file or directory", false, "ply 1", false},
      {"a folder", "analyze_epd \"a folder\"", "error analyze_epd: cannot open a folder: it is a folder", false,
       "ply 1", false},
      // The first position is set before its result line cannot be kept.
      {"the results cannot be written", "analyze_epd suite.epd", "error analyze_epd: ", true, "ply 0", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove_all("analysis.epd");
    if (k.result_folder) std::filesystem::create_directory("analysis.epd");
    ScriptClient c;
    c.handshake = {"set_options ponder 0", "set_level fixed_depth 3", "new_game", "make_move e2e4"};
    c.script = {Idle(k.command), Idle("get_ply")};
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_FALSE(c.gave_up);
    const Lines r = RepliesAfter(c, k.command);
    const auto error = std::find_if(r.begin(), r.end(), [&](const std::string& l) { return l.rfind(k.error, 0) == 0; });
    ASSERT_NE(error, r.end()) << c.Dump();
    if (k.started) {
      EXPECT_EQ(error + 1 < r.end() ? *(error + 1) : "", "batch_end epd") << c.Dump();
    } else {
      EXPECT_EQ(r, Lines{*error}) << c.Dump();
    }
    EXPECT_EQ(c.Count("error"), 1) << c.Dump();
    EXPECT_EQ(c.Count("searching"), 0);
    // The shell took the next command: it did not end the run.
    EXPECT_EQ(RepliesAfter(c, "get_ply"), Lines{k.ply}) << c.Dump();
  }
}

TEST_F(ShellBatch, KeymoveFillsTwoEntries) {
  ScriptClient c;
  c.handshake = {"new_game"};
  c.script = {Idle("keymove e2e4\nkeymove Nf3\nkeymove d4\nkeymove e5")};
  unsigned keys[3] = {1, 1, 1};
  c.on_yield = [&]() {
    if (c.step_ == c.script.size()) std::copy(shell::keymove, shell::keymove + 3, keys);
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(keys[0], MoveWord("e2e4"));
  EXPECT_EQ(keys[1], MoveWord("g1f3"));
  EXPECT_EQ(keys[2], 0u);
}

// ---- Analysis log ----

// One call of the log with a made-up search result, at a ply of the game
// 1. e4 e5 2. Nf3 Nc6, and the text it appends.
struct LogCase {
  int ply;
  int analyze_game;
  bool further;
  int score;
  int depth;
  int learn_hits;
  const char* pv;
  const char* text;
};

TEST_F(ShellBatch, AnalysisLogLines) {
  const std::vector<LogCase> cases = {
      // White's move analysed before it was played.
      {0, 1, false, 30, 5, 0, "e4 e5 Nf3", "  1. e4           {+00.30 05   e4 e5 Nf3}\n"},
      // Black's: the score from White's side; the previous search (+30 for
      // White) and this one (+10 for Black) differ by 40 >= 25 + 1.
      {1, 1, false, 10, 4, 0, "e5 Nf3", "  {Velmor prefers e4.}\n  1.       e5     {-00.10 04   e5 Nf3}\n"},
      // A further best move: indented, neither compared nor remembered.
      {1, 1, true, -300, 4, 0, "Nc6 Nf3", "                  {+03.00 04   Nc6 Nf3}\n"},
      // -(-60 + 10) = 50 >= 40 + 6: a nice move; learn mark.
      {2, 1, false, -60, 6, 3, "Nf3 Nc6", "  {Nice Move!}\n  2. Nf3          {-00.60 06L  Nf3 Nc6}\n"},
      // Just below both thresholds: -(33 - 60) = 27 < 25 + 3 is false...
      // 33 - 60 = -27: neither 25 + 3 nor 40 + 3 is reached.
      {3, 1, false, 33, 3, 0, "Nc6", "  2.       Nc6    {-00.33 03   Nc6}\n"},
      // A book move: no score; and no move to name next time.
      {3, 1, false, 900, 0, 0, "Nc6", "  2.       Nc6    {Book}\n"},
      // Without game analysis the line is of the move just played (ply 4:
      // 2... Nc6); no remark follows a book move.
      {4, 0, false, -200, 2, 0, "Bb5", "  2.       Nc6    {+02.00 02   Bb5}\n"},
      // Scores beyond 4.99 make no remark; exactly at the threshold does:
      {4, 0, false, 700, 2, 0, "Bb5", "  2.       Nc6    {-07.00 02   Bb5}\n"},
      {0, 1, false, 100, 2, 0, "e4", "  1. e4           {+01.00 02   e4}\n"},
      // 100 + (-74) = 26 >= 25 + 7 is false; -(26) no.  Then 100 + (-68)
      // would be 32 >= 25 + 6 = 31: a remark.
      {1, 1, false, -68, 2, 0, "e5", "  {Velmor prefers e4.}\n  1.       e5     {+00.68 02   e5}\n"},
      // No move at the ply: nothing written.
      {4, 1, false, 0, 2, 0, "", ""},
  };
  ScriptClient c;
  c.handshake = {"new_game", "make_move e2e4", "make_move e7e5", "make_move g1f3", "make_move b8c6"};
  c.script = {Idle("get_ply")};
  std::vector<std::string> written;
  bool done = false;
  c.on_yield = [&]() {
    if (done || c.step_ != c.script.size()) return;
    done = true;
    std::snprintf(shell::analysis_file, sizeof shell::analysis_file, "%s", "log.pgn");
    const int saved_ply = Game->ply;
    for (const LogCase& k : cases) {
      CL_JumpToPly(k.ply);
      shell::analyze_game = k.analyze_game;
      shell::SearchResult r{};
      r.score = k.score;
      r.depth = k.depth;
      r.learn_hits = k.learn_hits;
      r.further = k.further;
      std::snprintf(r.pv_text, sizeof r.pv_text, "%s", k.pv);
      const size_t before = ReadFile("log.pgn").size();
      shell::ShellLogAnalysis(1, &r);
      written.push_back(ReadFile("log.pgn").substr(before));
    }
    shell::analyze_game = 0;
    CL_JumpToPly(saved_ply);
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(written.size(), cases.size());
  for (size_t i = 0; i < cases.size(); i++) EXPECT_EQ(written[i], cases[i].text) << "case " << i;
}

// The moves of the games pgn-extract finds in a file, in coordinates, and
// its complaints.
struct Extracted {
  std::vector<Lines> games;
  std::string complaints;
  std::string text;
};

Extracted RunPgnExtract(const std::string& file) {
  Extracted e;
  const std::string cmd = PgnExtract() + " -s -Wlalg --output extracted.pgn " + file + " 2> extract.err";
  if (std::system(cmd.c_str()) != 0) e.complaints = "pgn-extract failed";
  e.text = ReadFile("extracted.pgn");
  for (const std::string& line : Split(ReadFile("extract.err"), '\n'))
    if (line.rfind("Processing", 0) != 0 && line.find("games matched") == std::string::npos) e.complaints += line + "\n";
  // Move text: the lines that are no tags, without comments and numbers.
  std::string moves;
  bool in_comment = false;
  for (const std::string& line : Split(e.text, '\n')) {
    if (line[0] == '[') {
      if (line.rfind("[Event ", 0) == 0) e.games.emplace_back();
      continue;
    }
    for (char ch : line) {
      if (ch == '{') in_comment = true;
      if (!in_comment) moves += ch;
      if (ch == '}') in_comment = false;
    }
    moves += ' ';
    for (const std::string& w : Split(moves))
      if (!e.games.empty() && std::isalpha(static_cast<unsigned char>(w[0]))) e.games.back().push_back(w);
    moves.clear();
  }
  return e;
}

TEST_F(ShellBatch, PgnAnalysisOfThreeGames) {
  if (PgnExtract().empty()) GTEST_SKIP() << "pgn-extract is not installed";
  WriteFile("games.pgn", ReadFile(kData + "/shell_games.pgn"));
  const Extracted original = RunPgnExtract("games.pgn");
  ASSERT_EQ(original.games.size(), 3u) << original.complaints;

  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 2", "new_game"};
  c.script = {Idle("log_analysis 1\nanalyze_pgn games.pgn"), Idle("get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_FALSE(c.gave_up);
  // Every position of every game is analysed, the final mate of game 1
  // without a search; the failed load of game 4 ends the job.
  EXPECT_EQ(c.Count("searching"), (7 + 1 - 1) + (4 + 1) + (3 + 1)) << c.Dump();
  EXPECT_EQ(c.Count("checkmate"), 1);
  EXPECT_EQ(c.Count("batch_end pgn"), 1);
  EXPECT_EQ(c.Count("batch_end"), 1);
  // The game record keeps the last game analysed, at its end.
  EXPECT_EQ(RepliesAfter(c, "get_ply"), (Lines{"ply 3"})) << c.Dump();

  // The log holds each game's header and one line per move; pgn-extract
  // reads it as the same games with the lines as comments.
  const std::string log = ReadFile("analysis.pgn");
  for (const char* event : {"Shell test 1", "Shell test 2", "Shell test 3"})
    EXPECT_NE(log.find(std::string("[Event \"") + event + "\"]"), std::string::npos) << log;
  const Extracted got = RunPgnExtract("analysis.pgn");
  EXPECT_EQ(got.complaints, "") << log;
  ASSERT_EQ(got.games.size(), 3u) << got.text;
  for (size_t g = 0; g < 3; g++) EXPECT_EQ(got.games[g], original.games[g]) << "game " << g + 1;
  // One comment with a score per move; the remarks come beside them.
  const std::regex scored(R"(\{\s+[+-]\d\d\.\d\d\s+\d\d\s)");
  EXPECT_EQ(std::distance(std::sregex_iterator(got.text.begin(), got.text.end(), scored), std::sregex_iterator()),
            7 + 4 + 3)
      << got.text;
}

TEST_F(ShellBatch, GameAnalysisOfAGameThatEndsInMate) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 2", "new_game",
                 "make_move e4\nmake_move e5\nmake_move Bc4\nmake_move Nc6\nmake_move Qh5\nmake_move Nf6\nmake_move Qxf7"};
  c.script = {Idle("analyze_game \"my log.pgn\""), Idle("get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_FALSE(c.gave_up);
  // Seven positions searched, the mate at the end reached without a search.
  EXPECT_EQ(c.Count("searching"), 7) << c.Dump();
  EXPECT_EQ(c.Count("batch_end game"), 1);
  EXPECT_EQ(RepliesAfter(c, "get_ply"), (Lines{"ply 7"}));
  const Lines log = ReadLines("my log.pgn");
  // A header and one line per move.
  EXPECT_EQ(std::count(log.begin(), log.end(), "[Event \"?\"]"), 1);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find(". ") == 3; }), 7);
  if (PgnExtract().empty()) return;
  // The game was played here, so its Result tag is "*": pgn-extract says
  // that it does not fit the mate, and reads the game.
  const Extracted got = RunPgnExtract("\"my log.pgn\"");
  ASSERT_EQ(got.games.size(), 1u);
  EXPECT_EQ(got.games[0], (Lines{"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7#"}));
}

TEST_F(ShellBatch, PgnAnalysisOfStartPositionsOnly) {
  WriteFile("games.pgn", ReadFile(kData + "/shell_games.pgn"));
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 2", "new_game"};
  c.script = {Idle("analyze_pgn games.pgn 0 start.pgn"), Idle("get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("searching"), 1) << c.Dump();
  EXPECT_EQ(c.Count("batch_end pgn"), 1);
  EXPECT_EQ(RepliesAfter(c, "get_ply"), (Lines{"ply 0"}));
  EXPECT_NE(ReadFile("start.pgn").find("[Event \"Shell test 1\"]"), std::string::npos);
}

// A file without a first game refuses the job, said why, with nothing
// changed: no search is stopped, no job ends, and the game record keeps its
// game.
TEST_F(ShellBatch, PgnAnalysisOfAFileWithoutGames) {
  WriteFile("notes.txt", "a file of notes\nand no game\n");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"analyze_pgn missing.pgn", "error analyze_pgn: cannot open missing.pgn: No such file or directory"},
      {"analyze_pgn notes.txt", "error analyze_pgn: no game 1 in notes.txt"},
  };
  for (const auto& [command, error] : cases) {
    SCOPED_TRACE(command);
    ScriptClient c;
    c.handshake = {"set_options ponder 0", "new_game", "make_move e2e4", "set_comment mine"};
    c.script = {Idle(command), Idle("get_ply\nget_comment")};
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(RepliesAfter(c, command), (Lines{error})) << c.Dump();
    EXPECT_EQ(c.Count("searching"), 0);
    EXPECT_EQ(RepliesAfter(c, "get_ply\nget_comment"), (Lines{"ply 1", "comment mine"}));
  }
}

// ---- Multi-move analysis ----

// Fixture positions of the shell tests with stockfish's legal moves.
std::vector<std::pair<std::string, Lines>> LegalFixtures() {
  std::vector<std::pair<std::string, Lines>> out;
  for (const std::string& line : ReadLines(kData + "/shell_positions.txt")) {
    const Lines f = Fields(line);
    if (f.size() == 4) out.push_back({f[2], Split(f[3])});
  }
  return out;
}

ScriptClient MultiMoveClient(const std::string& fen, int moves) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_options notation 0", "set_level fixed_depth 2",
                 "set_options analysis_mode 2", "set_options analysis_moves " + std::to_string(moves),
                 "set_position " + fen};
  c.script = {Idle("begin_search"), Idle("get_ply")};
  return c;
}

TEST_F(ShellBatch, MultiMoveAnalysisFindsDistinctMoves) {
  const auto fixtures = LegalFixtures();
  const std::string start = fixtures[0].first;
  const Lines& legal = fixtures[0].second;
  ScriptClient c = MultiMoveClient(start, 3);
  c.script = {Idle("begin_search"), Idle("begin_search"), Idle("get_ply")};
  int after_ignore = -1, after_count = -1;
  c.on_yield = [&]() {
    if (c.step_ == 2 && EngineIdle()) after_ignore = PB->ignore_moves[0], after_count = shell::acnt;
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  const Lines first = c.LinesFrom("> begin_search", {"searching", "idle", "batch_end"});
  const Lines reports = FinalReports(c);
  ASSERT_EQ(reports.size(), 6u) << c.Dump();
  std::set<std::string> found;
  for (int i = 0; i < 3; i++) {
    const std::string m = ReportMove(reports[i]);
    EXPECT_NE(std::find(legal.begin(), legal.end(), m), legal.end()) << m;
    found.insert(m);
  }
  EXPECT_EQ(found.size(), 3u);
  // Three searches, three "idle" lines and the job's end.
  Lines run(first.begin(), first.begin() + 7);
  EXPECT_EQ(Keywords(run), (Lines{"searching", "idle", "searching", "idle", "searching", "idle", "batch_end"}));
  // The list is empty afterwards; the second run finds the same first move.
  EXPECT_EQ(after_ignore, 0);
  EXPECT_EQ(after_count, 0);
  EXPECT_EQ(ReportMove(reports[3]), ReportMove(reports[0]));
  EXPECT_EQ(c.Count("batch_end moves"), 2);
}

TEST_F(ShellBatch, MultiMoveAnalysisBeyondTheList) {
  const auto fixtures = LegalFixtures();
  const auto many = std::find_if(fixtures.begin(), fixtures.end(), [](const auto& f) { return f.second.size() > 31; });
  const auto few = std::find_if(fixtures.begin(), fixtures.end(),
                                [](const auto& f) { return f.second.size() >= 2 && f.second.size() < 10; });
  ASSERT_NE(many, fixtures.end());
  ASSERT_NE(few, fixtures.end());
  struct Case {
    std::string fen;
    size_t legal;
    size_t searches;  // at most 20 moves are left out
  };
  for (const Case& k : {Case{many->first, many->second.size(), 21}, Case{few->first, few->second.size(), few->second.size() + 1}}) {
    SCOPED_TRACE(k.fen);
    // 40 is more than the ignore list holds and refused; 21 is the most.
    ScriptClient c = MultiMoveClient(k.fen, 40);
    c.handshake.insert(c.handshake.end() - 1, "set_options analysis_moves 21");
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_FALSE(c.gave_up);
    EXPECT_EQ(c.Count("error set_options analysis_moves: the value must be 0 to 21, not 40"), 1) << c.Dump();
    const Lines reports = FinalReports(c);
    EXPECT_EQ(reports.size(), k.searches) << c.Dump();
    std::set<std::string> found;
    for (const std::string& r : reports)
      if (!ReportMove(r).empty()) found.insert(ReportMove(r));
    EXPECT_EQ(found.size(), std::min<size_t>(k.legal, 21)) << c.Dump();
    EXPECT_EQ(c.Count("batch_end moves"), 1);
  }
}

TEST_F(ShellBatch, EndSearchEndsAMultiMoveRun) {
  ScriptClient c = MultiMoveClient(LegalFixtures()[0].first, 3);
  c.handshake[2] = "set_level fixed_nodes 400000";
  int searching = 0;
  c.on_reply = [&](const std::string& line) {
    if (line == "searching" && ++searching == 2) ScriptClient::Send("end_search");
  };
  int after_ignore = -1;
  c.on_yield = [&]() {
    if (c.step_ == 2) after_ignore = PB->ignore_moves[0];
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("searching"), 2) << c.Dump();
  EXPECT_EQ(FinalReports(c).size(), 2u);
  // The command that ended the run says so, once.
  EXPECT_EQ(c.Count("batch_end"), 1);
  EXPECT_EQ(c.Count("batch_end moves"), 1);
  EXPECT_EQ(after_ignore, 0);
}

// ---- Autoplay ----

ScriptClient AutoplayClient() {
  ScriptClient c;
  c.handshake = {"set_options analysis_nodes 50000", "new_game"};
  c.script = {Idle("autoplay tester")};
  c.exit_at_end = false;  // the run ends itself
  return c;
}

TEST_F(ShellBatch, AutoplayPlaysOneMoveAndLogsIt) {
  for (int run = 1; run <= 2; run++) {
    SCOPED_TRACE(run);
    ScriptClient c = AutoplayClient();
    int mode = 0;
    c.on_reply = [&](const std::string& line) {
      if (line == "searching") mode = TimeControl->mode;
    };
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_FALSE(c.gave_up) << c.Dump();
    EXPECT_EQ(mode, TC_FIXED_NODES);
    const Lines reports = FinalReports(c);
    ASSERT_EQ(reports.size(), 1u);
    const long nodes = std::stol(reports[0].substr(reports[0].find("acn ") + 4));
    EXPECT_GT(nodes, 0);
    EXPECT_LE(nodes, 50000 + 5000);
    EXPECT_EQ(c.Count("batch_end autoplay"), 1);
    // The game goes on: the quick-save holds it with the new move, the log
    // one line more.
    Lines moves;
    for (const std::string& l : ReadLines("chess.000"))
      if (!l.empty() && l[0] != '$' && l[0] != '[')
        for (const std::string& w : Split(l)) moves.push_back(w);
    EXPECT_EQ(moves.size(), static_cast<size_t>(run));
    const Lines log = ReadLines("velmor.log");
    ASSERT_EQ(log.size(), static_cast<size_t>(run));
    const std::regex line(run == 1 ? R"(^  1\. [a-h][1-8][a-h][1-8]         \{ [+-]\d\d\.\d\d \d\d  [a-h][1-8].*\}$)"
                                   : R"(^           [a-h][1-8][a-h][1-8]   \{ [+-]\d\d\.\d\d \d\d  [a-h][1-8].*\}$)");
    EXPECT_TRUE(std::regex_match(log.back(), line)) << log.back();
    EXPECT_FALSE(std::filesystem::exists("chess.tst"));
  }
}

TEST_F(ShellBatch, AutoplayGameEnds) {
  struct Case {
    const char* moves;  // of the quick-save game
    const char* result;
    int searches;
  };
  const std::vector<Case> cases = {
      // Black mates at once: the move ends the game.
      {"f2f3 e7e5 g2g4 ", "tester WIN ( 9998)\n", 1},
      // The loaded game is over: White is mated, nothing is searched.
      {"f2f3 e7e5 g2g4 d8h4 ", "tester RESIGN (-9999)\n", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.moves);
    std::filesystem::remove("chess.tst");
    WriteFile("chess.000", std::string("$ Velmor quick-save format\n") + k.moves + "\n\n");
    ScriptClient c = AutoplayClient();
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_FALSE(c.gave_up) << c.Dump();
    EXPECT_EQ(c.Count("searching"), k.searches);
    EXPECT_EQ(ReadFile("chess.tst"), k.result);
    EXPECT_FALSE(std::filesystem::exists("chess.000"));
    EXPECT_EQ(c.Count("batch_end autoplay"), 1);
  }
}

TEST_F(ShellBatch, AutoplayKeepsAQuickSaveThatDoesNotLoadWhole) {
  const std::string saved = "$ Velmor quick-save format\ne2e4 e2e4 \n\n";
  WriteFile("chess.000", saved);
  ScriptClient c = AutoplayClient();
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("error autoplay: chess.000 does not load whole"), 1) << c.Dump();
  EXPECT_EQ(c.Count("searching"), 0);
  EXPECT_EQ(ReadFile("chess.000"), saved);
  EXPECT_FALSE(std::filesystem::exists("velmor.log"));
}

// A log that cannot be opened or written loses its lines, but the job runs
// to its end, and the client is told once. A line that could not be
// written whole is taken out again: the log keeps what it held.
TEST_F(ShellBatch, JobLogsThatCannotBeWrittenAreSaidOnce) {
  std::filesystem::create_directory("a folder");
  const std::string full(4000, '#');
  WriteFile("full.pgn", full);
  struct Case {
    const char* name;
    const char* log;    // the analysis log, or nullptr for an autoplay run
    std::string error;  // the one error line
    rlim_t size_limit;  // on the files written meanwhile; 0 none
  };
  const std::vector<Case> cases = {
      {"analysis log is a folder", "\"a folder\"",
       "error log_analysis: cannot open a folder: it is a folder (the line is lost; the job goes on)", 0},
      {"analysis log is a device", "/dev/full",
       "error log_analysis: cannot open /dev/full: not a regular file (the line is lost; the job goes on)", 0},
      {"analysis log at the file-size limit", "full.pgn",
       "error log_analysis: cannot write full.pgn: File too large (the line is lost; the job goes on)", 4000},
      {"autoplay log is a folder", nullptr,
       "error autoplay: cannot open velmor.log: it is a folder (the line is lost; the job goes on)", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.log && std::string(k.log) == "/dev/full" && !std::filesystem::exists("/dev/full")) continue;
    ScriptClient c;
    if (k.log) {
      c.handshake = {"set_options ponder 0", "set_level fixed_depth 2", "new_game", "make_move e2e4\nmake_move e7e5"};
      c.script = {Idle(std::string("analyze_game ") + k.log), Idle("get_ply")};
    } else {
      std::filesystem::create_directory("velmor.log");
      c = AutoplayClient();
    }
    {
      std::unique_ptr<FileSizeLimit> limit;
      if (k.size_limit) limit = std::make_unique<FileSizeLimit>(k.size_limit);
      c.Run();
    }
    if (k.size_limit) {
      EXPECT_EQ(ReadFile(k.log), full);
    }
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_FALSE(c.gave_up) << c.Dump();
    EXPECT_EQ(c.Count("error"), 1) << c.Dump();
    EXPECT_EQ(c.Count(k.error), 1) << c.Dump();
    // Every position of the job was searched, and the job ended by itself.
    EXPECT_EQ(c.Count("searching"), k.log ? 3 : 1) << c.Dump();
    EXPECT_EQ(c.Count(k.log ? "batch_end game" : "batch_end autoplay"), 1) << c.Dump();
  }
}

}  // namespace
