/*
 * Builds uncompressed BMP files in memory from RGBA pixels, and reads or writes whole files as
 * byte vectors. MakeBmp writes a 14-byte file header and a 40-byte info header through
 * little-endian helpers, then the pixel rows as BGR or BGRA, each row padded to four bytes.
 */
#include "bmp_fixture.h"

#include <cstdio>

namespace {

void Put16(std::vector<uint8_t>* v, int x) {
  v->push_back(uint8_t(x));
  v->push_back(uint8_t(x >> 8));
}

void Put32(std::vector<uint8_t>* v, int64_t x) {
  for (int i = 0; i < 4; i++) v->push_back(uint8_t(x >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> MakeBmp(int width, int height, int bpp, const std::vector<uint8_t>& rgba,
                             bool top_down) {
  const int bytes = bpp / 8;
  // Rounds the row length up to a multiple of four, e.g. width 5 at 24 bits: 15 bytes become 16.
  const int stride = (width * bytes + 3) & ~3;
  std::vector<uint8_t> v;
  v.push_back('B');
  v.push_back('M');
  // File size counts the 54 header bytes plus the padded rows.
  Put32(&v, 54 + stride * height);
  Put32(&v, 0);
  Put32(&v, 54);
  Put32(&v, 40);
  Put32(&v, width);
  // A negative height marks a top-down file; its low four bytes are written in two's complement.
  Put32(&v, top_down ? -height : height);
  Put16(&v, 1);
  Put16(&v, bpp);
  Put32(&v, 0);
  Put32(&v, stride * height);
  Put32(&v, 2835);
  Put32(&v, 2835);
  Put32(&v, 0);
  Put32(&v, 0);
  for (int stored = 0; stored < height; stored++) {
    // Bottom-up files store the last RGBA row first.
    const int y = top_down ? stored : height - 1 - stored;
    for (int x = 0; x < width; x++) {
      const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      v.push_back(p[2]);
      v.push_back(p[1]);
      v.push_back(p[0]);
      if (bytes == 4) v.push_back(p[3]);
    }
    for (int pad = width * bytes; pad < stride; pad++) v.push_back(0);
  }
  return v;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
  std::fclose(f);
  return bytes;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write; either failure gives false.
  return std::fclose(f) == 0 && ok;
}
