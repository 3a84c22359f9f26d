// PGN files against an independent reader and writer: pgn-extract (Debian
// package "pgn-extract"). Games we write must parse in it without a single
// complaint and give the same moves, marks, comments and tags; games it
// writes (other layouts, line widths, glyphs, variations) must load here
// with the same moves. Skipped when pgn-extract is not installed.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gamelib/gamelib_util.h"
#include "tests/gamelib/pgn_extract.h"
#include "tests/testfiles.h"

namespace {

const std::string kFamous = std::string(VELMOR_TEST_DATA) + "/gamelib_games.pgn";
constexpr int kFamousGames = 6;

// A private folder for the files of one test, removed afterwards (kept when
// VELMOR_KEEP_TEST_FILES is set, to look at them).
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/velmor-interop-XXXXXX";
    if (mkdtemp(pattern)) dir_ = pattern;
  }
  ~TempDir() {
    if (!dir_.empty() && !std::getenv("VELMOR_KEEP_TEST_FILES")) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// What a game holds, as either side sees it: coordinate moves (lower case,
// promotion letter without "="), the glyph after each move ($1 ! $2 ? $3 !!
// $4 ??, 0 for none), the words of the comments after each number of moves,
// and the tags.
struct GameText {
  std::vector<std::string> moves;
  std::vector<int> glyphs;
  std::map<int, std::string> comments;
  std::map<std::string, std::string> tags;
};

std::string JoinWords(const std::string& a, const std::string& b) {
  return a.empty() ? b : b.empty() ? a : a + " " + b;
}

// The words of a text (blanks, tabs and line ends separate them).
std::string Words(const std::string& text) {
  std::string flat = text;
  for (char& c : flat)
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  std::string out;
  for (const std::string& w : SplitWords(flat)) out = JoinWords(out, w);
  return out;
}

std::string Normalize(std::string move) {
  std::string out;
  for (char c : move)
    if (c != '=' && c != '+' && c != '#') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A tag value of a PGN tag line, with "\"" and "\\" taken as the escaped characters.
std::string TagValue(const std::string& line, std::string* name) {
  const size_t q = line.find('"');
  *name = Trim(line.substr(1, q == std::string::npos ? std::string::npos : q - 1));
  std::string value;
  for (size_t i = q + 1; q != std::string::npos && i < line.size() && line[i] != '"'; i++) {
    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) i++;
    value += line[i];
  }
  return value;
}

// Splits pgn-extract's long-algebraic output (no move numbers) into games.
std::vector<GameText> ParseLongAlgebraic(const std::string& text) {
  std::vector<GameText> games;
  GameText game;
  bool in_moves = false;
  std::istringstream in(text);
  std::string line;
  int comment_open = 0, variation = 0;
  std::string comment;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!comment_open && !line.empty() && line[0] == '[') {
      if (in_moves) ADD_FAILURE() << "tags after moves without a result: " << line;
      std::string name;
      const std::string value = TagValue(line, &name);
      game.tags[name] = value;
      continue;
    }
    for (size_t i = 0; i < line.size();) {
      const char c = line[i];
      if (comment_open) {
        const size_t end = line.find('}', i);
        comment += line.substr(i, end == std::string::npos ? std::string::npos : end - i) + " ";
        if (end == std::string::npos) break;
        comment_open = 0;
        const int ply = static_cast<int>(game.moves.size());
        if (!variation) game.comments[ply] = JoinWords(game.comments[ply], Words(comment));
        comment.clear();
        i = end + 1;
        continue;
      }
      if (c == ' ' || c == '\t') {
        i++;
        continue;
      }
      if (c == '{') {
        comment_open = 1;
        i++;
        continue;
      }
      if (c == ';') {
        const int ply = static_cast<int>(game.moves.size());
        if (!variation) game.comments[ply] = JoinWords(game.comments[ply], Words(line.substr(i + 1)));
        break;
      }
      if (c == '(' || c == ')') {
        variation += c == '(' ? 1 : -1;
        i++;
        continue;
      }
      size_t j = i;
      while (j < line.size() && !std::strchr(" \t{}();", line[j])) j++;
      const std::string token = line.substr(i, j - i);
      i = j;
      in_moves = true;
      if (variation) continue;
      if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") {
        game.tags["(termination)"] = token;
        games.push_back(game);
        game = GameText();
        in_moves = false;
      } else if (token[0] == '$') {
        if (game.moves.empty()) ADD_FAILURE() << "glyph before the first move";
        else game.glyphs.back() = std::atoi(token.c_str() + 1);
      } else {
        game.moves.push_back(Normalize(token));
        game.glyphs.push_back(0);
      }
    }
  }
  if (in_moves) ADD_FAILURE() << "the last game has no result";
  return games;
}

