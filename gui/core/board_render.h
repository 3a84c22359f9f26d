// The board window drawn from a model: geometry from the board images, the
// hit test, and the renderer into an RGB frame the size of the board window.
// Pure functions of their arguments; board.h binds them to the GUI state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/bitmap.h"

// Image slots: 0 light square, 1 dark square, 2..7 the white men P N B R Q K,
// 8..13 the black men p n b r q k.
constexpr int BOARD_SLOTS = 14;
enum {
  SLOT_LIGHT = 0,
  SLOT_DARK = 1,
  SLOT_FIRST_MAN = 2,
};

// Square size used when neither square image could be read.
constexpr int DEFAULT_SQUARE = 40;

// Letters of ui_board: index 0 an empty square, 1..12 the men of slots 2..13.
constexpr char pchar[13] = {' ', 'P', 'N', 'B', 'R', 'Q', 'K', 'p', 'n', 'b', 'r', 'q', 'k'};

// Index of a letter in pchar, or -1 for a character not in the table.
int PcharIndex(int letter);
// Colour of a letter: 'w' upper case, 'b' lower case, ' ' anything else.
int PieceColour(int letter);

// Window colours (red, green, blue).
struct BoardRgb {
  uint8_t r, g, b;
};
constexpr BoardRgb BOARD_BACKGROUND = {192, 192, 192};
// Side-to-move strip.
constexpr BoardRgb BOARD_STRIP = {0x60, 0x50, 0x50};
// Squares drawn when their images are missing.
constexpr BoardRgb BOARD_PLAIN_LIGHT = {238, 216, 180};
constexpr BoardRgb BOARD_PLAIN_DARK = {181, 136, 99};

// Geometry of the board window, in pixels. The board's buffer (8 squares
// across, 8 squares plus bdextra down) has its top-left corner at (bdx, bdy)
// of the window; a square's rectangle in it starts at
// (col * sqwidth, row * sqheight + bdextra).
struct BoardGeometry {
  int sqwidth = DEFAULT_SQUARE;
  int sqheight = DEFAULT_SQUARE;
  int maxpieceheight = 0;
  int bdextra = 0;  // band above the board for men taller than a square
  int width = 0;    // BoardWndWidth
  int height = 0;   // BoardWndHeight
  int bdx = 0;
  int bdy = 0;
};

// The geometry the images give: square size from the square images (the dark
// one decides), the band for the tallest man, the window size, and the
// board's place in a window of that size.
BoardGeometry ComputeBoardGeometry(const BoardImage slots[BOARD_SLOTS]);
// Places the board in a window of the geometry's width and height.
void LayoutBoard(BoardGeometry* g);

// Screen column and row (row 0 at the top) of a square 0..63.
void SquareCell(int square, bool rotated, int* col, int* row);
// The square under window point (x, y), or -1. Points left of the board or
// above its top row count as the first column or the top row.
int BoardHitTest(const BoardGeometry& g, bool rotated, int x, int y);

// What one frame shows.
struct BoardScene {
  const char* board = nullptr;  // 64 letters, a1 first
  int side_to_move = 'w';
  bool rotated = false;
  int last_from = -1, last_to = -1;  // squares of the last move, -1 none
  const uint8_t* marks = nullptr;    // 64 flags: frame these squares, or null
  bool show_values = false;
  const int* values = nullptr;       // 64 values written on occupied squares
  int text_width = 0, text_height = 0;  // average character width, line height
  // A man held by the pointer: drawn whole, centred on (held_x, held_y) in
  // window coordinates; its square is drawn empty. -1 none.
  int held_square = -1;
  int held_letter = ' ';
  int held_x = 0, held_y = 0;
  // A square drawn empty whatever it holds (the target of a slide), -1 none.
  int hidden_square = -1;
};

// A text the view writes on the frame: bottom-aligned, its left edge at x,
// opaque, in the window-text colour on the light 3-D colour.
struct BoardText {
  int x = 0;
  int bottom = 0;
  std::string text;
};

// A rendered board window.
struct BoardFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows from the top, 3 bytes a pixel
  std::vector<BoardText> values;
};

// Draws the whole board window for the scene: background, raised edge,
// black frame, squares with their frames, the men standing on the bottom of
// their squares, the side-to-move strips and the held man.
void RenderBoard(const BoardGeometry& g, const BoardImage slots[BOARD_SLOTS],
                 const BoardScene& scene, BoardFrame* frame);
