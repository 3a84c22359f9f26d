// Windows BMP files decoded into RGBA images, and the colour key of the men.
//
// The decoder takes uncompressed files of 1, 4, 8, 24 and 32 bits a pixel
// (32 bits also with channel masks), bottom-up or top-down, with the core
// (12-byte) or any later information header. Anything else, and every file
// that is truncated or inconsistent, is refused and leaves the image empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded image: rows from the top, 4 bytes a pixel (red, green, blue,
// alpha; alpha 255 is opaque).
struct BoardImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // Colour (red, green, blue) of the first pixel of the file's pixel data:
  // the bottom-left corner of a bottom-up file, the top-left of a top-down one.
  uint8_t key[3] = {0, 0, 0};
  // The file carried an alpha channel of its own (32 bits, neither zero nor
  // 255 everywhere).
  bool has_alpha = false;

  bool empty() const { return width <= 0 || height <= 0; }
};

// Largest width or height taken from a file.
constexpr int BMP_MAX_SIDE = 2048;
// Largest file read.
constexpr long BMP_MAX_FILE = 32L * 1024 * 1024;

// Decodes a whole BMP file held in memory. On failure returns false and
// leaves *out empty.
bool DecodeBmp(const uint8_t* data, size_t size, BoardImage* out);

// Reads and decodes a BMP file; false (and an empty image) when it cannot be
// opened, read or decoded.
bool LoadBmpFile(const std::string& path, BoardImage* out);

// Makes every pixel whose red, green and blue all equal the key transparent.
// Images with an alpha channel of their own keep it instead.
void ApplyColourKey(BoardImage* image);
