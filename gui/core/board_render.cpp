#include "gui/core/board_render.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr BoardRgb BLACK = {0, 0, 0};
// Raised edge: outer line light and dark shadow, inner line highlight and shadow.
constexpr BoardRgb EDGE_LIGHT = {192, 192, 192};
constexpr BoardRgb EDGE_DARK_SHADOW = {0, 0, 0};
constexpr BoardRgb EDGE_HIGHLIGHT = {255, 255, 255};
constexpr BoardRgb EDGE_SHADOW = {128, 128, 128};
// Margins of the board in its window, and of the edge and strips around it.
constexpr int WINDOW_EXTRA_WIDTH = 20;
constexpr int WINDOW_EXTRA_HEIGHT = 30;
constexpr int EDGE_SIDE = 8;
constexpr int EDGE_TOP = 12;
constexpr int STRIP_INSET = 30;
// A man whose image is missing: a disc of this radius, in percent of a square.
constexpr int DISC_PERCENT = 35;

// A rectangle, right and bottom exclusive.
struct Rect {
  int left, top, right, bottom;
};

Rect Intersect(Rect a, Rect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

void Fill(BoardFrame* f, Rect r, BoardRgb c) {
  r = Intersect(r, {0, 0, f->width, f->height});
  for (int y = r.top; y < r.bottom; y++) {
    uint8_t* p = f->rgb.data() + (size_t(y) * f->width + r.left) * 3;
    for (int x = r.left; x < r.right; x++, p += 3) {
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
}

// A 1-pixel frame just inside the rectangle.
void FrameRect(BoardFrame* f, Rect r, BoardRgb c) {
  Fill(f, {r.left, r.top, r.right, r.top + 1}, c);
  Fill(f, {r.left, r.bottom - 1, r.right, r.bottom}, c);
  Fill(f, {r.left, r.top, r.left + 1, r.bottom}, c);
  Fill(f, {r.right - 1, r.top, r.right, r.bottom}, c);
}

// Raised edge of two lines: light over dark shadow outside, highlight over
// shadow inside; top and left lines first, bottom and right over them.
void RaisedEdge(BoardFrame* f, Rect r) {
  const BoardRgb top_left[2] = {EDGE_LIGHT, EDGE_HIGHLIGHT};
  const BoardRgb bottom_right[2] = {EDGE_DARK_SHADOW, EDGE_SHADOW};
  for (int i = 0; i < 2; i++) {
    Rect q = {r.left + i, r.top + i, r.right - i, r.bottom - i};
    Fill(f, {q.left, q.top, q.right, q.top + 1}, top_left[i]);
    Fill(f, {q.left, q.top, q.left + 1, q.bottom}, top_left[i]);
    Fill(f, {q.left, q.bottom - 1, q.right, q.bottom}, bottom_right[i]);
    Fill(f, {q.right - 1, q.top, q.right, q.bottom}, bottom_right[i]);
  }
}

// Draws an image with its top-left corner at (x, y), blended by its alpha,
// inside the clip rectangle.
void Blit(BoardFrame* f, const BoardImage& img, int x, int y, Rect clip) {
  Rect r = Intersect(Intersect(clip, {0, 0, f->width, f->height}), {x, y, x + img.width, y + img.height});
  for (int py = r.top; py < r.bottom; py++) {
    const uint8_t* s = img.rgba.data() + (size_t(py - y) * img.width + (r.left - x)) * 4;
    uint8_t* d = f->rgb.data() + (size_t(py) * f->width + r.left) * 3;
    for (int px = r.left; px < r.right; px++, s += 4, d += 3) {
      const int a = s[3];
      if (a == 255) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      } else if (a != 0) {
        for (int k = 0; k < 3; k++) d[k] = uint8_t((s[k] * a + d[k] * (255 - a) + 127) / 255);
      }
    }
  }
}

// Stand-in for a man whose image is missing: a disc in its colour with an
// outline in the other, centred on (cx, cy).
void Disc(BoardFrame* f, int cx, int cy, int radius, int colour) {
  const BoardRgb fill = colour == 'w' ? BoardRgb{255, 255, 255} : BLACK;
  const BoardRgb line = colour == 'w' ? BLACK : BoardRgb{255, 255, 255};
  const int outer = radius * radius, inner = (radius - 1) * (radius - 1);
  for (int dy = -radius; dy <= radius; dy++) {
    for (int dx = -radius; dx <= radius; dx++) {
      const int d = dx * dx + dy * dy;
      if (d <= outer) Fill(f, {cx + dx, cy + dy, cx + dx + 1, cy + dy + 1}, d > inner ? line : fill);
    }
  }
}

int SlotOfLetter(int letter) {
  const int k = PcharIndex(letter);
  return k > 0 ? k + 1 : -1;
}

// Draws a man with its image's top-left corner at (x, y); a missing image
// draws the disc centred on (cx, cy).
void DrawMan(BoardFrame* f, const BoardGeometry& g, const BoardImage slots[BOARD_SLOTS], int letter,
             int x, int y, int cx, int cy) {
  const BoardImage& img = slots[SlotOfLetter(letter)];
  if (img.empty()) {
    Disc(f, cx, cy, std::min(g.sqwidth, g.sqheight) * DISC_PERCENT / 100, PieceColour(letter));
  } else {
    Blit(f, img, x, y, {0, 0, f->width, f->height});
  }
}

}  // namespace

int PcharIndex(int letter) {
  for (int k = 0; k < 13; k++) {
    if (pchar[k] == letter) return k;
  }
  return -1;
}

int PieceColour(int letter) {
  if (letter >= 'A' && letter <= 'Z') return 'w';
  if (letter >= 'a' && letter <= 'z') return 'b';
  return ' ';
}

BoardGeometry ComputeBoardGeometry(const BoardImage slots[BOARD_SLOTS]) {
  BoardGeometry g;
  const BoardImage& square = !slots[SLOT_DARK].empty() ? slots[SLOT_DARK] : slots[SLOT_LIGHT];
  if (!square.empty()) {
    g.sqwidth = square.width;
    g.sqheight = square.height;
  }
  for (int s = SLOT_FIRST_MAN; s < BOARD_SLOTS; s++) g.maxpieceheight = std::max(g.maxpieceheight, slots[s].height);
  // Men no taller than a square need no band (never a negative one).
  g.bdextra = g.maxpieceheight > g.sqheight ? g.maxpieceheight - g.sqheight + 1 : 0;
  g.width = 8 * g.sqwidth + WINDOW_EXTRA_WIDTH;
  g.height = g.bdextra + 8 * g.sqheight + WINDOW_EXTRA_HEIGHT;
  LayoutBoard(&g);
  return g;
}

void LayoutBoard(BoardGeometry* g) {
  g->bdx = (g->width - 8 * g->sqwidth) / 2;
  g->bdy = (g->height - 8 * g->sqheight - g->bdextra) / 2;
}

void SquareCell(int square, bool rotated, int* col, int* row) {
  const int file = square % 8, rank = square / 8;
  *col = rotated ? 7 - file : file;
  *row = rotated ? rank : 7 - rank;
}

int BoardHitTest(const BoardGeometry& g, bool rotated, int x, int y) {
  if (g.sqwidth <= 0 || g.sqheight <= 0) return -1;
  // The band above the board belongs to no square: rows start below it.
  const int dx = std::max(0, x - g.bdx);
  const int dy = std::max(0, y - g.bdy - g.bdextra);
  int rank = 7 - dy / g.sqheight;
  int file = dx / g.sqwidth;
  if (rotated) {
    rank = 7 - rank;
    file = 7 - file;
  }
  if (rank < 0 || rank > 7 || file < 0 || file > 7) return -1;
  return file + 8 * rank;
}

void RenderBoard(const BoardGeometry& g, const BoardImage slots[BOARD_SLOTS], const BoardScene& scene,
                 BoardFrame* frame) {
  frame->width = std::max(0, g.width);
  frame->height = std::max(0, g.height);
  frame->rgb.assign(size_t(frame->width) * frame->height * 3, 0);
  frame->values.clear();
  BoardFrame* f = frame;
  const int board_w = 8 * g.sqwidth, board_h = 8 * g.sqheight;
  const int top = g.bdy + g.bdextra;  // window y of the top row of squares

  Fill(f, {0, 0, f->width, f->height}, BOARD_BACKGROUND);
  RaisedEdge(f, {g.bdx - EDGE_SIDE, g.bdy - EDGE_TOP, g.bdx + EDGE_SIDE + board_w, top + EDGE_TOP + board_h});
  FrameRect(f, {g.bdx - 1, g.bdy - 1, g.bdx + 1 + board_w, top + 1 + board_h}, BLACK);

  // Squares and their frames.
  for (int s = 0; s < 64; s++) {
    int col, row;
    SquareCell(s, scene.rotated, &col, &row);
    const Rect r = {g.bdx + col * g.sqwidth, top + row * g.sqheight, g.bdx + (col + 1) * g.sqwidth,
                    top + (row + 1) * g.sqheight};
    const int colour = (row ^ col) & 1;
    Fill(f, r, colour ? BOARD_PLAIN_DARK : BOARD_PLAIN_LIGHT);
    Blit(f, slots[colour ? SLOT_DARK : SLOT_LIGHT], r.left, r.top, r);
    if (s == scene.last_from || s == scene.last_to || (scene.marks && scene.marks[s])) {
      FrameRect(f, r, BLACK);
      FrameRect(f, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, BLACK);
    }
  }

  // The men, top row first, so that a man rising out of its square stands in
  // front of the square behind it in every orientation.
  for (int row = 0; row < 8; row++) {
    for (int col = 0; col < 8; col++) {
      const int file = scene.rotated ? 7 - col : col;
      const int rank = scene.rotated ? row : 7 - row;
      const int s = file + 8 * rank;
      const int letter = static_cast<unsigned char>(scene.board[s]);
      const int k = PcharIndex(letter);
      if (k > 0 && s != scene.held_square && s != scene.hidden_square) {
        const int x = g.bdx + col * g.sqwidth, y = top + row * g.sqheight;
        const int h = slots[k + 1].empty() ? g.sqheight : slots[k + 1].height;
        DrawMan(f, g, slots, letter, x, y + g.sqheight - h, x + g.sqwidth / 2, y + g.sqheight / 2);
      }
      if (scene.show_values && scene.values && k > 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", scene.values[s]);
        frame->values.push_back({g.bdx + col * g.sqwidth + scene.text_width / 2 - 2,
                                 top + row * g.sqheight + scene.text_height + 4, text});
      }
    }
  }

  // Side-to-move strips: below the board for White, above it for Black.
  const int strip_left = g.bdx + STRIP_INSET, strip_right = g.bdx + board_w - STRIP_INSET;
  if (scene.side_to_move != 'b') Fill(f, {strip_left, top + board_h + 2, strip_right, top + board_h + 8}, BOARD_STRIP);
  if (scene.side_to_move != 'w') Fill(f, {strip_left, g.bdy - 8, strip_right, g.bdy - 2}, BOARD_STRIP);

  // The held man, whole, centred on the pointer.
  if (scene.held_square >= 0 && PcharIndex(scene.held_letter) > 0) {
    const BoardImage& img = slots[PcharIndex(scene.held_letter) + 1];
    DrawMan(f, g, slots, scene.held_letter, scene.held_x - img.width / 2, scene.held_y - img.height / 2,
            scene.held_x, scene.held_y);
  }
}