// ---- Our side ----

// The coordinate move that CL_PerformMove just made, in the form above.
std::string LastMoveText() { return Normalize(mvstr1); }

// The diagram of the current position as CL_WriteDGM writes it.
std::string Diagram() {
  FILE* f = std::tmpfile();
  if (!f) return "";
  CL_WriteDGM(f);
  std::string text(static_cast<size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  return text;
}

// The game record as GameText, read off the record: moves replayed from the
// start, marks as glyphs, comments as written (braces of a comment become
// parentheses), the seven tags.
GameText RecordText() {
  GameText g;
  const int ply = Game->ply;
  std::vector<uint16_t> moves(Game->moves, Game->moves + ply);
  CL_JumpToPly(0);
  for (int i = 0; i <= ply; i++) {
    if (Game->comments[i]) {
      std::string c = Game->comments[i];
      for (char& ch : c) {
        if (ch == '{') ch = '(';
        if (ch == '}') ch = ')';
      }
      if (c.find("*DIAGRAM*") != std::string::npos) c = Diagram() + " " + c;
      g.comments[i] = Words(c);
    }
    if (i == ply) break;
    EXPECT_EQ(CL_PerformMove(moves[i]), 0);
    CL_GenerateMoveList(Game->side);
    g.moves.push_back(LastMoveText());
    const uint8_t m = Game->annotations[i];
    g.glyphs.push_back((m & 2) ? 2 : (m & 4) ? 4 : (m & 8) ? 1 : (m & 0x10) ? 3 : 0);
  }
  const tPGNHEADER& h = pgn_header;
  g.tags = {{"Event", h.Event}, {"Site", h.Site}, {"Date", h.Date},   {"Round", h.Round},
            {"White", h.White}, {"Black", h.Black}, {"Result", h.Result}};
  return g;
}

// Copies a text into a tag of pgn_header (all tags are arrays; the widths are theirs).
template <size_t N>
void CopyText(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

// Comment texts that PGN treats specially, placed here and there in the games.
const char* const kComments[] = {
    "He said \"take\" and took.",
    "Braces {inside} a comment } and { more",
    "A semicolon; then more text",
    "First line\n; a line that starts with a semicolon",
    "Percent\n% at the start of a line",
    "Back\\slash and C:\\games\\",
    "Text with [brackets] and (parentheses) and $5 and 1-0 inside",
    "A long comment that runs past the width of one line, so that the writer has to "
    "break it at a blank at least once or twice before it is done with all of it.",
    "Tag-like\n[Event \"inside a comment\"]\nline",
    "*DIAGRAM* of the position",
};

// Tag values with the characters that PGN strings escape.
struct Tags {
  const char* event;
  const char* white;
  const char* black;
  const char* site;
};
const Tags kTags[] = {
    {"Random \"quoted\" event", "Bob \"The Hammer\" Smith", "C:\\games\\", "Back\\slash \\\" mix"},
    {"Plain event", "White", "Black", "?"},
    {"\"", "\\", "\"\"\\\\", "end\\"},
};

enum Feature {
  WHITE_OO, WHITE_OOO, BLACK_OO, BLACK_OOO, WHITE_EP, BLACK_EP,
  PROMOTE_Q, PROMOTE_R, PROMOTE_B, PROMOTE_N, UNDER_BLACK, CHECK, MATE, LONG_GAME, FEATURES
};

// Plays a random legal game from the record's current position, preferring
// the moves that PGN writes in special ways (castling, en passant,
// promotions to every piece) and, when asked, a mate in one.
void PlayRandomGame(std::mt19937& rng, bool seek_mate, int (&seen)[FEATURES]) {
  int next_piece = static_cast<int>(rng() % 4);
  while (Game->ply < MAX_GAME_PLY - 1) {
    const std::vector<uint16_t> list(Game->legal_moves, Game->legal_moves + Game->legal_count);
    std::vector<uint16_t> legal, mates, promotions, castles, passes;
    for (uint16_t m : list) {
      if (!CL_TestLegality(m) || CL_PerformMove(m) != 0) continue;
      legal.push_back(m);
      const std::string san = mvstr6, coord = mvstr8;
      CL_GenerateMoveList(Game->side);
      if (seek_mate && CL_IsMate() == CL_MATE) mates.push_back(m);
      CL_PerformUnmove();
      CL_GenerateMoveList(Game->side);
      if (san.find('=') != std::string::npos) promotions.push_back(m);
      if (san.rfind("O-O", 0) == 0) castles.push_back(m);
      if (coord.find("ep") != std::string::npos) passes.push_back(m);
    }
    if (legal.empty()) break;
    auto pick = [&](const std::vector<uint16_t>& v) { return v[rng() % v.size()]; };
    const int roll = static_cast<int>(rng() % 100);
    unsigned move = pick(legal);
    if (!mates.empty()) move = pick(mates);
    else if (!promotions.empty() && roll < 90) move = pick(promotions);
    else if (!castles.empty() && roll < 90) move = pick(castles);
    else if (!passes.empty() && roll < 90) move = pick(passes);
    const bool white = Game->side == 0;
    if (std::find(promotions.begin(), promotions.end(), move) != promotions.end()) {
      // The list holds the queen promotion; name the piece in turn.
      ASSERT_EQ(CL_PerformMove(move), 0);
      std::string text = std::string(mvstr1).substr(0, 4) + "QRBN"[next_piece++ % 4];
      CL_PerformUnmove();
      CL_GenerateMoveList(Game->side);
      move = Coord(text);
      ASSERT_NE(move, 0u) << text;
    }
    ASSERT_EQ(CL_PerformMove(move), 0);
    CL_GenerateMoveList(Game->side);
    const std::string san = mvstr6;
    if (san == "O-O") seen[white ? WHITE_OO : BLACK_OO]++;
    if (san == "O-O-O") seen[white ? WHITE_OOO : BLACK_OOO]++;
    if (std::strstr(mvstr8, "ep")) seen[white ? WHITE_EP : BLACK_EP]++;
    if (const char* eq = std::strchr(mvstr6, '=')) {
      seen[PROMOTE_Q + static_cast<int>(std::strchr("QRBN", eq[1]) - "QRBN")]++;
      if (!white && eq[1] != 'Q') seen[UNDER_BLACK]++;
    }
    if (san.find('+') != std::string::npos) seen[CHECK]++;
  }
  if (CL_IsMate() == CL_MATE) seen[MATE]++;
  if (Game->ply >= MAX_GAME_PLY - 1) seen[LONG_GAME]++;
  CL_ClearBeyond();
}

// Writes the random games to `file` and returns what each holds. Every
// feature of Feature must occur at least once.
std::vector<GameText> WriteRandomGames(const std::string& file) {
  // Set-up starts with Black to move: after a double step (en-passant square
  // in the FEN), with both castlings open, with promotions at once.
  static const char* const kStarts[] = {
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
      "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1",
      "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1",
      "r3k3/1P4p1/8/8/8/8/1p4P1/R3K3 b Qq - 0 1",
  };
  std::mt19937 rng(20240611);
  std::vector<GameText> games;
  int seen[FEATURES] = {};
  const int kGames = 24;
  for (int n = 0; n < kGames; n++) {
    const int start = n % 8;
    if (start < 5) SetUpPosition(kStarts[start]);
    else SetUpPosition("startpos");
    if (::testing::Test::HasFatalFailure()) return games;
    PlayRandomGame(rng, n % 4 != 3, seen);
    if (::testing::Test::HasFatalFailure()) return games;

    const Tags& t = kTags[n % 3];
    CopyText(pgn_header.Event, t.event);
    CopyText(pgn_header.White, t.white);
    CopyText(pgn_header.Black, t.black);
    CopyText(pgn_header.Site, t.site);
    CopyText(pgn_header.Round, std::to_string(n + 1).c_str());
    CopyText(pgn_header.Date, "2024.06.11");
    const int mate = CL_IsMate();
    CopyText(pgn_header.Result, mate == CL_MATE ? (Game->side == 0 ? "0-1" : "1-0")
                                : mate == CL_STALEMATE ? "1/2-1/2" : "*");
    // Comments before the first move, after the last and in between; marks.
    for (int i = 0; i <= Game->ply; i++) {
      const int r = static_cast<int>(rng() % 100);
      if (i == 0 || i == Game->ply || r < 6) {
        const char* c = kComments[rng() % (sizeof kComments / sizeof kComments[0])];
        CL_SetComment(i, c);
      }
      if (i < Game->ply && r >= 90) Game->annotations[i] = static_cast<uint8_t>(1u << (1 + rng() % 4));
    }
    games.push_back(RecordText());
    // Some games in coordinate notation, as a front-end set to it saves them.
    if (n % 6 == 5) notation = NOTATION_COORD;
    CL_SavePGN(file.c_str(), 0);
    notation = NOTATION_SAN;
  }
  static const char* const kNames[FEATURES] = {
      "white O-O", "white O-O-O", "black O-O", "black O-O-O", "white en passant", "black en passant",
      "=Q", "=R", "=B", "=N", "black under-promotion", "check", "mate", "game of 599 plies"};
  for (int f = 0; f < FEATURES; f++) EXPECT_GT(seen[f], 0) << "no " << kNames[f] << " in the random games";
  return games;
}

// The games of a file as our reader loads them, one by one.
std::vector<GameText> LoadAll(const std::string& file, size_t count) {
  std::vector<GameText> games;
  for (size_t n = 1; n <= count; n++) {
    const int rc = CL_LoadPGN(file.c_str(), static_cast<int>(n));
    EXPECT_EQ(rc, 1) << file << " game " << n;
    games.push_back(RecordText());
  }
  EXPECT_EQ(CL_LoadPGN(file.c_str(), static_cast<int>(count + 1)), CL_LOAD_NO_GAME) << file << ": more games than expected";
  return games;
}

// Runs pgn-extract on `input` with the options and returns its output; every
// diagnostic it writes fails the test.
std::string Extract(const std::string& exe, const TempDir& dir, const std::string& input,
                    std::vector<std::string> options, const std::string& name) {
  const std::string out = dir.Path(name), log = dir.Path(name + ".log");
  options.insert(options.begin(), "-s");
  options.push_back("-o" + out);
  options.push_back("-l" + log);
  options.push_back(input);
  EXPECT_EQ(RunProgram(exe, options), 0) << name;
  const std::string diagnostics = ReadFile(log);
  EXPECT_EQ(diagnostics.size(), 0u) << "pgn-extract complains about " << input << ":\n"
                                   << diagnostics.substr(0, 3000) << "\nthe file:\n"
                                   << ReadFile(input).substr(0, 3000);
  return ReadFile(out);
}

const std::vector<std::string> kLongAlgebraic = {"-Wlalg", "--nomovenumbers", "-w1000"};

void CompareMoves(const std::vector<GameText>& got, const std::vector<GameText>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t n = 0; n < got.size(); n++) EXPECT_EQ(got[n].moves, want[n].moves) << what << ", game " << n + 1;
}

class PgnExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = FindPgnExtract();
    if (exe_.empty()) GTEST_SKIP() << "pgn-extract is not installed (Debian package pgn-extract); skipped";
    ResetEngineState();
    CL_Init();
  }
  std::string exe_;
  TempDir dir_;
};

}  // namespace

