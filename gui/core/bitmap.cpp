/*
 * Turns the bytes of a BMP file into a top-row-first RGBA BoardImage and can make the key colour
 * of such an image transparent. LoadBmpFile reads the whole file into memory, up to BMP_MAX_FILE,
 * and hands it to DecodeBmp. DecodeBmp checks the headers and reads the palette or the channel
 * masks. It then converts each stored row and decides whether the alpha channel counts, taking the
 * key from the first stored pixel. ApplyColourKey is meant to run after decoding, and it leaves an
 * image with its own alpha untouched.
 */
#include "gui/core/bitmap.h"

#include <cstdio>
#include <string>

#include "platform/files.h"

namespace {

// Header sizes and fields.
constexpr size_t FILE_HEADER = 14;
constexpr uint32_t CORE_HEADER = 12;
constexpr uint32_t INFO_HEADER = 40;
// Accepted header sizes are exactly 12, or anything from 40 to 124 bytes.
constexpr uint32_t LARGEST_HEADER = 124;
// Compression codes taken.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

// Little-endian reads; the caller must first check that the bytes lie inside the buffer.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// One channel of a masked 32-bit pixel, scaled to 0..255.
struct ChannelMask {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
};

// shift counts the mask's trailing zero bits and max is the mask shifted down, e.g. 0xF800 gives
// shift 11 and max 31.
ChannelMask MakeMask(uint32_t mask) {
  ChannelMask m;
  m.mask = mask;
  if (mask == 0) return m;
  while (!(mask & 1)) {
    mask >>= 1;
    m.shift++;
  }
  m.max = mask;
  return m;
}

// For example, max 0x1F passes because 0x20 & 0x1F is 0, while max 0x5 fails because 6 & 5 is 4.
bool MaskUsable(const ChannelMask& m) {
  // Contiguous bits only: a mask with holes has no plain scale.
  return m.mask == 0 || ((m.max + 1) & m.max) == 0;
}

// Scales with rounding, e.g. a 5-bit value 16 becomes (16*255 + 15) / 31 = 132; an absent channel
// reads as 0.
uint8_t Extract(const ChannelMask& m, uint32_t v) {
  if (m.mask == 0) return 0;
  uint64_t c = (v & m.mask) >> m.shift;
  return uint8_t((c * 255 + m.max / 2) / m.max);
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, BoardImage* out) {
  *out = BoardImage();
  // The minimum size covers the file header and a core header, so the reads at offsets 10 and 14
  // stay in bounds.
  if (data == nullptr || size < FILE_HEADER + CORE_HEADER) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  const uint64_t pixel_offset = Get32(data + 10);
  const uint8_t* info = data + FILE_HEADER;
  const uint32_t header_size = Get32(info);
  if (header_size != CORE_HEADER && (header_size < INFO_HEADER || header_size > LARGEST_HEADER))
    return false;
  if (FILE_HEADER + header_size > size) return false;

  int64_t width, height;
  int bpp;
  uint32_t compression = BI_RGB, colours_used = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  bool have_masks = false;
  size_t palette_start = FILE_HEADER + header_size;
  size_t entry_size = 4;
  // The core header holds unsigned 16-bit sizes, so it is never top-down, and its palette entries
  // take 3 bytes instead of 4.
  if (header_size == CORE_HEADER) {
    width = Get16(info + 4);
    height = Get16(info + 6);
    if (Get16(info + 8) != 1) return false;
    bpp = Get16(info + 10);
    entry_size = 3;
  } else {
    width = int32_t(Get32(info + 4));
    height = int32_t(Get32(info + 8));
    if (Get16(info + 12) != 1) return false;
    bpp = Get16(info + 14);
    compression = Get32(info + 16);
    colours_used = Get32(info + 32);
    if (compression == BI_BITFIELDS) {
      // The masks follow a 40-byte header, or are part of a longer one.
      size_t at = FILE_HEADER + INFO_HEADER;
      // Headers of 56 bytes or more also carry the alpha mask.
      size_t count = header_size >= 56 ? 4 : 3;
      // After a bare 40-byte header the three masks take 12 bytes, so the palette starts after
      // them.
      if (header_size == INFO_HEADER) palette_start += 12;
      if (at + 4 * count > size) return false;
      for (size_t i = 0; i < count; i++) masks[i] = Get32(data + at + 4 * i);
      have_masks = true;
    }
  }

  // What this decoder takes.
  const bool palettised = bpp == 1 || bpp == 4 || bpp == 8;
  if (!palettised && bpp != 24 && bpp != 32) return false;
  // Bitfields are accepted only for 32 bits a pixel.
  if (compression != BI_RGB && !(compression == BI_BITFIELDS && bpp == 32)) return false;
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width > BMP_MAX_SIDE || height > BMP_MAX_SIDE) return false;

  // Rows are padded to whole 32-bit words; all of them must be in the file.
  const uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
  if (pixel_offset < palette_start || pixel_offset > size) return false;
  // Both sides are 64-bit, and pixel_offset <= size is checked first, so the subtraction cannot
  // wrap.
  if (stride * uint64_t(height) > size - pixel_offset) return false;

