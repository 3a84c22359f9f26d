// engtool: developer tool over the engine library.
//   engtool perft FEN N    leaf count of the legal-move tree of depth N
//   engtool divide FEN N   the same per root move, then the total
//   engtool eval [-v] FEN  static evaluation for the side to move; -v first
//                          prints each term
//   engtool san FEN MOVE...  SAN text of each coordinate move, played in turn
//   engtool moves FEN      every legal move in SAN, sorted
//   engtool search FEN --depth N | --nodes N | --time S
//                          a search: one line per report of the search, then
//                          "bestmove MOVE score CP depth D nodes N"
//   engtool book FILE [FEN]  a book file as text, or the book moves of a position
// FEN is a position of at least four fields (one argument, or its fields as
// separate arguments) or the word "startpos". The answer is the last line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/ataks.h"
#include "engine/eval.h"
#include "engine/mvgen.h"
#include "tools/engtool_game.h"
#include "tools/toolpos.h"
#include "tools/toolsearch.h"

static int Usage() {
  std::fprintf(stderr,
               "usage: engtool perft FEN N\n"
               "       engtool divide FEN N\n"
               "       engtool eval [-v] FEN\n"
               "       engtool san FEN MOVE...\n"
               "       engtool moves FEN\n"
               "       engtool search FEN --depth N | --nodes N | --time S\n"
               "       engtool book FILE [FEN]\n"
               "FEN is a position of at least four fields, or startpos.\n");
  return 2;
}

static int Fail(const std::string& why) {
  std::fprintf(stderr, "engtool: %s\n", why.c_str());
  return 1;
}

// The FEN fields between the command and its last argument, joined.
static std::string JoinFen(char** argv, int first, int last) {
  std::string fen;
  for (int i = first; i < last; i++) {
    if (i > first) fen += ' ';
    fen += argv[i];
  }
  return fen;
}

static bool ParseDepth(const char* s, int& depth) {
  if (!*s || std::strlen(s) > 3) return false;
  for (const char* p = s; *p; p++)
    if (*p < '0' || *p > '9') return false;
  depth = std::atoi(s);
  return depth >= 1 && depth <= PERFT_MAX_DEPTH;
}