// Our files through pgn-extract: no complaint, and the same moves, glyphs,
// comments and tags.
TEST_F(PgnExtract, ReadsWhatWeWrite) {
  const std::string ours = dir_.Path("ours.pgn");

  // The famous games, loaded and written again.
  std::vector<GameText> want;
  for (int n = 1; n <= kFamousGames; n++) {
    ASSERT_EQ(CL_LoadPGN(kFamous.c_str(), n), 1) << n;
    want.push_back(RecordText());
    CL_SavePGN(ours.c_str(), 0);
  }
  const std::vector<GameText> random = WriteRandomGames(ours);
  ASSERT_FALSE(HasFatalFailure());
  want.insert(want.end(), random.begin(), random.end());

  std::vector<std::string> strict = kLongAlgebraic;
  strict.push_back("--nobadresults");  // results must agree with the tag and the final position
  const std::vector<GameText> got = ParseLongAlgebraic(Extract(exe_, dir_, ours, strict, "lalg.pgn"));
  ASSERT_EQ(got.size(), want.size());
  for (size_t n = 0; n < got.size(); n++) {
    const GameText &g = got[n], &w = want[n];
    EXPECT_EQ(g.moves, w.moves) << "game " << n + 1;
    EXPECT_EQ(g.glyphs, w.glyphs) << "game " << n + 1;
    for (const char* tag : {"Event", "Site", "Round", "White", "Black", "Result"})
      EXPECT_EQ(g.tags.at(tag), w.tags.at(tag)) << "game " << n + 1 << " tag " << tag;
    for (const auto& [ply, text] : w.comments)
      EXPECT_EQ(g.comments.count(ply) ? g.comments.at(ply) : "<none>", text) << "game " << n + 1 << " ply " << ply;
    EXPECT_EQ(g.comments.size(), w.comments.size()) << "game " << n + 1;
  }
}

