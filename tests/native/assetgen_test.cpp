// Runs the asset generator (built beside this test binary) and checks what the show relies
// on: sizes, the see-through black, the shark's headings, playable waves, repeatable output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/bmp.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

struct Rgb24 {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xRRGGBB, top row first
  uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Only what the generator writes: 24-bit, uncompressed, bottom-up, rows padded to 4 bytes.
bool ParseBmp24(const std::vector<uint8_t>& b, Rgb24& out) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  uint32_t offset = Le32(b, 10);
  int w = int(Le32(b, 18)), h = int(Le32(b, 22));
  if (Le32(b, 14) != 40 || Le16(b, 28) != 24 || Le32(b, 30) != 0 || w <= 0 || h <= 0) return false;
  size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  if (offset + stride * h != b.size() || Le32(b, 2) != b.size()) return false;
  out.w = w;
  out.h = h;
  out.px.assign(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = &b[offset + stride * size_t(h - 1 - y)];
    for (int x = 0; x < w; ++x) out.px[size_t(y) * w + x] = row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
  }
  return true;
}

fs::path GeneratorPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "kumoyomi_assetgen"; }

class AssetgenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("kumoyomi_assetgen_test_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    if (!fs::exists(GeneratorPath())) return;
    status_ = std::system((GeneratorPath().string() + " " + (dir_ / "a").string()).c_str());
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  void SetUp() override {
    if (!fs::exists(GeneratorPath())) GTEST_SKIP() << "build kumoyomi_assetgen first";
    ASSERT_EQ(status_, 0);
  }
  static Rgb24 Picture(const std::string& name) {
    Rgb24 img;
    EXPECT_TRUE(ParseBmp24(ReadAll(dir_ / "a" / name), img)) << name;
    return img;
  }

  static inline fs::path dir_;
  static inline int status_ = -1;
};

TEST_F(AssetgenTest, EveryPictureHasItsSize) {
  struct Case {
    std::string name;
    int min_w, max_w, min_h, max_h;
  };
  std::vector<Case> cases = {{"Haikei.bmp", 640, 640, 480, 480},
                             {"bakuhatu.bmp", 30, 40, 30, 40},   {"Point1.bmp", 12, 32, 12, 32},
                             {"Point2.bmp", 4, 16, 4, 16}};
  for (int i = 0; i < 4; ++i) cases.push_back({"ball" + std::to_string(i) + ".bmp", 30, 30, 30, 30});
  for (int k = 0; k < 16; ++k) cases.push_back({"same" + std::to_string(k) + ".bmp", 40, 100, 40, 100});
  for (int j = 0; j < 12; ++j) cases.push_back({"No" + std::to_string(j) + ".bmp", 10, 60, 16, 48});
  for (const Case& c : cases) {
    Rgb24 img = Picture(c.name);
    // The show's own decoder reads it the same way.
    kumoyomi::Image decoded;
    ASSERT_EQ(kumoyomi::DecodeBmp(ReadAll(dir_ / "a" / c.name), decoded), kumoyomi::BmpStatus::kOk) << c.name;
    EXPECT_EQ(decoded.width, img.w) << c.name;
    EXPECT_EQ(decoded.height, img.h) << c.name;
    EXPECT_EQ(decoded.at(img.w / 2, img.h / 2) & 0xFFFFFFu, img.at(img.w / 2, img.h / 2)) << c.name;
    EXPECT_GE(img.w, c.min_w) << c.name;
    EXPECT_LE(img.w, c.max_w) << c.name;
    EXPECT_GE(img.h, c.min_h) << c.name;
    EXPECT_LE(img.h, c.max_h) << c.name;
  }
}

// Black is the see-through colour: the opaque background and the inside of every ball must
// never contain it, and a ball's corners must be see-through.
TEST_F(AssetgenTest, BlackOnlyWhereSeeThrough) {
  for (uint32_t p : Picture("Haikei.bmp").px) ASSERT_NE(p, 0u) << "Haikei.bmp";
  for (int i = 0; i < 4; ++i) {
    Rgb24 ball = Picture("ball" + std::to_string(i) + ".bmp");
    ASSERT_EQ(ball.w, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        double dx = x + 0.5 - 15, dy = y + 0.5 - 15;
        if (dx * dx + dy * dy < 13.5 * 13.5) EXPECT_NE(ball.at(x, y), 0u) << i << " " << x << "," << y;
      }
    EXPECT_EQ(ball.at(0, 0), 0u);
    EXPECT_EQ(ball.at(29, 29), 0u);
  }
}

TEST_F(AssetgenTest, LightBallsAreLightAndDarkBallsDark) {
  for (int i = 0; i < 4; ++i) {
    uint32_t p = Picture("ball" + std::to_string(i) + ".bmp").at(17, 17);
    double luma = 0.299 * (p >> 16) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255);
    if (i < 2) EXPECT_GT(luma, 150) << i;  // black characters on them
    else EXPECT_LT(luma, 110) << i;        // white characters on them
  }
}