static int CountMoves(bool divide, int argc, char** argv) {
  if (argc < 4) return Usage();
  int depth;
  if (!ParseDepth(argv[argc - 1], depth))
    return Fail("depth must be a number from 1 to " + std::to_string(PERFT_MAX_DEPTH));
  std::string err;
  if (!LoadPosition(JoinFen(argv, 2, argc - 1), err)) return Fail(err);

  // Full legal move counts: every promotion form at every ply.
  gen_all_promotions = true;
  const int side = SideToMove();
  if (!divide) {
    std::printf("%llu\n", static_cast<unsigned long long>(Perft(side, 1, depth)));
    return 0;
  }
  GenerateAll(side, 1);
  const int in_check = SqAtakd(side ^ 1, KingSq[side]);
  uint64_t total = 0;
  char text[6];
  for (tNODE* p = root; p->move != END_OF_LIST; p++) {
    if (!MoveIsLegal(side, in_check, p->move)) continue;
    MakeMove(side, 1, p);
    const uint64_t n = depth > 1 ? Perft(side ^ 1, 2, depth - 1) : 1;
    UnmakeMove(side);
    std::printf("%s: %llu\n", MoveCoordText(p->move, text, COORD_LOWER), static_cast<unsigned long long>(n));
    total += n;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  return 0;
}

// The evaluation's settings: the console engine's piece values and both
// weights at 100.
static void StartEvaluation() {
  static ParamBlock block{};
  PB = &block;
  const int16_t values[5] = {100, 340, 340, 540, 1060};
  for (int i = 0; i < 5; i++) PB->piece_value[i] = values[i];
  PB->passed_pawn_weight = 100;
  PB->king_safety_weight = 100;
  InitializeEval();
}

static const char* DecidedBy(int kind) {
  switch (kind) {
    case EVAL_FULL: return "positional terms";
    case EVAL_LAZY: return "lazy estimate";
    case EVAL_BARE_KINGS: return "bare kings";
    case EVAL_KPK: return "king and pawn against king (bitbase)";
    case EVAL_KRPKR: return "rook and pawn against rook";
    case EVAL_KMPKM: return "minor and pawn against minor";
    case EVAL_LONE_MINORS: return "lone minor pieces";
    case EVAL_KBNK: return "bishop and knight against king";
    case EVAL_PAWNLESS: return "pawnless ending";
    default: return "?";
  }
}

static void PrintTerms(int side) {
  static const char* const names[TERM_COUNT] = {"pawns", "knights", "bishops", "rooks",
                                                "queens", "king", "development"};
  const tEVALTRACE& t = evtrace;
  const int stage = t.stage;
  auto blend = [stage](int op, int en) { return (op * (56 - stage) + en * stage) / 56; };
  std::printf("side to move     %s\n", side == WHITE ? "white" : "black");
  std::printf("decided by       %s\n", DecidedBy(t.decided_by));
  std::printf("stage            %d (0 all pieces, 56 none)\n", stage);
  if (t.decided_by == EVAL_FULL) {
    std::printf("%-16s %8s %8s %8s   %8s %8s %8s\n", "term", "w.open", "w.end", "white", "b.open", "b.end", "black");
    for (int i = 0; i < TERM_COUNT; i++)
      std::printf("%-16s %8d %8d %8d   %8d %8d %8d\n", names[i], t.opening[i][WHITE], t.ending[i][WHITE],
                  blend(t.opening[i][WHITE], t.ending[i][WHITE]), t.opening[i][BLACK], t.ending[i][BLACK],
                  blend(t.opening[i][BLACK], t.ending[i][BLACK]));
    std::printf("%-16s %26d   %26d\n", "passed pawns", t.passed[WHITE], t.passed[BLACK]);
    std::printf("%-16s %26d   %26d\n", "bishop pair", t.bishop_pair[WHITE], t.bishop_pair[BLACK]);
    std::printf("%-16s %26d   %26d\n", "threats", t.threats[WHITE], t.threats[BLACK]);
    std::printf("%-16s %26d   %26d\n", "king danger idx", t.king_index[WHITE], t.king_index[BLACK]);
    std::printf("positional       %d (side to move; blends of the sums, then passers, pair, threats)\n",
                t.positional);
    std::printf("material         %d (side to move, with the tempo)\n", t.material);
    std::printf("draw scaling     %d -> %d\n", t.positional + t.material, t.score);
  } else {
    std::printf("material         %d (side to move)\n", t.material);
  }
}

static int Evaluate(int argc, char** argv) {
  int first = 2;
  const bool verbose = argc > 2 && std::strcmp(argv[2], "-v") == 0;
  if (verbose) first++;
  if (argc <= first) return Usage();
  std::string err;
  if (!LoadPosition(JoinFen(argv, first, argc), err)) return Fail(err);
  StartEvaluation();
  const int side = SideToMove();
  const int score = evaluate(side, 1, 1, -9999, 9999);
  if (verbose) PrintTerms(side);
  std::printf("%d\n", score);
  return 0;
}

// Table size of the tool's searches.
constexpr int32_t TOOL_TTABLE_BYTES = 16 * 1024 * 1024;

// One line per report: iteration, score, time, nodes and the line.
static void PrintReport(const ParamBlock& pb, void*) {
  std::printf("%s %2d %6d %8.2f %12lld ", pb.result_flags == RF_NEWITERATION ? "iter" : "best", pb.depth, pb.score,
              pb.search_time, static_cast<long long>(pb.nodes));
  char text[6];
  for (int i = 1; i < 60 && pb.pv[i]; i++) std::printf(" %s", MoveCoordText(pb.pv[i], text, COORD_LOWER));
  std::printf("\n");
}

static int RunSearch(int argc, char** argv) {
  if (argc < 5) return Usage();
  const std::string opt = argv[argc - 2];
  const char* arg = argv[argc - 1];
  SearchJob job;
  job.fen = JoinFen(argv, 2, argc - 2);
  char* end = nullptr;
  if (opt == "--depth" || opt == "--nodes") {
    const long n = std::strtol(arg, &end, 10);
    const long max = opt == "--depth" ? 60 : 4000000000L;
    if (end == arg || *end || n < 1 || n > max)
      return Fail(opt + " needs a number from 1 to " + std::to_string(max));
    if (opt == "--depth") job.limits.depth = static_cast<int>(n);
    else job.limits.nodes = static_cast<uint32_t>(n);
  } else if (opt == "--time") {
    const double t = std::strtod(arg, &end);
    if (end == arg || *end || !(t > 0) || t > 1e6) return Fail("--time needs a number of seconds above 0");
    job.limits.seconds = t;
  } else {
    return Usage();
  }
  static ParamBlock pb;
  SetToolDefaults(&pb, TOOL_TTABLE_BYTES);
  const std::vector<SearchOutcome> out = RunSearches(&pb, {job}, PrintReport);
  const SearchOutcome& o = out[0];
  if (!o.ok) return Fail(o.error.empty() ? "the search did not run" : o.error);
  char text[6];
  std::printf("bestmove %s score %d depth %d nodes %lld\n", o.move ? MoveCoordText(o.move, text, COORD_LOWER) : "none", o.score,
              o.depth, static_cast<long long>(o.nodes));
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "perft") return CountMoves(false, argc, argv);
  if (cmd == "divide") return CountMoves(true, argc, argv);
  if (cmd == "eval") return Evaluate(argc, argv);
  if (cmd == "search") return RunSearch(argc, argv);
  if (const int rc = GameCommand(argc, argv); rc >= 0) return rc;
  return Usage();
}