// pgn-extract's files through our reader: other layouts and line widths,
// glyphs and variations; the moves are those pgn-extract reads.
TEST_F(PgnExtract, WeReadWhatItWrites) {
  const std::string ours = dir_.Path("ours.pgn");
  const std::vector<GameText> random = WriteRandomGames(ours);
  ASSERT_FALSE(HasFatalFailure());

  // The collection without the ";" note in front of its first tag: this
  // pgn-extract knows no rest-of-line comments.
  const std::string famous = dir_.Path("famous.pgn");
  {
    std::string text = ReadFile(kFamous);
    while (!text.empty() && text[0] == ';') text.erase(0, text.find('\n') + 1);
    std::ofstream(famous, std::ios::binary) << text;
  }
  for (const std::string& source : {famous, ours}) {
    const std::vector<GameText> oracle =
        ParseLongAlgebraic(Extract(exe_, dir_, source, kLongAlgebraic, "oracle.pgn"));
    if (source == ours) CompareMoves(oracle, random, "pgn-extract on our random games");
    const std::vector<std::vector<std::string>> layouts = {
        {},                                // its default: SAN, 75 columns
        {"-w40"},                          // narrow lines
        {"-w250"},                         // long lines
        {"--commentlines"},                // each comment on its own lines
        {"--nomovenumbers", "-w60"},       // no move numbers
        {"-Wlalg", "-w70"},                // long algebraic with move numbers
        {"-N", "-V", "-w90"},              // no glyphs, no variations
    };
    for (size_t k = 0; k < layouts.size(); k++) {
      const std::string name = "layout" + std::to_string(k) + ".pgn";
      Extract(exe_, dir_, source, layouts[k], name);
      const std::string file = dir_.Path(name);
      const std::vector<GameText> loaded = LoadAll(file, oracle.size());
      CompareMoves(loaded, oracle, source + " via pgn-extract " + std::to_string(k));
      for (size_t n = 0; n < loaded.size() && n < oracle.size(); n++)
        for (const char* tag : {"Event", "White", "Black"})
          EXPECT_EQ(loaded[n].tags.at(tag), oracle[n].tags.at(tag)) << name << " game " << n + 1 << " " << tag;
    }
  }
}

