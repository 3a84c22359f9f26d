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

// Geometry of the three committed sets.
TEST(BoardGeometry, CommittedSets) {
  struct Case {
    const char* folder;
    int sq, man, bdextra, width, height;
  };
  const Case cases[] = {
      {"small", 40, 46, 7, 340, 357},
      {"medium", 52, 60, 9, 436, 455},
      {"large", 64, 74, 11, 532, 553},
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

// Small set: squares start at x 10 and y 15 + 7 = 22, 40 pixels each.
TEST(BoardHitTest, Points) {
  const BoardGeometry g = ComputeBoardGeometry(Small().slots);
  struct Case {
    const char* what;
    bool rotated;
    int x, y, square;
  };
  const Case cases[] = {
      {"a8 top-left", false, 10, 22, 56},
      {"a8 bottom-right", false, 49, 61, 56},
      {"b7 top-left", false, 50, 62, 49},
      {"e4 top-left", false, 170, 182, 28},
      {"e4 top-right", false, 209, 182, 28},
      {"e4 bottom-left", false, 170, 221, 28},
      {"e4 bottom-right", false, 209, 221, 28},
      {"h1 bottom-right", false, 329, 341, 7},
      {"band above the board, top", false, 100, 15, 58},
      {"band above the board, bottom", false, 100, 21, 58},
      {"a8's last 7 rows stay a8", false, 10, 55, 56},
      {"left frame line", false, 9, 200, 24},
      {"top frame line", false, 120, 14, 58},
      {"far left of the board", false, 0, 341, 0},
      {"right frame line", false, 330, 200, -1},
      {"bottom frame line", false, 100, 342, -1},
      {"below the board", false, 100, 356, -1},
      {"rotated: bottom-left is h8", true, 10, 341, 63},
      {"rotated: top-right is a1", true, 329, 22, 0},
      {"rotated: d5 stands where e4 stood", true, 170, 182, 35},
      {"rotated: band above is the first rank", true, 10, 15, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(BoardHitTest(g, c.rotated, c.x, c.y), c.square) << c.what;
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
  *y = 22 + row * 40;
}

TEST(BoardRender, SquareColoursEdgeAndFrame) {
  const Scene sc("8/8/8/8/8/8/8/8");
  const BoardFrame f = Render(sc);
  ASSERT_EQ(f.width, 340);
  ASSERT_EQ(f.height, 357);
  const BoardRgb light = ImageAt(Small().slots[SLOT_LIGHT], 0, 0);
  const BoardRgb dark = ImageAt(Small().slots[SLOT_DARK], 0, 0);
  EXPECT_TRUE(IsColour(f, 30, 322, dark));    // a1
  EXPECT_TRUE(IsColour(f, 310, 322, light));  // h1
  EXPECT_TRUE(IsColour(f, 30, 42, light));    // a8
  EXPECT_TRUE(IsColour(f, 310, 42, dark));    // h8
  // Black frame around the buffer, band included; the band shows the background.
  EXPECT_TRUE(IsColour(f, 9, 14, kBlack));
  EXPECT_TRUE(IsColour(f, 330, 342, kBlack));
  EXPECT_TRUE(IsColour(f, 100, 14, kBlack));
  EXPECT_TRUE(IsColour(f, 100, 18, BOARD_BACKGROUND));
  // Raised edge from (2, 3) to (338, 354): light and white lines at the top
  // left, black and grey at the bottom right; background outside.
  EXPECT_TRUE(IsColour(f, 1, 100, BOARD_BACKGROUND));
  EXPECT_TRUE(IsColour(f, 3, 100, BoardRgb{255, 255, 255}));
  EXPECT_TRUE(IsColour(f, 100, 4, BoardRgb{255, 255, 255}));
  EXPECT_TRUE(IsColour(f, 337, 100, kBlack));
  EXPECT_TRUE(IsColour(f, 336, 100, BoardRgb{128, 128, 128}));
  EXPECT_TRUE(IsColour(f, 100, 353, kBlack));
}

// A man stands on the bottom of its square and rises bdextra - 1 pixels above
// it, in front of the square behind it in both orientations; its keyed
// pixels show the square.
TEST(BoardRender, ManPixelsAndKeyedPixels) {
  const BoardImage& king = Small().slots[7];
  const BoardRgb light = ImageAt(Small().slots[SLOT_LIGHT], 0, 0);
  const BoardRgb dark = ImageAt(Small().slots[SLOT_DARK], 0, 0);
  for (bool rotated : {false, true}) {
    SCOPED_TRACE(rotated ? "rotated" : "upright");
    Scene sc("8/8/8/8/4K3/8/8/8");
    sc.s.rotated = rotated;
    const BoardFrame f = Render(sc);
    int x0, y0;
    SquareOrigin(28, rotated, &x0, &y0);  // e4, a light square
    const int top = y0 - 6;               // 46-row image on a 40-row square
    int opaque = 0, keyed = 0, above = 0;
    for (int y = 0; y < king.height; y++) {
      for (int x = 0; x < king.width; x++) {
        if (Opaque(king, x, y)) {
          ASSERT_TRUE(IsColour(f, x0 + x, top + y, ImageAt(king, x, y)));
          opaque++;
          above += y < 6;
        } else {
          ASSERT_TRUE(IsColour(f, x0 + x, top + y, y < 6 ? dark : light));
          keyed++;
        }
      }
    }
    EXPECT_GT(opaque, 300);
    EXPECT_GT(keyed, 300);
    EXPECT_GT(above, 0) << "the king's cross rises into the square above";
  }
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
  EXPECT_EQ(y, 22 + 2 * 40);
  EXPECT_TRUE(IsColour(f, x + 20, y, kBlack));
  EXPECT_TRUE(IsColour(f, x + 20, y + 1, kBlack));
  // Rotated, a1 is the top-right square, still dark, with White's rook on it.
  const BoardImage& rook = Small().slots[5];
  for (int iy = 0; iy < rook.height; iy++) {
    for (int ix = 0; ix < rook.width; ix++) {
      if (Opaque(rook, ix, iy)) {
        ASSERT_TRUE(IsColour(f, 290 + ix, 22 - 6 + iy, ImageAt(rook, ix, iy)));
      }
    }
  }
  EXPECT_TRUE(IsColour(f, 291, 23, ImageAt(Small().slots[SLOT_DARK], 0, 0)));
}

TEST(BoardRender, SideToMoveStrips) {
  for (int side : {'w', 'b'}) {
    Scene sc(kStart);
    sc.s.side_to_move = side;
    sc.s.rotated = side == 'b';  // the strips do not follow the rotation
    const BoardFrame f = Render(sc);
    const BoardRgb below = side == 'w' ? BOARD_STRIP : BOARD_BACKGROUND;
    const BoardRgb above = side == 'b' ? BOARD_STRIP : BOARD_BACKGROUND;
    // Below: y 344..349, above: y 7..12; x 40..299.
    for (int x : {40, 170, 299}) {
      EXPECT_TRUE(IsColour(f, x, 344, below));
      EXPECT_TRUE(IsColour(f, x, 349, below));
      EXPECT_TRUE(IsColour(f, x, 7, above));
      EXPECT_TRUE(IsColour(f, x, 12, above));
    }
    EXPECT_TRUE(IsColour(f, 39, 346, BOARD_BACKGROUND));
    EXPECT_TRUE(IsColour(f, 300, 346, BOARD_BACKGROUND));
    EXPECT_TRUE(IsColour(f, 170, 343, BOARD_BACKGROUND));
    EXPECT_TRUE(IsColour(f, 170, 350, BOARD_BACKGROUND));
    EXPECT_TRUE(IsColour(f, 170, 6, BOARD_BACKGROUND));
    EXPECT_TRUE(IsColour(f, 170, 13, BOARD_BACKGROUND));
  }
}

// The held man is drawn whole (46 rows, not cut to a square), centred on the
// pointer, and its own square is empty.
TEST(BoardRender, HeldManWhole) {
  const BoardImage& queen = Small().slots[6];
  Scene sc(kStart);
  sc.s.held_square = 3;  // d1
  sc.s.held_letter = 'Q';
  sc.s.held_x = 175;
  sc.s.held_y = 200;
  const BoardFrame f = Render(sc);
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
  EXPECT_EQ(f.values[0].bottom, 22 + 280 + 14 + 4);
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
