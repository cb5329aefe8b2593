/*
 * Builds small BMP files in memory, decodes them and compares the pixels with a formula. MakeBmp
 * turns a per-pixel byte function into a complete file, and ExpectPixels checks the decoded image
 * against a matching colour function, so a flipped row or a swapped channel shows up. The
 * rejection cases mostly patch or cut one valid file. The last test feeds the encoder's output
 * back to the decoder.
 */
#include "codec/bmp.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kumoyomi {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low n bytes of v in little-endian order: Put(b, 10, 54, 4) stores 36 00 00 00. There
// is no bounds check, so at + n must not exceed b.size().
void Put(Bytes& b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A BMP with a 40-byte info header; pixel(x, y) gives the stored bytes of the pixel at
// (x, y), y counted from the top. Rows are written bottom-up (top-down when top_down).
Bytes MakeBmp(int bits, int width, int height, const std::function<Bytes(int, int)>& pixel,
              const Bytes& palette = {}, bool top_down = false) {
  // Rows are rounded up to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes, and (15 +
  // 3) & ~3 = 16.
  const size_t stride = (size_t(width) * bits / 8 + 3) & ~size_t(3);
  const size_t offset = 54 + palette.size();
  // The zero fill supplies the row padding and the header fields not set below, among them the
  // compression and the palette count.
  Bytes b(offset + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put(b, 2, uint32_t(b.size()), 4);
  Put(b, 10, uint32_t(offset), 4);
  Put(b, 14, 40, 4);
  Put(b, 18, uint32_t(width), 4);
  Put(b, 22, uint32_t(top_down ? -height : height), 4);
  Put(b, 26, 1, 2);
  Put(b, 28, uint32_t(bits), 2);
  std::copy(palette.begin(), palette.end(), b.begin() + 54);
  for (int y = 0; y < height; ++y) {
    const size_t row = offset + stride * size_t(top_down ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      // The size of p sets the distance between pixels, so the function must return exactly bits /
      // 8 bytes.
      const Bytes p = pixel(x, y);
      std::copy(p.begin(), p.end(), b.begin() + ptrdiff_t(row + size_t(x) * p.size()));
    }
  }
  return b;
}

// Expected colour of (x, y) in the pictures below: distinct per pixel.
uint32_t Colour(int x, int y) { return 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 70) << 8 | uint32_t(x + y); }

Bytes Bgr(uint32_t argb) { return {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16)}; }

void ExpectPixels(const Image& image, int width, int height, const std::function<uint32_t(int, int)>& expected,
                  const char* what) {
  // A failed ASSERT leaves this helper at once, so at() is not called with coordinates outside a
  // smaller image; the calling test goes on.
  ASSERT_EQ(image.width, width) << what;
  ASSERT_EQ(image.height, height) << what;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      EXPECT_EQ(image.at(x, y), expected(x, y)) << what << " at " << x << "," << y;
}

TEST(DecodeBmp, DecodesEveryDepthTopRowFirst) {
  // Odd widths make every depth but 32 pad its rows.
  Bytes palette(256 * 4, 0);
  for (int i = 0; i < 256; ++i) {
    palette[4 * i] = uint8_t(i);            // blue
    palette[4 * i + 1] = uint8_t(255 - i);  // green
    palette[4 * i + 2] = uint8_t(i * 7);    // red
  }
  auto pal_colour = [](int i) { return 0xFF000000u | uint32_t(uint8_t(i * 7)) << 16 | uint32_t(255 - i) << 8 | uint32_t(i); };
  struct Case {
    const char* what;
    Bytes bmp;
    int width, height;
    std::function<uint32_t(int, int)> expected;
  };
  const Case cases[] = {
      {"8-bit", MakeBmp(8, 3, 2, [](int x, int y) { return Bytes{uint8_t(x + 10 * y)}; }, palette), 3, 2,
       [&](int x, int y) { return pal_colour(x + 10 * y); }},
      {"24-bit", MakeBmp(24, 5, 3, [](int x, int y) { return Bgr(Colour(x, y)); }), 5, 3, Colour},
      {"24-bit top-down", MakeBmp(24, 5, 3, [](int x, int y) { return Bgr(Colour(x, y)); }, {}, true), 5, 3, Colour},
      {"32-bit, alpha ignored", MakeBmp(32, 3, 2, [](int x, int y) {
         Bytes p = Bgr(Colour(x, y));
         p.push_back(uint8_t(x * 100));
         return p;
       }), 3, 2, Colour},
  };
  for (const Case& c : cases) {
    Image image;
    ASSERT_EQ(DecodeBmp(c.bmp, image), BmpStatus::kOk) << c.what;
    ExpectPixels(image, c.width, c.height, c.expected, c.what);
  }
}

TEST(DecodeBmp, SixteenBitIs1555WithChannelsWidenedToEightBits) {
  // One row of five pixels (padded to 12 bytes), then a second row.
  const uint16_t top[] = {0x7C00, 0x03E0, 0x001F, 0x4210, 0x8000 | 0x0421};
  const uint32_t expected[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848484, 0xFF080808};
  const Bytes bmp = MakeBmp(16, 5, 2, [&](int x, int y) {
    const uint16_t v = y == 0 ? top[x] : 0x7FFF;
    return Bytes{uint8_t(v), uint8_t(v >> 8)};
  });
  Image image;
  ASSERT_EQ(DecodeBmp(bmp, image), BmpStatus::kOk);
  ExpectPixels(image, 5, 2, [&](int x, int y) { return y == 0 ? expected[x] : 0xFFFFFFFFu; }, "16-bit");
}

