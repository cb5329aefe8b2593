// The larger pictures: which factor a scale draws from, PNG decoding over damaged input, the
// premultiplied resampler and LoadLargePicture over missing or damaged archives and entries.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "codec/bmp.h"
#include "codec/png.h"
#include "codec/resample.h"
#include "saver/archive/qda_writer.h"
#include "saver/show/picture_factors.h"
#include "saver/show/picture_sources.h"

namespace kumoyomi {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kClear = 0x00000000u;

uint32_t Alpha(uint32_t p) { return p >> 24; }

TEST(ChoosePictureFactorTest, EveryDisplayDrawsFromASourceAtLeastItsScale) {
  struct Case {
    double s;
    double factor;
  };
  const Case cases[] = {
      {0.5, 1}, {1, 1},     {1.6, 1.6}, {1.7, 2},   {2, 2},     {2.25, 2.25}, {2.5, 3},
      {3, 3},   {3.2, 4.5}, {4.5, 4.5}, {6, 4.5},   {100, 4.5},
  };
  for (const Case& c : cases) EXPECT_EQ(ChoosePictureFactor(c.s), c.factor) << "s = " << c.s;
  EXPECT_EQ(ChoosePictureFactor(std::nan("")), 1);
  // Up to 4.5 no picture is drawn larger than its source.
  for (double s = 1; s <= 4.5; s += 0.01) EXPECT_GE(ChoosePictureFactor(s), s) << s;
}

TEST(LargePictureNamesTest, EntryNamesAndSides) {
  EXPECT_EQ(LargePictureEntryName("Haikei.bmp", 4.5), "Haikei@4.5x.png");
  EXPECT_EQ(LargePictureEntryName("same3.bmp", 3), "same3@3x.png");
  EXPECT_EQ(LargePictureEntryName("No10.bmp", 2.25), "No10@2.25x.png");
  EXPECT_EQ(LargePictureEntryName("ball0.bmp", 1.6), "ball0@1.6x.png");
  // Sides round up, never down: a 30-pixel ball at 2.25 appears 67.5 pixels wide.
  EXPECT_EQ(LargePictureSide(640, 4.5), 2880);
  EXPECT_EQ(LargePictureSide(30, 2.25), 68);
  EXPECT_EQ(LargePictureSide(34, 1.6), 55);
  EXPECT_EQ(LargePictureSide(480, 1.6), 768);
}

// A picture whose every pixel differs: left half opaque, colours from the position; right
// half see-through or half-transparent.
Image Gradient(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t a = x < w / 2 ? 255 : (x + y) % 3 * 100;
      img.at(x, y) = a << 24 | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | uint32_t((x ^ y) & 255);
      if (a == 0) img.at(x, y) = 0;
    }
  return img;
}

TEST(PngTest, RoundTripsWithAndWithoutAlpha) {
  const Image img = Gradient(37, 23);
  std::optional<Image> rgba = DecodePng(EncodePng(img, true));
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->width, 37);
  EXPECT_EQ(rgba->height, 23);
  EXPECT_EQ(rgba->argb, img.argb);

  std::optional<Image> rgb = DecodePng(EncodePng(img, false));
  ASSERT_TRUE(rgb);
  for (size_t i = 0; i < img.argb.size(); ++i) ASSERT_EQ(rgb->argb[i], img.argb[i] | 0xFF000000u) << i;
}

// Chunks of a PNG, to damage one at a time.
std::vector<uint8_t> Patched(std::vector<uint8_t> b, size_t at, uint8_t value) {
  b[at] = value;
  return b;
}

// The length of the chunk at `at` (after the signature, the header chunk ends at 33) plus `by`.
std::vector<uint8_t> Grown(std::vector<uint8_t> b, size_t at, uint32_t by) {
  uint32_t len = uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
  len += by;
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(len >> (24 - 8 * i));
  return b;
}