// A header's tag list, as a front-end hands it over ("Event "..."; White
// "...";"), read tag by tag with the operation reader gives the values that
// pgn-extract reads from the same tags in a PGN file, whatever tag names the
// values hold and in whichever order the tags come.
TEST_F(PgnExtract, TagListsGiveTheTagsItReads) {
  static const char* const kNames[] = {"Title", "Event", "Site", "Date", "Round", "White", "Black", "Result"};
  static const char* const kSets[][8] = {
      {"Event White", "White Open", "Black Site", "2024.06.11", "Round 2", "Black", "White Result", "*"},
      {"Result 1-0", "Site Date Round", "bm e4 id x", "Date", "3", "Whitey", "Blacksmith", "1-0"},
      {"T", "Event", "Title", "Round 1", "White", "Anna White", "Bo", "1/2-1/2"},
  };
  const std::string file = dir_.Path("tags.pgn");
  {
    std::ofstream out(file, std::ios::binary);
    for (const auto& set : kSets) {
      for (int t = 0; t < 8; t++) out << "[" << kNames[t] << " \"" << set[t] << "\"]\n";
      out << "\n1. e4 e5 " << set[7] << "\n\n";
    }
  }
  const std::vector<GameText> oracle = ParseLongAlgebraic(Extract(exe_, dir_, file, kLongAlgebraic, "tags.out"));
  ASSERT_EQ(oracle.size(), std::size(kSets));
  for (const GameText& game : oracle) {
    for (const bool reversed : {false, true}) {
      std::string list;
      for (int t = 0; t < 8; t++) {
        const char* name = kNames[reversed ? 7 - t : t];
        list += std::string(name) + " \"" + game.tags.at(name) + "\"; ";
      }
      for (const char* name : kNames) {
        char out[CL_EPD_VALUE_SIZE];
        CL_ParseOperation(list.c_str(), name, out);
        EXPECT_EQ(out, game.tags.at(name)) << list << " / " << name;
      }
    }
  }
}