// The shark's picture for each sector faces along its circle in its swimming direction:
// clockwise at angle a it heads a + 90, anticlockwise a - 90. Its eyes are the darkest
// pixels, so they tell where the head is.
TEST_F(AssetgenTest, SharkFacesAlongItsCircle) {
  const double kPi = 3.14159265358979323846;
  for (int k = 0; k < 16; ++k) {
    double angle = k < 8 ? 45.0 * k : 360.0 - 45.0 * (k - 8);
    double heading = k < 8 ? angle + 90 : angle - 90;
    Rgb24 img = Picture("same" + std::to_string(k) + ".bmp");
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        uint32_t p = img.at(x, y);
        if (p != 0 && (p >> 16) + ((p >> 8) & 255) + (p & 255) < 100) sx += x + 0.5, sy += y + 0.5, ++n;
      }
    ASSERT_GT(n, 0) << k;
    double ex = sx / n - img.w / 2.0, ey = sy / n - img.h / 2.0;
    double hx = std::sin(heading * kPi / 180), hy = -std::cos(heading * kPi / 180);
    EXPECT_GT((ex * hx + ey * hy) / std::hypot(ex, ey), 0.95) << "same" << k << ".bmp";
  }
}

TEST_F(AssetgenTest, WavesAreShortMonoPcm) {
  struct Case {
    std::string name;
    double min_sec, max_sec;
  };
  for (const Case& c : {Case{"hit.wav", 0.05, 0.2}, Case{"seikai.wav", 0.5, 1.5}}) {
    std::vector<uint8_t> b = ReadAll(dir_ / "a" / c.name);
    ASSERT_GE(b.size(), 44u) << c.name;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le16(b, 20), 1);  // PCM
    EXPECT_EQ(Le16(b, 22), 1);  // mono
    EXPECT_EQ(Le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    uint32_t rate = Le32(b, 24), bytes = Le32(b, 40);
    EXPECT_EQ(bytes, b.size() - 44);
    double sec = bytes / 2.0 / rate;
    EXPECT_GE(sec, c.min_sec) << c.name;
    EXPECT_LE(sec, c.max_sec) << c.name;
    // Starts and ends silent, so playing it does not click.
    EXPECT_EQ(int16_t(Le16(b, 44)), 0) << c.name;
    EXPECT_LT(std::abs(int16_t(Le16(b, b.size() - 2))), 64) << c.name;
  }
}

// The programs' icon: every size from 16 to 256 pixels, 32-bit, each image where its entry
// says, its colour rows and mask rows counted in the header's height as Windows expects.
TEST_F(AssetgenTest, IconHoldsEverySizeWindowsAsksFor) {
  const std::vector<uint8_t> ico = ReadAll(dir_ / "a" / "kumoyomi.ico");
  ASSERT_GE(ico.size(), 6u);
  ASSERT_EQ(Le16(ico, 0), 0);
  ASSERT_EQ(Le16(ico, 2), 1);
  const int count = Le16(ico, 4);
  ASSERT_GE(ico.size(), 6u + 16u * count);
  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) {
    const size_t e = 6 + 16 * size_t(i);
    const int w = ico[e] ? ico[e] : 256, h = ico[e + 1] ? ico[e + 1] : 256;
    sizes.push_back(w);
    SCOPED_TRACE(w);
    EXPECT_EQ(w, h);
    EXPECT_EQ(Le16(ico, e + 6), 32);
    const uint32_t bytes = Le32(ico, e + 8), at = Le32(ico, e + 12);
    ASSERT_LE(size_t(at) + bytes, ico.size());
    const size_t mask_stride = ((size_t(w) + 31) / 32) * 4;
    EXPECT_EQ(bytes, 40 + size_t(w) * w * 4 + mask_stride * w);
    EXPECT_EQ(Le32(ico, at), 40u);
    EXPECT_EQ(int(Le32(ico, at + 4)), w);
    EXPECT_EQ(int(Le32(ico, at + 8)), 2 * w);
    EXPECT_EQ(Le16(ico, at + 14), 32);
    // See-through corners, an opaque middle.
    const size_t rows = at + 40;
    EXPECT_EQ(ico[rows + 3], 0) << "bottom-left corner";
    EXPECT_EQ(ico[rows + (size_t(w / 2) * w + w / 2) * 4 + 3], 255) << "middle";
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 128, 256}));
}

TEST_F(AssetgenTest, SecondRunWritesTheSameBytes) {
  ASSERT_EQ(std::system((GeneratorPath().string() + " " + (dir_ / "b").string()).c_str()), 0);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "a")) {
    ++files;
    EXPECT_EQ(ReadAll(e.path()), ReadAll(dir_ / "b" / e.path().filename())) << e.path().filename();
  }
  EXPECT_EQ(files, 36 + 2 + 1);  // the pictures, the two sounds, the icon
}

}  // namespace