TEST(PngTest, DamagedOrOversizedInputIsRefused) {
  const std::vector<uint8_t> good = EncodePng(Gradient(64, 48), true);
  ASSERT_TRUE(DecodePng(good));
  ASSERT_GT(good.size(), 100u);
  // IHDR's data starts at 16: width at 16, height at 20; its CRC at 29.
  auto with_ihdr = [&](uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[16 + i] = uint8_t(w >> (24 - 8 * i)), b[20 + i] = uint8_t(h >> (24 - 8 * i));
    // A correct CRC, so that only the size is at fault.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i) {
      crc ^= b[i];
      for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) b[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return b;
  };
  ASSERT_TRUE(DecodePng(with_ihdr(64, 48)));  // the CRC helper itself is right
  const size_t idat = std::string(good.begin(), good.end()).find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"the signature alone", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"cut in the pixel data", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"without its end chunk", std::vector<uint8_t>(good.begin(), good.end() - 12)},
      {"a chunk longer than the data", Grown(good, 34, 0x01000000)},
      {"a wrong signature byte", Patched(good, 1, 'Q')},
      {"a header whose CRC fails", Patched(good, 17, 0x7F)},
      {"pixel data whose CRC fails", Patched(good, idat + 10, uint8_t(good[idat + 10] ^ 0x55))},
      {"a side past the bound", with_ihdr(kPngMaxSide + 1, 2)},
      {"more pixels than the bound", with_ihdr(8000, 8000)},
      {"a zero width", with_ihdr(0, 48)},
      {"a BMP", EncodeBmp24(Gradient(4, 4))},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodePng(c.bytes)) << c.what;
}

// A text chunk that claims nearly 2 GB in an 82-byte file (found by fuzzing): refused
// without libpng allocating what it claims. Measured in a child process, whose peak memory
// is its own.
TEST(PngTest, AChunkClaimingGigabytesAllocatesNothingLikeIt) {
  std::vector<uint8_t> b = EncodePng(Gradient(24, 24), true);
  b.resize(33);  // signature and header
  const uint8_t text[] = {0x71, 0x00, 0x00, 0x04, 't', 'E', 'X', 't', 'g', 0x0B, 0xFC, 0x61, 0x05};
  b.insert(b.end(), std::begin(text), std::end(text));
  b.resize(82, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(DecodePng(b) ? 1 : 0);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "KiB at the peak";
}

TEST(ResampleTest, GivesExactlyTheAskedSize) {
  const Image src = Gradient(80, 60);
  const int sizes[][2] = {{80, 60}, {360, 270}, {67, 51}, {1, 1}, {2880, 3}, {3, 500}, {81, 59}};
  for (const auto& s : sizes) {
    Image out = Resample(src, s[0], s[1]);
    EXPECT_EQ(out.width, s[0]);
    EXPECT_EQ(out.height, s[1]);
    EXPECT_EQ(out.argb.size(), size_t(s[0]) * size_t(s[1]));
  }
  EXPECT_EQ(Resample(src, 80, 60).argb, src.argb);  // the same size changes nothing
  EXPECT_TRUE(Resample(src, 0, 10).argb.empty());
  EXPECT_TRUE(Resample(Image(), 10, 10).argb.empty());
}

TEST(ResampleTest, ShrinkingAveragesTheArea) {
  Image src(3, 1);
  src.at(0, 0) = 0xFF000000u;
  src.at(1, 0) = 0xFF0000FFu;
  src.at(2, 0) = 0xFF00FF00u;
  // Two output pixels over three: the middle one split half and half.
  Image out = Resample(src, 2, 1);
  EXPECT_EQ(out.at(0, 0), 0xFF000055u);  // (0 * 1 + 255 * 0.5) / 1.5
  EXPECT_EQ(out.at(1, 0), 0xFF00AA55u);
}

// Growing is Catmull-Rom: exact at the source pixels' centres, and a step stays a step (its
// overshoot clamped, never wrapping past black or white).
TEST(ResampleTest, EnlargingIsExactAtTheSourcePixelsAndClampsItsOvershoot) {
  Image src(6, 1);
  const uint32_t grey[] = {0, 0, 255, 255, 40, 200};
  for (int x = 0; x < 6; ++x) src.at(x, 0) = 0xFF000000u | grey[x] * 0x010101u;
  const Image out = Resample(src, 18, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(out.at(3 * x + 1, y), src.at(x, 0)) << x << "," << y;
  for (int x = 1; x < 9; ++x) EXPECT_GE(out.at(x, 1) & 0xFF, out.at(x - 1, 1) & 0xFF) << "the step at " << x;
  for (uint32_t p : out.argb) EXPECT_EQ(p >> 24, 255u);
}

// An opaque red square on a see-through field whose hidden colour is black: no shrinking or
// enlarging may pull the red at its edge towards black (the dark fringe of straight-alpha
// filtering), and the edge is soft.
TEST(ResampleTest, EdgesKeepTheirColourAndFadeOut) {
  Image src(40, 40, kClear);
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x) src.at(x, y) = kRed;
  for (auto [w, h] : {std::pair{17, 17}, std::pair{29, 31}, std::pair{95, 95}, std::pair{7, 9}}) {
    Image out = Resample(src, w, h);
    int partial = 0;
    for (uint32_t p : out.argb) {
      if (Alpha(p) == 0) {
        EXPECT_EQ(p, 0u);
        continue;
      }
      EXPECT_EQ(p & 0xFFFFFFu, 0xFF0000u) << std::hex << p << " at " << w << "x" << h;
      if (Alpha(p) < 255) ++partial;
    }
    EXPECT_GT(partial, 0) << w << "x" << h;
    EXPECT_EQ(Alpha(out.at(w / 2, h / 2)), 255u);
    EXPECT_EQ(Alpha(out.at(0, 0)), 0u);
  }
}

std::vector<uint8_t> Archive(const std::vector<QDAPackEntry>& entries) { return QDAPack(entries, false); }

TEST(LoadLargePictureTest, ReadsTheEntryAtItsFactorAndResamplesIt) {
  Image ball(60, 60, kClear);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (std::hypot(x + 0.5 - 30, y + 0.5 - 30) < 28) ball.at(x, y) = 0xFF2040C0u;
  const std::vector<uint8_t> archive =
      Archive({{"ball0@2x.png", EncodePng(ball, true)}, {"ball0@3x.png", EncodePng(Gradient(90, 90), true)}});

  std::optional<Image> same = LoadLargePicture(archive, "ball0.bmp", 2, 60, 60);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->argb, ball.argb);
  std::optional<Image> drawn = LoadLargePicture(archive, "BALL0.BMP", 2, 48, 48);  // names as the reader takes them
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->width, 48);
  EXPECT_EQ(drawn->height, 48);
  EXPECT_EQ(drawn->at(24, 24), 0xFF2040C0u);
  EXPECT_EQ(drawn->at(0, 0), 0u);
  // The other factor is the other entry.
  std::optional<Image> other = LoadLargePicture(archive, "ball0.bmp", 3, 90, 90);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->argb, Gradient(90, 90).argb);
}

