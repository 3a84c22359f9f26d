// BMP decoding against ImageMagick's own reading of the same files, the
// colour key, and files that are truncated, malformed or fuzzed.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "gui/core/bitmap.h"
#include "tests/fifo.h"

namespace {

const std::string kData = std::string(VELMOR_TEST_DATA) + "/gui/";

std::vector<uint8_t> Fixture(const std::string& name) {
  std::vector<uint8_t> bytes = ReadFileBytes(kData + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

const uint8_t* Pixel(const BoardImage& img, int x, int y) {
  return &img.rgba[(size_t(y) * img.width + x) * 4];
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) (*b)[at + i] = uint8_t(v >> (8 * i));
}

// Every fixture decodes to the pixels ImageMagick reads from it.
TEST(BmpDecode, MatchesImageMagick) {
  struct Case {
    const char* name;
    int bpp;
    bool alpha;
  };
  const Case cases[] = {
      {"knight24", 24, false}, {"knight8", 8, false},     {"knight4", 4, false},
      {"knight1", 1, false},   {"knight4core", 4, false}, {"knight32", 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = Fixture(std::string(c.name) + ".bmp");
    const std::vector<uint8_t> expect = Fixture(std::string(c.name) + ".rgba");
    ASSERT_GT(file.size(), 30u);
    const bool core = Get32(file, 14) == 12;
    EXPECT_EQ(core ? (file[24] | file[25] << 8) : (file[28] | file[29] << 8), c.bpp);
    BoardImage img;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &img));
    EXPECT_EQ(img.width, 46);
    EXPECT_EQ(img.height, 46);
    EXPECT_EQ(img.has_alpha, c.alpha);
    ASSERT_EQ(img.rgba.size(), expect.size());
    int differing = 0;
    for (size_t i = 0; i < expect.size(); i++) differing += img.rgba[i] != expect[i];
    EXPECT_EQ(differing, 0);
  }
}

// 46 pixels of 3 bytes make 138-byte rows padded to 140: 54 + 46 * 140 bytes.
TEST(BmpDecode, TwentyFourBitRowsArePadded) {
  EXPECT_EQ(Fixture("knight24.bmp").size(), 6494u);
}

// The key is the first stored pixel: the bottom-left corner of a bottom-up
// file, the top-left corner of a top-down one; both decode upright.
TEST(BmpDecode, OrientationAndKeyPixel) {
  // 3 x 2: top row red, green, blue; bottom row white, black, grey.
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0,   0,   255, 255,
                                     255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255};
  for (int bpp : {24, 32}) {
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(testing::Message() << bpp << (top_down ? " top-down" : " bottom-up"));
      const std::vector<uint8_t> file = MakeBmp(3, 2, bpp, rgba, top_down);
      BoardImage img;
      ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &img));
      EXPECT_EQ(img.rgba, rgba);
      EXPECT_FALSE(img.has_alpha);
      const uint8_t* key = top_down ? &rgba[0] : &rgba[12];
      EXPECT_EQ(img.key[0], key[0]);
      EXPECT_EQ(img.key[1], key[1]);
      EXPECT_EQ(img.key[2], key[2]);
    }
  }
}

// A real top-down file: the fixture's rows reversed and its height negated.
TEST(BmpDecode, TopDownFixture) {
  const std::vector<uint8_t> file = Fixture("knight24.bmp");
  std::vector<uint8_t> flipped = file;
  const size_t offset = Get32(file, 10), stride = 140;
  for (size_t row = 0; row < 46; row++)
    std::copy_n(file.begin() + offset + row * stride, stride, flipped.begin() + offset + (45 - row) * stride);
  Put32(&flipped, 22, uint32_t(-46));
  BoardImage a, b;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &a));
  ASSERT_TRUE(DecodeBmp(flipped.data(), flipped.size(), &b));
  EXPECT_EQ(a.rgba, b.rgba);
}

// A 32-bit file whose fourth bytes are all zero is opaque.
TEST(BmpDecode, UnusedFourthByteIsOpaque) {
  std::vector<uint8_t> rgba(4 * 4 * 4, 0);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = uint8_t(i);
  const std::vector<uint8_t> file = MakeBmp(4, 4, 32, rgba, false);
  BoardImage img;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &img));
  EXPECT_FALSE(img.has_alpha);
  for (size_t i = 3; i < img.rgba.size(); i += 4) ASSERT_EQ(img.rgba[i], 255);
}

// The key compares whole colours: a pixel that shares one or two channels
// with the key, and the black of an outline, stay opaque.
TEST(BmpKey, WholeColourOnly) {
  const std::vector<uint8_t> file = Fixture("knight24.bmp");
  BoardImage img;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &img));
  EXPECT_EQ(img.key[0], 255);
  EXPECT_EQ(img.key[1], 0);
  EXPECT_EQ(img.key[2], 255);
  ApplyColourKey(&img);
  EXPECT_EQ(Pixel(img, 0, 0)[3], 0);    // background
  EXPECT_EQ(Pixel(img, 45, 45)[3], 0);  // the key pixel itself
  const uint8_t* red = Pixel(img, 1, 1);
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[2], 0);
  EXPECT_EQ(red[3], 255);
  const uint8_t* near_key = Pixel(img, 2, 1);
  EXPECT_EQ(near_key[2], 254);
  EXPECT_EQ(near_key[3], 255);
  int black = 0, keyed = 0;
  for (int y = 0; y < img.height; y++) {
    for (int x = 0; x < img.width; x++) {
      const uint8_t* p = Pixel(img, x, y);
      const bool is_key = p[0] == 255 && p[1] == 0 && p[2] == 255;
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
        black++;
        EXPECT_EQ(p[3], 255) << x << "," << y;
      }
      keyed += p[3] == 0;
      EXPECT_EQ(p[3] == 0, is_key) << x << "," << y;
    }
  }
  EXPECT_GT(black, 100);
  EXPECT_GT(keyed, 1000);
}

