// Board geometry, hit test and rendering, probed pixel by pixel on the
// committed board images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/core/board_render.h"

namespace {

const std::string kPieces = std::string(VELMOR_TEST_DATA) + "/../../data/pieces/";
const char* const kFiles[BOARD_SLOTS] = {"default_lt.bmp", "default_dk.bmp", "wp.bmp", "wn.bmp", "wb.bmp",
                                         "wr.bmp", "wq.bmp", "wk.bmp", "bp.bmp", "bn.bmp", "bb.bmp",
                                         "br.bmp", "bq.bmp", "bk.bmp"};

struct Set {
  BoardImage slots[BOARD_SLOTS];
};

Set LoadSet(const std::string& folder) {
  Set s;
  for (int i = 0; i < BOARD_SLOTS; i++) {
    EXPECT_TRUE(LoadBmpFile(kPieces + folder + "/" + kFiles[i], &s.slots[i])) << folder << kFiles[i];
    if (i >= SLOT_FIRST_MAN) ApplyColourKey(&s.slots[i]);
  }
  return s;
}

const Set& Small() {
  static const Set s = LoadSet("small");
  return s;
}

// A board from a FEN board field.
std::string Board(const char* fen) {
  std::string b(64, ' ');
  int sq = 56;
  for (const char* p = fen; *p && *p != ' '; p++) {
    if (*p == '/') sq -= 16;
    else if (*p >= '1' && *p <= '8') sq += *p - '0';
    else b[sq++] = *p;
  }
  return b;
}

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

BoardRgb At(const BoardFrame& f, int x, int y) {
  const uint8_t* p = &f.rgb[(size_t(y) * f.width + x) * 3];
  return {p[0], p[1], p[2]};
}

bool Same(BoardRgb a, BoardRgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

::testing::AssertionResult IsColour(const BoardFrame& f, int x, int y, BoardRgb c) {
  const BoardRgb p = At(f, x, y);
  if (Same(p, c)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << int(p.r) << "," << int(p.g)
                                       << "," << int(p.b) << ", not " << int(c.r) << "," << int(c.g) << ","
                                       << int(c.b);
}

BoardRgb ImageAt(const BoardImage& img, int x, int y) {
  const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
  return {p[0], p[1], p[2]};
}

bool Opaque(const BoardImage& img, int x, int y) { return img.rgba[(size_t(y) * img.width + x) * 4 + 3] == 255; }

constexpr BoardRgb kBlack = {0, 0, 0};

// Geometry of the three committed sets: each man's image is a square, so
// the board needs no band above it.
TEST(BoardGeometry, CommittedSets) {
  struct Case {
    const char* folder;
    int sq, man, bdextra, width, height;
  };
  const Case cases[] = {
      {"small", 40, 40, 0, 340, 350},
      {"medium", 52, 52, 0, 436, 446},
      {"large", 64, 64, 0, 532, 542},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const Set s = LoadSet(c.folder);
    const BoardGeometry g = ComputeBoardGeometry(s.slots);
    EXPECT_EQ(g.sqwidth, c.sq);
    EXPECT_EQ(g.sqheight, c.sq);
    EXPECT_EQ(g.maxpieceheight, c.man);
    EXPECT_EQ(g.bdextra, c.bdextra);
    EXPECT_EQ(g.width, 20 + 8 * c.sq);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_EQ(g.bdx, 10);
    EXPECT_EQ(g.bdy, 15);
    for (int i = SLOT_FIRST_MAN; i < BOARD_SLOTS; i++) {
      EXPECT_EQ(s.slots[i].width, c.sq) << kFiles[i];
      EXPECT_EQ(s.slots[i].height, c.man) << kFiles[i];
    }
  }
}

// Square images of one size and men of another, or missing images.
TEST(BoardGeometry, OtherImageSizes) {
  auto blank = [](int w, int h) {
    BoardImage img;
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * h * 4, 255);
    return img;
  };
  struct Case {
    const char* what;
    int light_w, light_h, dark_w, dark_h, man_h;
    int sqw, sqh, bdextra, width, height;
  };
  const Case cases[] = {
      {"the dark square decides", 30, 30, 40, 44, 46, 40, 44, 3, 340, 385},
      {"men shorter than a square: no band", 40, 40, 40, 40, 36, 40, 40, 0, 340, 350},
      {"men as tall as a square", 40, 40, 40, 40, 40, 40, 40, 0, 340, 350},
      {"only the light square", 50, 50, 0, 0, 0, 50, 50, 0, 420, 430},
      {"no images at all", 0, 0, 0, 0, 0, DEFAULT_SQUARE, DEFAULT_SQUARE, 0, 340, 350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardImage slots[BOARD_SLOTS];
    if (c.light_w) slots[SLOT_LIGHT] = blank(c.light_w, c.light_h);
    if (c.dark_w) slots[SLOT_DARK] = blank(c.dark_w, c.dark_h);
    if (c.man_h) slots[7] = blank(c.dark_w, c.man_h);
    const BoardGeometry g = ComputeBoardGeometry(slots);
    EXPECT_EQ(g.sqwidth, c.sqw);
    EXPECT_EQ(g.sqheight, c.sqh);
    EXPECT_EQ(g.bdextra, c.bdextra);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_EQ(g.bdx, 10);
    EXPECT_EQ(g.bdy, 15);
  }
}

// Small set: squares start at x 10 and y 15, 40 pixels each. With men 7
// pixels taller than a square (a set of other images), a band of 7 + 1
// rows lies above the board and the squares start at y 23.
TEST(BoardHitTest, Points) {
  const BoardGeometry small = ComputeBoardGeometry(Small().slots);
  BoardGeometry banded = small;
  banded.bdextra = 8;
  banded.height += 8;
  struct Case {
    const char* what;
    bool band, rotated;
    int x, y, square;
  };
  const Case cases[] = {
      {"a8 top-left", false, false, 10, 15, 56},
      {"a8 bottom-right", false, false, 49, 54, 56},
      {"b7 top-left", false, false, 50, 55, 49},
      {"e4 top-left", false, false, 170, 175, 28},
      {"e4 top-right", false, false, 209, 175, 28},
      {"e4 bottom-left", false, false, 170, 214, 28},
      {"e4 bottom-right", false, false, 209, 214, 28},
      {"h1 bottom-right", false, false, 329, 334, 7},
      {"left frame line", false, false, 9, 200, 24},
      {"top frame line", false, false, 120, 14, 58},
      {"far left of the board", false, false, 0, 334, 0},
      {"right frame line", false, false, 330, 200, -1},
      {"bottom frame line", false, false, 100, 335, -1},
      {"below the board", false, false, 100, 349, -1},
      {"rotated: bottom-left is h8", false, true, 10, 334, 63},
      {"rotated: top-right is a1", false, true, 329, 15, 0},
      {"rotated: d5 stands where e4 stood", false, true, 170, 175, 35},
      {"band: a8 top-left", true, false, 10, 23, 56},
      {"band: above the board, top", true, false, 100, 15, 58},
      {"band: above the board, bottom", true, false, 100, 22, 58},
      {"band: a8's last rows stay a8", true, false, 10, 62, 56},
      {"band: b7 top-left", true, false, 50, 63, 49},
      {"band: h1 bottom-right", true, false, 329, 342, 7},
      {"band: bottom frame line", true, false, 100, 343, -1},
      {"band: rotated, above is the first rank", true, true, 10, 15, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BoardHitTest(c.band ? banded : small, c.rotated, c.x, c.y), c.square) << c.what;
}

// The four inner corners of every square, in both orientations and all sizes.
TEST(BoardHitTest, EverySquaresCorners) {
  for (const char* folder : {"small", "medium", "large"}) {
    const Set s = LoadSet(folder);
    const BoardGeometry g = ComputeBoardGeometry(s.slots);
    for (bool rotated : {false, true}) {
      for (int sq = 0; sq < 64; sq++) {
        const int file = sq % 8, rank = sq / 8;
        const int col = rotated ? 7 - file : file, row = rotated ? rank : 7 - rank;
        const int x0 = g.bdx + col * g.sqwidth, y0 = g.bdy + g.bdextra + row * g.sqheight;
        const int xs[2] = {x0, x0 + g.sqwidth - 1}, ys[2] = {y0, y0 + g.sqheight - 1};
        for (int x : xs)
          for (int y : ys) ASSERT_EQ(BoardHitTest(g, rotated, x, y), sq) << folder << " " << x << "," << y;
      }
    }
  }
}

struct Scene {
  std::string board;
  BoardScene s;
  explicit Scene(const char* fen) : board(Board(fen)) { s.board = board.c_str(); }
};

BoardFrame Render(const Scene& sc, const Set& set = Small()) {
  BoardFrame f;
  RenderBoard(ComputeBoardGeometry(set.slots), set.slots, sc.s, &f);
  return f;
}

// Top-left pixel of a square's rectangle in the small set's window.
void SquareOrigin(int sq, bool rotated, int* x, int* y) {
  int col, row;
  SquareCell(sq, rotated, &col, &row);
  *x = 10 + col * 40;
  *y = 15 + row * 40;
}

// A man's image with rows more rows on top, opaque in a colour no man has:
// a man taller than a square, as other board images may have.
constexpr BoardRgb kMarker = {255, 0, 0};
BoardImage Taller(const BoardImage& man, int rows) {
  BoardImage img = man;
  img.height += rows;
  img.rgba.insert(img.rgba.begin(), size_t(rows) * img.width * 4, 255);
  for (size_t p = 0; p < size_t(rows) * img.width; p++) {
    img.rgba[p * 4 + 1] = kMarker.g;
    img.rgba[p * 4 + 2] = kMarker.b;
  }
  return img;
}

TEST(BoardRender, SquareColoursEdgeAndFrame) {
  const Scene sc("8/8/8/8/8/8/8/8");
  const BoardFrame f = Render(sc);
  ASSERT_EQ(f.width, 340);
  ASSERT_EQ(f.height, 350);
  const BoardRgb light = ImageAt(Small().slots[SLOT_LIGHT], 0, 0);
  const BoardRgb dark = ImageAt(Small().slots[SLOT_DARK], 0, 0);
  EXPECT_TRUE(IsColour(f, 30, 322, dark));    // a1
  EXPECT_TRUE(IsColour(f, 310, 322, light));  // h1
  EXPECT_TRUE(IsColour(f, 30, 42, light));    // a8
  EXPECT_TRUE(IsColour(f, 310, 42, dark));    // h8
  // Black frame around the buffer; the squares start right inside it.
  EXPECT_TRUE(IsColour(f, 9, 14, kBlack));
  EXPECT_TRUE(IsColour(f, 330, 335, kBlack));
  EXPECT_TRUE(IsColour(f, 100, 14, kBlack));
  EXPECT_TRUE(IsColour(f, 100, 15, light));  // c8
  // Raised edge from (2, 3) to (338, 347): light and white lines at the top
  // left, black and grey at the bottom right; background outside.
  EXPECT_TRUE(IsColour(f, 1, 100, BOARD_BACKGROUND));
  EXPECT_TRUE(IsColour(f, 3, 100, BoardRgb{255, 255, 255}));
  EXPECT_TRUE(IsColour(f, 100, 4, BoardRgb{255, 255, 255}));
  EXPECT_TRUE(IsColour(f, 337, 100, kBlack));
  EXPECT_TRUE(IsColour(f, 336, 100, BoardRgb{128, 128, 128}));
  EXPECT_TRUE(IsColour(f, 100, 346, kBlack));
  EXPECT_TRUE(IsColour(f, 100, 347, BOARD_BACKGROUND));
}

// A man's image covers its square; its keyed pixels show the square.
TEST(BoardRender, ManPixelsAndKeyedPixels) {
  const BoardImage& king = Small().slots[7];
  const BoardRgb light = ImageAt(Small().slots[SLOT_LIGHT], 0, 0);
  for (bool rotated : {false, true}) {
    SCOPED_TRACE(rotated ? "rotated" : "upright");
    Scene sc("8/8/8/8/4K3/8/8/8");
    sc.s.rotated = rotated;
    const BoardFrame f = Render(sc);
    int x0, y0;
    SquareOrigin(28, rotated, &x0, &y0);  // e4, a light square
    int opaque = 0, keyed = 0;
    for (int y = 0; y < king.height; y++) {
      for (int x = 0; x < king.width; x++) {
        if (Opaque(king, x, y)) {
          ASSERT_TRUE(IsColour(f, x0 + x, y0 + y, ImageAt(king, x, y)));
          opaque++;
        } else {
          ASSERT_TRUE(IsColour(f, x0 + x, y0 + y, light));
          keyed++;
        }
      }
    }
    EXPECT_GT(opaque, 300);
    EXPECT_GT(keyed, 300);
  }
}

// Every man of the committed sets stands inside its square, clear of its
// edges by a margin, at each board size and in both orientations: the
// frame with the men differs from the empty board's only there.
TEST(BoardRender, MenInsideTheirSquares) {
  constexpr int kMargin = 2;
  for (const char* folder : {"small", "medium", "large"}) {
    const Set set = LoadSet(folder);
    const BoardGeometry g = ComputeBoardGeometry(set.slots);
    EXPECT_EQ(g.bdextra, 0) << folder;
    for (bool rotated : {false, true}) {
      SCOPED_TRACE(std::string(folder) + (rotated ? " rotated" : " upright"));
      // Every man twice, on a light and on a dark square.
      for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "8/8/KQRBNP2/kqrbnp2/8/8/8/8"}) {
        Scene empty("8/8/8/8/8/8/8/8"), men(fen);
        empty.s.rotated = men.s.rotated = rotated;
        const BoardFrame fe = Render(empty, set), fm = Render(men, set);
        ASSERT_EQ(fe.rgb.size(), fm.rgb.size());
        int changed = 0;
        for (int y = 0; y < fm.height; y++) {
          for (int x = 0; x < fm.width; x++) {
            if (Same(At(fe, x, y), At(fm, x, y))) continue;
            changed++;
            const int dx = x - g.bdx, dy = y - g.bdy - g.bdextra;
            ASSERT_TRUE(dx >= 0 && dy >= 0 && dx < 8 * g.sqwidth && dy < 8 * g.sqheight)
                << "man's pixel off the board at " << x << "," << y;
            const int col = dx / g.sqwidth, row = dy / g.sqheight;
            const int sq = rotated ? (7 - col) + 8 * row : col + 8 * (7 - row);
            ASSERT_NE(men.board[sq], ' ') << "pixel " << x << "," << y << " on an empty square";
            const int ix = dx % g.sqwidth, iy = dy % g.sqheight;
            ASSERT_TRUE(ix >= kMargin && iy >= kMargin && ix < g.sqwidth - kMargin && iy < g.sqheight - kMargin)
                << "the man on square " << sq << " reaches its square's edge at " << ix << "," << iy;
          }
        }
        EXPECT_GT(changed, g.sqwidth * g.sqheight);
      }
    }
  }
}

// A man taller than a square (images of another set) stands on the bottom
// of its square and rises above it, in front of the square behind it in
// both orientations; the band above the board makes room for the top row.
TEST(BoardRender, TallManRises) {
  Set tall = Small();
  tall.slots[7] = Taller(tall.slots[7], 6);  // the white king, 46 rows
  const BoardGeometry g = ComputeBoardGeometry(tall.slots);
  ASSERT_EQ(g.bdextra, 7);
  const BoardRgb dark = ImageAt(Small().slots[SLOT_DARK], 0, 0);
  for (bool rotated : {false, true}) {
    SCOPED_TRACE(rotated ? "rotated" : "upright");
    Scene sc("8/8/8/8/4K3/8/8/8");
    sc.s.rotated = rotated;
    const BoardFrame f = Render(sc, tall);
    int col, row;
    SquareCell(28, rotated, &col, &row);  // e4; the square above is dark
    const int x0 = g.bdx + col * 40, y0 = g.bdy + g.bdextra + row * 40;
    for (int x = 0; x < 40; x++) {
      for (int y = 1; y <= 6; y++) ASSERT_TRUE(IsColour(f, x0 + x, y0 - y, kMarker));
      ASSERT_TRUE(IsColour(f, x0 + x, y0 - 7, dark));
    }
    ASSERT_TRUE(IsColour(f, x0 + 1, y0 + 1, ImageAt(Small().slots[SLOT_LIGHT], 0, 0)));
  }
  // A king on the top row rises into the band.
  Scene top("4K3/8/8/8/8/8/8/8");
  const BoardFrame f = Render(top, tall);
  EXPECT_TRUE(IsColour(f, g.bdx + 4 * 40 + 20, g.bdy + 1, kMarker));
  EXPECT_TRUE(IsColour(f, g.bdx + 4 * 40 + 20, g.bdy, BOARD_BACKGROUND));
}

TEST(BoardRender, LastMoveFrames) {
  for (bool with_move : {true, false}) {
    SCOPED_TRACE(with_move ? "e2e4" : "none");
    Scene sc("8/8/8/8/4P3/8/8/8");
    if (with_move) {
      sc.s.last_from = 12;
      sc.s.last_to = 28;
    }
    const BoardFrame f = Render(sc);
    for (int sq : {12, 28, 11, 20}) {
      int x, y;
      SquareOrigin(sq, false, &x, &y);
      const bool framed = with_move && (sq == 12 || sq == 28);
      // Two frames: the square's edge and the line inside it, on all four sides.
      for (int inset : {0, 1}) {
        const int probes[4][2] = {{x + 20, y + inset}, {x + inset, y + 20}, {x + 39 - inset, y + 20},
                                  {x + 20, y + 39 - inset}};
        for (const auto& p : probes) EXPECT_EQ(Same(At(f, p[0], p[1]), kBlack), framed) << sq << " " << p[0] << "," << p[1];
      }
      EXPECT_FALSE(Same(At(f, x + 2, y + 2), kBlack)) << "only two lines";
    }
  }
}

TEST(BoardRender, MarksAndRotation) {
  Scene sc(kStart);
  uint8_t marks[64] = {};
  marks[21] = 1;  // f3
  sc.s.marks = marks;
  sc.s.rotated = true;
  const BoardFrame f = Render(sc);
  int x, y;
  SquareOrigin(21, true, &x, &y);
  EXPECT_EQ(x, 10 + 2 * 40);
  EXPECT_EQ(y, 15 + 2 * 40);
  EXPECT_TRUE(IsColour(f, x + 20, y, kBlack));
  EXPECT_TRUE(IsColour(f, x + 20, y + 1, kBlack));
  // Rotated, a1 is the top-right square, still dark, with White's rook on it.
  const BoardImage& rook = Small().slots[5];
  for (int iy = 0; iy < rook.height; iy++) {
    for (int ix = 0; ix < rook.width; ix++) {
      if (Opaque(rook, ix, iy)) {
        ASSERT_TRUE(IsColour(f, 290 + ix, 15 + iy, ImageAt(rook, ix, iy)));
      }
    }
  }
  EXPECT_TRUE(IsColour(f, 291, 16, ImageAt(Small().slots[SLOT_DARK], 0, 0)));
}

TEST(BoardRender, SideToMoveStrips) {
  for (int side : {'w', 'b'}) {
    Scene sc(kStart);
    sc.s.side_to_move = side;
    sc.s.rotated = side == 'b';  // the strips do not follow the rotation
    const BoardFrame f = Render(sc);
    const BoardRgb below = side == 'w' ? BOARD_STRIP : BOARD_BACKGROUND;
    const BoardRgb above = side == 'b' ? BOARD_STRIP : BOARD_BACKGROUND;
    // Below: y 337..342, above: y 7..12; x 40..299.
    for (int x : {40, 170, 299}) {
      EXPECT_TRUE(IsColour(f, x, 337, below));
      EXPECT_TRUE(IsColour(f, x, 342, below));
      EXPECT_TRUE(IsColour(f, x, 7, above));
      EXPECT_TRUE(IsColour(f, x, 12, above));
    }
    EXPECT_TRUE(IsColour(f, 39, 339, BOARD_BACKGROUND));
    EXPECT_TRUE(IsColour(f, 300, 339, BOARD_BACKGROUND));
    EXPECT_TRUE(IsColour(f, 170, 336, BOARD_BACKGROUND));
    EXPECT_TRUE(IsColour(f, 170, 343, BOARD_BACKGROUND));
    EXPECT_TRUE(IsColour(f, 170, 6, BOARD_BACKGROUND));
    EXPECT_TRUE(IsColour(f, 170, 13, BOARD_BACKGROUND));
  }
}

// The held man is drawn whole (a man 46 rows tall is not cut to a square),
// centred on the pointer, and its own square is empty.
TEST(BoardRender, HeldManWhole) {
  Set tall = Small();
  tall.slots[6] = Taller(tall.slots[6], 6);  // the white queen, 46 rows
  const BoardImage& queen = tall.slots[6];
  Scene sc(kStart);
  sc.s.held_square = 3;  // d1
  sc.s.held_letter = 'Q';
  sc.s.held_x = 175;
  sc.s.held_y = 200;
  const BoardFrame f = Render(sc, tall);
  const int x0 = 175 - 20, y0 = 200 - 23;
  int first_row = -1, last_row = -1;
  for (int iy = 0; iy < queen.height; iy++) {
    for (int ix = 0; ix < queen.width; ix++) {
      if (!Opaque(queen, ix, iy)) continue;
      ASSERT_TRUE(IsColour(f, x0 + ix, y0 + iy, ImageAt(queen, ix, iy)));
      if (first_row < 0) first_row = iy;
      last_row = iy;
    }
  }
  EXPECT_LT(first_row, 6) << "rows above a square's height are drawn";
  EXPECT_GE(last_row, 40);
  // d1 is empty.
  int x, y;
  SquareOrigin(3, false, &x, &y);
  y += 7;  // below the band of the taller queen
  const BoardRgb light = ImageAt(Small().slots[SLOT_LIGHT], 0, 0);
  for (int iy = 0; iy < 40; iy += 3)
    for (int ix = 0; ix < 40; ix += 3) ASSERT_TRUE(IsColour(f, x + ix, y + iy, light));
}

TEST(BoardRender, ValuePositions) {
  Scene sc("8/8/8/8/8/8/8/R6k");
  int values[64] = {};
  values[0] = 17;
  values[7] = -5;
  sc.s.values = values;
  sc.s.text_width = 7;
  sc.s.text_height = 14;
  EXPECT_TRUE(Render(sc).values.empty());
  sc.s.show_values = true;
  const BoardFrame f = Render(sc);
  ASSERT_EQ(f.values.size(), 2u);
  EXPECT_EQ(f.values[0].text, "17");
  EXPECT_EQ(f.values[0].x, 10 + 0 + 7 / 2 - 2);
  EXPECT_EQ(f.values[0].bottom, 15 + 280 + 14 + 4);
  EXPECT_EQ(f.values[1].text, "-5");
  EXPECT_EQ(f.values[1].x, 10 + 280 + 1);
}

// Without images: plain squares and a disc for each man, on a full board.
TEST(BoardRender, MissingImages) {
  Set none;
  Scene sc("8/8/8/8/4k3/8/8/4K3");
  const BoardFrame f = Render(sc, none);
  ASSERT_EQ(f.width, 340);
  ASSERT_EQ(f.height, 350);
  EXPECT_TRUE(IsColour(f, 11, 331 - 20, BOARD_PLAIN_DARK));   // a1 corner
  EXPECT_TRUE(IsColour(f, 329, 331 - 20, BOARD_PLAIN_LIGHT));  // h1 corner
  // e1's centre is white, e4's black; each has an outline of the other colour.
  EXPECT_TRUE(IsColour(f, 190, 15 + 280 + 20, BoardRgb{255, 255, 255}));
  EXPECT_TRUE(IsColour(f, 190, 15 + 160 + 20, kBlack));
  EXPECT_TRUE(IsColour(f, 190 - 14, 15 + 280 + 20, kBlack));
}

// A letter that is not a man draws nothing on its square.
TEST(BoardRender, UnknownLetters) {
  Scene sc("8/8/8/8/8/8/8/8");
  sc.board[28] = 'x';
  const BoardFrame f = Render(sc);
  EXPECT_TRUE(IsColour(f, 190, 202, ImageAt(Small().slots[SLOT_LIGHT], 0, 0)));
}

}  // namespace