TEST(LoadLargePictureTest, MissingOrDamagedGivesNothing) {
  const std::vector<uint8_t> png = EncodePng(Gradient(60, 60), true);
  const std::vector<uint8_t> archive = Archive({{"ball0@2x.png", png},
                                                {"ball1@2x.png", std::vector<uint8_t>(png.begin(), png.end() - 40)},
                                                {"ball2@2x.png", EncodeBmp24(Gradient(60, 60))},
                                                {"ball3@2x.png", {}}});
  std::vector<uint8_t> cut_archive(archive.begin(), archive.begin() + archive.size() / 2);
  std::vector<uint8_t> not_archive = archive;
  not_archive[5] = 'X';  // "QDA0" no more
  const struct {
    const char* what;
    const std::vector<uint8_t>& archive;
    std::string name;
    double factor;
    int w, h;
  } cases[] = {
      {"no archive (the file is missing)", {}, "ball0.bmp", 2, 60, 60},
      {"not an archive", not_archive, "ball0.bmp", 2, 60, 60},
      {"an archive cut short", cut_archive, "ball3.bmp", 2, 60, 60},
      {"no entry at that factor", archive, "ball0.bmp", 3, 60, 60},
      {"no entry of that name", archive, "same0.bmp", 2, 60, 60},
      {"an entry cut short", archive, "ball1.bmp", 2, 60, 60},
      {"an entry that is no PNG", archive, "ball2.bmp", 2, 60, 60},
      {"an empty entry", archive, "ball3.bmp", 2, 60, 60},
      {"a zero size asked", archive, "ball0.bmp", 2, 0, 60},
      {"a size past any picture asked", archive, "ball0.bmp", 2, 60, 100000},
  };
  ASSERT_TRUE(LoadLargePicture(archive, "ball0.bmp", 2, 60, 60));
  for (const auto& c : cases) EXPECT_FALSE(LoadLargePicture(c.archive, c.name, c.factor, c.w, c.h)) << c.what;
}

}  // namespace
}  // namespace kumoyomi
