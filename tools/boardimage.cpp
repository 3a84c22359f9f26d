// boardimage: draws the GUI's board window for a position, as the program
// shows it, into a PPM file; prints the board's geometry. It serves as the
// reference of the board area in screenshots of the GUI.
//
//   boardimage [--size small|medium|large] [--rotated] [--last MOVE]
//              [--marks SQ,SQ...] [--folder DIR] FEN|startpos OUT.ppm
//
// The last line of output reads
//   board W H square SW SH bdx X bdy Y bdextra E
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/core/board.h"
#include "gui/core/guistate.h"
#include "platform/progdir.h"

static const char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

static int Usage() {
  std::fprintf(stderr,
               "usage: boardimage [--size small|medium|large] [--rotated] [--last MOVE]\n"
               "                  [--marks SQ,SQ...] [--folder DIR] FEN|startpos OUT.ppm\n");
  return 2;
}

// Square of a coordinate such as "e2", or -1.
static int Square(const char* s) {
  if (s[0] < 'a' || s[0] > 'h' || s[1] < '1' || s[1] > '8') return -1;
  return (s[0] - 'a') + 8 * (s[1] - '1');
}

// The board field and side of a FEN into ui_board and side_to_move.
static bool SetPosition(const std::string& fen) {
  std::memset(ui_board, ' ', sizeof ui_board);
  int rank = 7, file = 0;
  size_t i = 0;
  for (; i < fen.size() && fen[i] != ' '; i++) {
    const char c = fen[i];
    if (c == '/') {
      if (file != 8 || rank == 0) return false;
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else if (std::strchr("PNBRQKpnbrqk", c) && file < 8) {
      ui_board[rank * 8 + file++] = c;
    } else {
      return false;
    }
    if (file > 8) return false;
  }
  if (rank != 0 || file != 8) return false;
  side_to_move = i + 1 < fen.size() && fen[i + 1] == 'b' ? 'b' : 'w';
  return true;
}

static bool WritePpm(const char* path, const BoardFrame& f) {
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  std::fprintf(out, "P6\n%d %d\n255\n", f.width, f.height);
  const bool ok = std::fwrite(f.rgb.data(), 1, f.rgb.size(), out) == f.rgb.size();
  return std::fclose(out) == 0 && ok;
}

int main(int argc, char** argv) {
  UI_ResetState();
  std::string folder = plat::ProgramFolder();
  std::string last = "none";
  std::string marks;
  int style = 0;
  bool rotated = false;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i++) {
    const std::string opt = argv[i];
    const bool has_value = i + 1 < argc;
    if (opt == "--rotated") {
      rotated = true;
    } else if (opt == "--size" && has_value) {
      const std::string v = argv[++i];
      style = v == "small" ? 0 : v == "medium" ? 1 : v == "large" ? 2 : -1;
      if (style < 0) return Usage();
    } else if (opt == "--last" && has_value) {
      last = argv[++i];
    } else if (opt == "--marks" && has_value) {
      marks = argv[++i];
    } else if (opt == "--folder" && has_value) {
      folder = argv[++i];
    } else {
      return Usage();
    }
  }
  if (argc - i != 2) return Usage();
  const std::string fen = std::strcmp(argv[i], "startpos") == 0 ? START_FEN : argv[i];
  if (!SetPosition(fen)) {
    std::fprintf(stderr, "boardimage: not a FEN: %s\n", fen.c_str());
    return 1;
  }

  UI_SetProgramFolder(folder);
  prefs.piece_style = style;
  prefs.boardrotation = rotated ? 1 : 0;
  UI_LoadPieceBitmaps();
  lastmv = last;
  for (size_t p = 0; p + 1 < marks.size(); p += 3) {
    const int sq = Square(marks.c_str() + p);
    if (sq < 0) return Usage();
    hh[sq] = 1;
  }
  UI_BoardLayout();
  if (!WritePpm(argv[i + 1], board_frame)) {
    std::fprintf(stderr, "boardimage: cannot write %s\n", argv[i + 1]);
    return 1;
  }
  const BoardGeometry& g = board_geometry;
  std::printf("board %d %d square %d %d bdx %d bdy %d bdextra %d\n", g.width, g.height, g.sqwidth, g.sqheight,
              g.bdx, g.bdy, g.bdextra);
  return 0;
}