// An image with an alpha channel of its own keeps it.
TEST(BmpKey, AlphaImagesKeepTheirAlpha) {
  const std::vector<uint8_t> file = Fixture("knight32.bmp");
  BoardImage img;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &img));
  const std::vector<uint8_t> before = img.rgba;
  ApplyColourKey(&img);
  EXPECT_EQ(img.rgba, before);
}

// Every proper prefix of a file is refused.
TEST(BmpDecode, TruncatedFilesAreRefused) {
  for (const char* name : {"knight24.bmp", "knight8.bmp", "knight4core.bmp", "knight32.bmp"}) {
    const std::vector<uint8_t> file = Fixture(name);
    for (size_t len = 0; len < file.size(); len++) {
      BoardImage img;
      ASSERT_FALSE(DecodeBmp(file.data(), len, &img)) << name << " cut at " << len;
      ASSERT_TRUE(img.empty());
    }
  }
}

// Header values the decoder does not take.
TEST(BmpDecode, MalformedHeadersAreRefused) {
  struct Case {
    const char* what;
    size_t at;
    int bytes;
    uint32_t value;
  };
  const Case cases[] = {
      {"magic", 0, 2, 0x4142},
      {"pixel offset past the end", 10, 4, 7000},
      {"pixel offset inside the header", 10, 4, 20},
      {"header size", 14, 4, 20},
      {"header size past the end", 14, 4, 100000},
      {"zero width", 18, 4, 0},
      {"negative width", 18, 4, uint32_t(-46)},
      {"huge width", 18, 4, 100000},
      {"zero height", 22, 4, 0},
      {"most negative height", 22, 4, 0x80000000u},
      {"two planes", 26, 2, 2},
      {"16 bits", 28, 2, 16},
      {"run-length compression", 30, 4, 1},
      {"width beyond the pixel data", 18, 4, 47},
  };
  const std::vector<uint8_t> good = Fixture("knight24.bmp");
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    for (int i = 0; i < c.bytes; i++) file[c.at + i] = uint8_t(c.value >> (8 * i));
    BoardImage img;
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), &img)) << c.what;
    EXPECT_TRUE(img.empty()) << c.what;
  }
}

TEST(BmpDecode, MissingAndTruncatedFilesLeaveTheImageEmpty) {
  BoardImage img;
  img.width = 3;
  EXPECT_FALSE(LoadBmpFile(kData + "no-such-file.bmp", &img));
  EXPECT_TRUE(img.empty());
  const std::string dir = testing::TempDir();
  std::vector<uint8_t> file = Fixture("knight24.bmp");
  file.resize(file.size() - 1);
  ASSERT_TRUE(WriteFileBytes(dir + "cut.bmp", file));
  EXPECT_FALSE(LoadBmpFile(dir + "cut.bmp", &img));
  EXPECT_TRUE(img.empty());
  EXPECT_TRUE(LoadBmpFile(kData + "knight8.bmp", &img));
  EXPECT_EQ(img.width, 46);
}

// An image that is no regular file is not even opened: a FIFO would hold the
// GUI until something wrote to it.
TEST(BmpDecode, AnImageThatIsNoRegularFileIsNotRead) {
  TestFifo fifo(testing::TempDir() + "fifo.bmp");
  ASSERT_TRUE(fifo.made());
  BoardImage img;
  EXPECT_FALSE(LoadBmpFile(fifo.path(), &img));
  EXPECT_TRUE(img.empty());
  EXPECT_FALSE(fifo.WasOpened());
  EXPECT_FALSE(LoadBmpFile("/dev/zero", &img)) << "a device that never ends is not read";
}

// Random changes to the headers and colour tables: the decoder either
// refuses the file or returns a consistent image, and never reads outside
// it (the sanitizer build checks that).
TEST(BmpDecode, FuzzedHeaders) {
  std::mt19937 rng(20240611);
  for (const char* name : {"knight24.bmp", "knight8.bmp", "knight1.bmp", "knight4core.bmp", "knight32.bmp"}) {
    const std::vector<uint8_t> good = Fixture(name);
    const size_t header = std::min<size_t>(good.size(), Get32(good, 10) + 8);
    for (int round = 0; round < 4000; round++) {
      std::vector<uint8_t> file = good;
      const int changes = 1 + int(rng() % 4);
      for (int i = 0; i < changes; i++) {
        const size_t at = rng() % header;
        switch (rng() % 3) {
          case 0: file[at] = uint8_t(rng()); break;
          case 1: file[at] ^= uint8_t(1u << (rng() % 8)); break;
          default: file[at] = (rng() & 1) ? 0xFF : 0x00; break;
        }
      }
      // Sometimes cut the file as well, into a heap block of its own size.
      if (rng() % 4 == 0) file.resize(rng() % file.size());
      std::vector<uint8_t> exact(file.begin(), file.end());
      BoardImage img;
      if (DecodeBmp(exact.data(), exact.size(), &img)) {
        ASSERT_GT(img.width, 0);
        ASSERT_GT(img.height, 0);
        ASSERT_LE(img.width, BMP_MAX_SIDE);
        ASSERT_LE(img.height, BMP_MAX_SIDE);
        ASSERT_EQ(img.rgba.size(), size_t(img.width) * img.height * 4);
      } else {
        ASSERT_TRUE(img.empty());
      }
    }
  }
}

}  // namespace
