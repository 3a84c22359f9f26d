// engtool's commands over the game library:
//   engtool san FEN MOVE...   the SAN text of each coordinate move, played in turn
//   engtool moves FEN         every legal move in SAN, sorted
//   engtool book FILE [FEN]   the records of a book file (key, hash, flags,
//                             weight), or with a position its book moves
// FEN is "startpos" or a position of at least four fields, as one argument or
// as separate arguments (then the moves follow its fields).
#include "tools/engtool_game.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/book.h"
#include "engine/chesslib.h"

static int GameFail(const std::string& why) {
  std::fprintf(stderr, "engtool: %s\n", why.c_str());
  return 1;
}

static int GameUsage() {
  std::fprintf(stderr,
               "usage: engtool san FEN MOVE...\n"
               "       engtool moves FEN\n"
               "       engtool book FILE [FEN]\n"
               "FEN is a position of at least four fields, or startpos.\n");
  return 2;
}

static bool IsCounter(const char* s) {
  if (!*s) return false;
  for (; *s; s++)
    if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  return true;
}

// Takes the position from argv[first...]; returns the index of the first
// argument after it, or -1 when there is no position.
static int ReadPosition(int argc, char** argv, int first, std::string& err) {
  if (first >= argc) {
    err = "no position given";
    return -1;
  }
  if (!Game && (CL_Init(), !Game)) {
    err = xerror;
    return -1;
  }
  if (!std::strcmp(argv[first], "startpos")) {
    CL_InitGame(CL_STARTPOS, 15, -1);
    return first + 1;
  }
  std::string fen = argv[first];
  int next = first + 1;
  if (fen.find(' ') == std::string::npos) {
    // Fields as separate arguments: side, castling, en passant, then counters.
    for (int k = 0; k < 3 && next < argc; k++) fen += std::string(" ") + argv[next++];
    while (next < argc && IsCounter(argv[next])) fen += std::string(" ") + argv[next++];
  }
  int fields = 0;
  for (size_t i = 0; i < fen.size(); i++)
    if (fen[i] != ' ' && (i == 0 || fen[i - 1] == ' ')) fields++;
  if (fields < 4 || CL_SetPosition(fen.c_str()) != 0) {
    err = "not a position: " + fen;
    return -1;
  }
  return next;
}

// A coordinate move: from, to and an optional promotion letter of either
// case (e7e8q, e7e8Q, e7e8=Q).
static bool ParseCoordinate(const char* text, unsigned& move) {
  std::string t = text;
  if (t.size() < 4 || t[0] < 'a' || t[0] > 'h' || t[1] < '1' || t[1] > '8' || t[2] < 'a' ||
      t[2] > 'h' || t[3] < '1' || t[3] > '8')
    return false;
  std::string rest = t.substr(4);
  if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
  if (rest.size() > 1) return false;
  if (rest.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    if (!std::strchr("NBRQ", c)) return false;
    t = t.substr(0, 4) + c;
  } else {
    t = t.substr(0, 4);
  }
  int index;
  return CL_ParseMove(t.c_str(), &move, &index) == 1;
}

static int SanCommand(int argc, char** argv) {
  std::string err;
  int i = ReadPosition(argc, argv, 2, err);
  if (i < 0) return GameFail(err);
  std::string line;
  for (; i < argc; i++) {
    unsigned move;
    if (!ParseCoordinate(argv[i], move)) return GameFail(std::string("not a legal move: ") + argv[i]);
    if (CL_PerformMove(move) != 0) return GameFail(std::string("not a legal move: ") + argv[i]);
    CL_GenerateMoveList(Game->side);
    if (!line.empty()) line += ' ';
    line += mvstr6;
  }
  std::printf("%s\n", line.c_str());
  return 0;
}

static int MovesCommand(int argc, char** argv) {
  std::string err;
  const int next = ReadPosition(argc, argv, 2, err);
  if (next < 0) return GameFail(err);
  if (next != argc) return GameUsage();
  std::vector<std::string> texts;
  for (int i = 0; i < Game->legal_count; i++) {
    if (CL_PerformMove(Game->legal_moves[i]) != 0) continue;
    texts.emplace_back(mvstr6);
    CL_PerformUnmove();
  }
  std::sort(texts.begin(), texts.end());
  std::string line;
  for (const std::string& t : texts) line += (line.empty() ? "" : " ") + t;
  std::printf("%s\n", line.c_str());
  return 0;
}

static void PrintRecord(const char* move, const tBOOKREC& r) {
  std::printf("%s%s%04x %08x %04x %u\n", move, *move ? " " : "", r.key, r.hash, r.flags, r.weight);
}

static int BookCommand(int argc, char** argv) {
  if (argc < 3) return GameUsage();
  static ParamBlock block;
  if (!PB) PB = &block;
  const char* file = argv[2];
  if (std::strlen(file) >= sizeof PB->book_file) return GameFail(std::string("file name too long: ") + file);
  FILE* f = std::fopen(file, "rb");
  if (!f) return GameFail(std::string("cannot open ") + file);
  std::snprintf(PB->book_file, sizeof PB->book_file, "%s", file);
  switch (InitBook()) {
    case BOOKFILE_TRUNCATED:
      std::fclose(f);
      return GameFail(std::string("not a book (size is not a whole number of records): ") + file);
    case BOOKFILE_UNSORTED:
      std::fclose(f);
      return GameFail(std::string("not a book (records out of order): ") + file);
    case BOOKFILE_NOMEM:
      std::fclose(f);
      return GameFail("not enough memory for the book");
    default:
      break;
  }

  if (argc == 3) {
    // Every record in file order.
    unsigned char bytes[BOOK_RECORD_BYTES];
    long count = 0;
    while (std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes) {
      PrintRecord("", DecodeBookRecord(bytes));
      count++;
    }
    std::fclose(f);
    std::printf("%ld records\n", count);
    return 0;
  }
  std::fclose(f);

  // The positions after the legal moves of a position, highest weight first.
  std::string err;
  const int next = ReadPosition(argc, argv, 3, err);
  if (next < 0) return GameFail(err);
  if (next != argc) return GameUsage();
  std::vector<std::pair<tBOOKREC, std::string>> found;
  for (int i = 0; i < Game->legal_count; i++) {
    if (CL_PerformMove(Game->legal_moves[i]) != 0) continue;
    const std::string san = mvstr6;
    UpdatePosHash();
    if (const tBOOKREC* r = FindPosition()) found.emplace_back(*r, san);
    CL_PerformUnmove();
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first.weight != b.first.weight ? a.first.weight > b.first.weight : a.second < b.second;
  });
  for (const auto& [r, san] : found) PrintRecord(san.c_str(), r);
  std::printf("%zu book moves\n", found.size());
  return 0;
}

int GameCommand(int argc, char** argv) {
  if (argc < 2) return -1;
  if (!std::strcmp(argv[1], "san")) return SanCommand(argc, argv);
  if (!std::strcmp(argv[1], "moves")) return MovesCommand(argc, argv);
  if (!std::strcmp(argv[1], "book")) return BookCommand(argc, argv);
  return -1;
}