TEST(DecodeBmp, AShortPaletteLeavesMissingColoursBlack) {
  // Two palette entries, the pixels right after them (ClrUsed-style files).
  const Bytes bmp = MakeBmp(8, 3, 1, [](int x, int) { return Bytes{uint8_t(x)}; }, {0, 0, 255, 0, 255, 0, 0, 0});
  Image image;
  ASSERT_EQ(DecodeBmp(bmp, image), BmpStatus::kOk);
  ExpectPixels(image, 3, 1, [](int x, int) { return x == 0 ? 0xFFFF0000u : x == 1 ? 0xFF0000FFu : 0xFF000000u; }, "palette");
}

TEST(DecodeBmp, TheLastRowNeedsNoPadding) {
  Bytes bmp = MakeBmp(24, 3, 2, [](int x, int y) { return Bgr(Colour(x, y)); });
  bmp.resize(bmp.size() - 3);  // the top row is stored last: 9 bytes of pixels, 3 of padding
  Image image;
  ASSERT_EQ(DecodeBmp(bmp, image), BmpStatus::kOk);
  ExpectPixels(image, 3, 2, Colour, "unpadded");
  // 75 bytes, 54 + 12 + 9, is the least this picture can have; 74 cuts into the last pixel.
  bmp.pop_back();
  EXPECT_EQ(DecodeBmp(bmp, image), BmpStatus::kCorrupt);
}

TEST(DecodeBmp, RejectsWhatItCannotShow) {
  const Bytes good = MakeBmp(24, 3, 2, [](int x, int y) { return Bgr(Colour(x, y)); });
  auto with = [&](size_t at, uint32_t v, int n) {
    Bytes b = good;
    Put(b, at, v, n);
    return b;
  };
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + ptrdiff_t(n)); };
  struct Case { const char* what; Bytes bmp; BmpStatus status; };
  // Depth 15 lies between supported depths and answers kCorrupt, unlike the other depths tried.
  // The huge sizes and the offset would wrap in 32-bit arithmetic, for example FFFFFFF0 plus two
  // rows of 12 bytes gives 8, and 80000000 has no positive int32 counterpart.
  const Case cases[] = {
      {"empty", {}, BmpStatus::kBadSignature},
      {"one byte", {'B'}, BmpStatus::kBadSignature},
      {"BA", with(0, 'B' | 'A' << 8, 2), BmpStatus::kBadSignature},
      {"bm", with(0, 'b' | 'm' << 8, 2), BmpStatus::kBadSignature},
      {"1 bit", with(28, 1, 2), BmpStatus::kBadDepth},
      {"4 bits", with(28, 4, 2), BmpStatus::kBadDepth},
      {"0 bits", with(28, 0, 2), BmpStatus::kBadDepth},
      {"33 bits", with(28, 33, 2), BmpStatus::kBadDepth},
      {"64 bits", with(28, 64, 2), BmpStatus::kBadDepth},
      {"15 bits", with(28, 15, 2), BmpStatus::kCorrupt},
      {"headers cut short", cut(40), BmpStatus::kCorrupt},
      {"pixels cut short", cut(good.size() - 5), BmpStatus::kCorrupt},
      {"width 0", with(18, 0, 4), BmpStatus::kCorrupt},
      {"negative width", with(18, uint32_t(-3), 4), BmpStatus::kCorrupt},
      {"height 0", with(22, 0, 4), BmpStatus::kCorrupt},
      {"huge width", with(18, 0x7FFFFFFF, 4), BmpStatus::kCorrupt},
      {"huge height", with(22, 0x7FFFFFFF, 4), BmpStatus::kCorrupt},
      {"most negative height", with(22, 0x80000000, 4), BmpStatus::kCorrupt},
      {"pixel offset past the end", with(10, 0xFFFFFFF0, 4), BmpStatus::kCorrupt},
  };
  for (const Case& c : cases) {
    // Starts as a 4 by 4 image, so the checks below prove that a failed decode clears what was
    // there.
    Image image{4, 4};
    EXPECT_EQ(DecodeBmp(c.bmp, image), c.status) << c.what;
    EXPECT_EQ(image.width, 0) << c.what;
    EXPECT_TRUE(image.argb.empty()) << c.what;
  }
}

}  // namespace
}  // namespace kumoyomi

namespace kumoyomi {
namespace {

TEST(BmpEncode, RoundTripsThroughTheDecoderAtOddWidths) {
  // Rows of 3, 6, 9, 15 and 90 pixel bytes need 1, 2, 3, 1 and 2 bytes of padding, which covers
  // the three nonzero amounts.
  for (int w : {1, 2, 3, 5, 30}) {
    Image img(w, 3);
    // From x = 7 on, x * 40 exceeds 255; the excess bits land in the alpha byte, which is FF
    // already. x = 29 gives 1160, so red becomes 88 hex.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x) img.at(x, y) = 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 90) << 8 | 7;
    Image back;
    ASSERT_EQ(DecodeBmp(EncodeBmp24(img), back), BmpStatus::kOk) << w;
    EXPECT_EQ(back.argb, img.argb) << w;
  }
}

}  // namespace
}  // namespace kumoyomi