  // Colour table: the entries present before the pixel data; an index past
  // them is black.
  uint8_t palette[256][3] = {};
  if (palettised) {
    // Entries past the ones present keep their zero fill, which is black.
    uint64_t wanted = colours_used ? colours_used : (1u << bpp);
    if (wanted > (1u << bpp)) wanted = 1u << bpp;
    uint64_t present = (pixel_offset - palette_start) / entry_size;
    if (present < wanted) wanted = present;
    for (uint64_t i = 0; i < wanted; i++) {
      const uint8_t* e = data + palette_start + i * entry_size;
      // Entries are stored blue, green, red.
      palette[i][0] = e[2];
      palette[i][1] = e[1];
      palette[i][2] = e[0];
    }
  }

  ChannelMask red, green, blue, alpha;
  if (bpp == 32) {
    // Without masks, 32 bits means 8-bit blue, green and red from the low byte up, with the top
    // byte as alpha.
    if (!have_masks) {
      masks[0] = 0x00FF0000;
      masks[1] = 0x0000FF00;
      masks[2] = 0x000000FF;
      masks[3] = 0xFF000000;
    }
    red = MakeMask(masks[0]);
    green = MakeMask(masks[1]);
    blue = MakeMask(masks[2]);
    alpha = MakeMask(masks[3]);
    if (!MaskUsable(red) || !MaskUsable(green) || !MaskUsable(blue) || !MaskUsable(alpha)) return false;
  }

  BoardImage img;
  img.width = int(width);
  img.height = int(height);
  // Every pixel starts opaque, so palettised and 24-bit images stay fully opaque.
  img.rgba.assign(size_t(width) * size_t(height) * 4, 255);
  bool any_alpha = false, any_clear = false;
  for (int64_t stored = 0; stored < height; stored++) {
    const uint8_t* row = data + pixel_offset + stored * stride;
    // In a bottom-up file the first stored row is the bottom one, y = height-1.
    const int64_t y = top_down ? stored : height - 1 - stored;
    uint8_t* dst = img.rgba.data() + size_t(y) * size_t(width) * 4;
    for (int64_t x = 0; x < width; x++, dst += 4) {
      if (palettised) {
        const uint64_t bit = uint64_t(x) * bpp;
        // Pixels are packed from the high bits, e.g. at 4 bits x=3 gives bit 12, byte 1, shift 0;
        // at 1 bit x=2 gives shift 5.
        const int shift = 8 - bpp - int(bit % 8);
        const int index = (row[bit / 8] >> shift) & ((1 << bpp) - 1);
        dst[0] = palette[index][0];
        dst[1] = palette[index][1];
        dst[2] = palette[index][2];
      } else if (bpp == 24) {
        const uint8_t* p = row + x * 3;
        dst[0] = p[2];
        dst[1] = p[1];
        dst[2] = p[0];
      } else {
        const uint32_t v = Get32(row + x * 4);
        dst[0] = Extract(red, v);
        dst[1] = Extract(green, v);
        dst[2] = Extract(blue, v);
        if (alpha.mask) {
          dst[3] = Extract(alpha, v);
          if (dst[3] != 0) any_alpha = true;
          if (dst[3] != 255) any_clear = true;
        }
      }
    }
  }
  if (bpp == 32 && alpha.mask) {
    // An alpha channel that is zero everywhere is the unused fourth byte, and
    // one that is 255 everywhere says nothing: both leave the image to its key.
    if (any_alpha && any_clear) {
      img.has_alpha = true;
    } else {
      // Makes every pixel opaque again.
      for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    }
  }
  // This is the first stored pixel: row 0 of a top-down image, the last row otherwise.
  const uint8_t* first = img.rgba.data() + (top_down ? 0 : size_t(height - 1) * size_t(width) * 4);
  img.key[0] = first[0];
  img.key[1] = first[1];
  img.key[2] = first[2];
  *out = std::move(img);
  return true;
}

bool LoadBmpFile(const std::string& path, BoardImage* out) {
  *out = BoardImage();
  // Only a regular file: a FIFO in its place would hold the GUI.
  std::string error;
  FILE* f = plat::OpenReadFile(path.c_str(), error);
  if (f == nullptr) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n;
  bool too_big = false;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // A file larger than the cap is refused, not truncated.
    if (long(bytes.size() + n) > BMP_MAX_FILE) {
      too_big = true;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // A read error found only after the loop still fails the load.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || too_big) return false;
  return DecodeBmp(bytes.data(), bytes.size(), out);
}

void ApplyColourKey(BoardImage* image) {
  if (image->has_alpha) return;
  uint8_t* p = image->rgba.data();
  for (size_t i = 0; i < image->rgba.size(); i += 4) {
    // Only the alpha byte changes; the colour stays.
    if (p[i] == image->key[0] && p[i + 1] == image->key[1] && p[i + 2] == image->key[2]) p[i + 3] = 0;
  }
}
