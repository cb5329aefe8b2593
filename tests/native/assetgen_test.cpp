// Runs the asset generator (built beside this test binary) and checks what the show relies
// on: sizes, the see-through black, the shark's headings, playable waves, repeatable output,
// the 640x480 pictures unchanged, the larger pictures' sizes and alpha.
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

#include "base/sha256.h"
#include "codec/bmp.h"
#include "codec/png.h"
#include "codec/resample.h"
#include "saver/show/picture_factors.h"
#include "saver/show/picture_sources.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, which the callers' size checks or
// comparisons then report.
std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The caller must make sure that four bytes exist at the offset. The cast keeps a top byte of 128
// or more from being shifted into the sign bit of an int.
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
  // This check comes first because the header reads below reach up to offset 33.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  uint32_t offset = Le32(b, 10);
  // A top-down picture stores a negative height; read as int, it is refused by the h <= 0 test.
  int w = int(Le32(b, 18)), h = int(Le32(b, 22));
  if (Le32(b, 14) != 40 || Le16(b, 28) != 24 || Le32(b, 30) != 0 || w <= 0 || h <= 0) return false;
  size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  // The exact size match also keeps the row loop inside the buffer. A 30 pixel row has 90 bytes of
  // colour and a stride of 92.
  if (offset + stride * h != b.size() || Le32(b, 2) != b.size()) return false;
  out.w = w;
  out.h = h;
  out.px.assign(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    // The file's last row is the top of the picture, so y = 0 reads row h - 1. Each pixel is
    // stored blue, green, red.
    const uint8_t* row = &b[offset + stride * size_t(h - 1 - y)];
    for (int x = 0; x < w; ++x) out.px[size_t(y) * w + x] = row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
  }
  return true;
}

fs::path GeneratorPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "kumoyomi_assetgen"; }
fs::path ToolPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "kumoyomi"; }

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  return pclose(p) == 0 ? out : "failed: " + out;
}

class AssetgenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Generate(false); }
  // The larger pictures take seconds to draw: only the suite that looks at them has them made.
  static void Generate(bool large) {
    dir_ = fs::temp_directory_path() / ("kumoyomi_assetgen_test_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    if (!fs::exists(GeneratorPath())) return;
    const std::string large_option = large ? " --large " + (dir_ / "large").string() : "";
    status_ = std::system((GeneratorPath().string() + large_option + " " + (dir_ / "a").string()).c_str());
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

  static kumoyomi::Image Large(const std::string& name, double factor) {
    const std::string entry = kumoyomi::LargePictureEntryName(name, factor);
    std::optional<kumoyomi::Image> img = kumoyomi::DecodePng(ReadAll(dir_ / "large" / entry));
    EXPECT_TRUE(img) << entry;
    return img ? *img : kumoyomi::Image();
  }

  // Static, since GoogleTest creates a new fixture object for each test.
  static inline fs::path dir_;
  static inline int status_ = -1;
};

TEST_F(AssetgenTest, EveryPictureHasItsSize) {
  struct Case {
    std::string name;
    int min_w, max_w, min_h, max_h;
  };
  // Both limits are inclusive, and equal limits demand an exact size.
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
    // The mask drops the decoder's top byte, as Rgb24 holds only the three colours.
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
  // ASSERT stops at the first black pixel; EXPECT could report up to 307200 of them.
  for (uint32_t p : Picture("Haikei.bmp").px) ASSERT_NE(p, 0u) << "Haikei.bmp";
  for (int i = 0; i < 4; ++i) {
    Rgb24 ball = Picture("ball" + std::to_string(i) + ".bmp");
    ASSERT_EQ(ball.w, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        // Distances run from pixel centres to the ball's centre at (15, 15). The radius of 13.5
        // leaves the outer 1.5 pixels of the rim unchecked.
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
    // The weights add up to 1, so luma runs from 0 to 255. The band from 110 to 150 is accepted
    // for neither kind of ball.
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
    // Pictures 0 to 7 step up by 45 degrees, 8 to 15 step down from 360. Picture 2 is at 90 and
    // heads 180; picture 10 is at 270 and also heads 180.
    double angle = k < 8 ? 45.0 * k : 360.0 - 45.0 * (k - 8);
    double heading = k < 8 ? angle + 90 : angle - 90;
    Rgb24 img = Picture("same" + std::to_string(k) + ".bmp");
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        uint32_t p = img.at(x, y);
        // Pure black is see-through and must not count as an eye. The comma expression keeps both
        // sums and the count under the same condition.
        if (p != 0 && (p >> 16) + ((p >> 8) & 255) + (p & 255) < 100) sx += x + 0.5, sy += y + 0.5, ++n;
      }
    // Without a dark pixel the averages below would divide by zero.
    ASSERT_GT(n, 0) << k;
    double ex = sx / n - img.w / 2.0, ey = sy / n - img.h / 2.0;
    // Headings count clockwise from straight up, and y grows downwards: 0 gives (0, -1), 90 gives
    // (1, 0) and 180 gives (0, 1).
    double hx = std::sin(heading * kPi / 180), hy = -std::cos(heading * kPi / 180);
    // The quotient is the cosine of the angle between the eyes' offset and the heading; 0.95
    // allows about 18 degrees. A picture one sector off, at 45 degrees, gives about 0.71 and
    // fails.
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
    // The fixed offsets below assume a 16-byte fmt chunk with the data chunk directly behind it,
    // which puts the samples at byte 44.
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
    // Two bytes per mono sample: 4410 bytes at 22050 Hz would last 0.1 seconds.
    double sec = bytes / 2.0 / rate;
    EXPECT_GE(sec, c.min_sec) << c.name;
    EXPECT_LE(sec, c.max_sec) << c.name;
    // Starts and ends silent, so playing it does not click.
    EXPECT_EQ(int16_t(Le16(b, 44)), 0) << c.name;
    // The cast restores the sign: 0xFFF0 is -16 and passes, where the unsigned 65520 would not.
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

// data.qda's pictures are the ones every earlier release shipped, byte for byte: the Part's
// reader and earlier tools read them unchanged.
TEST_F(AssetgenTest, The640x480PicturesStayByteForByte) {
  const std::pair<const char*, const char*> kShipped[] = {
      {"Haikei.bmp", "4ceb00f0079a53e9326a5e03af01eafd601a768c1fe800cdd44702acd6cd26d0"},
      {"No0.bmp", "87cf9a18f9c8a4b2b47cb8cb82e909d2bbaa132c2f91a6dbc83f79034de9d143"},
      {"No1.bmp", "54227e7d6dacf33ac2659adbe324f29b556680fa0a2c6b8848541425cab80404"},
      {"No10.bmp", "17b3583a73c5216cb761330c247c231c077a3cb9e8c2fa267e1f26fbb56c2cbc"},
      {"No11.bmp", "360558cca0b84c3acf007805f2777c3924cc7e3e2dec08c95475c9b57145603c"},
      {"No2.bmp", "6c86499288479dfbcb8c8f8ac8223da84bacbf00bb27d79de83d4187c88bf6fb"},
      {"No3.bmp", "44d6f9e11b83f041d83008b6fa779f1122cb697ae9bf9e3816d0b93d59ac4c30"},
      {"No4.bmp", "1be64b064b06522d66e27892a30f5e69d26bb81ccb5809dbdc9ffe5357d4256a"},
      {"No5.bmp", "1e49d318f401488671361bb6b9f96548b478c9089f0cba602c487959651a8274"},
      {"No6.bmp", "bad65b7ba5892ea369d033461429eef605967c50d0c65410631fa0bbf6a387e1"},
      {"No7.bmp", "b73f88aaf504025004ad25de9d4ec6f06e56381ad02f416aba40afbda8cf9380"},
      {"No8.bmp", "ad63b3a3c5b01ddc0a8d1da829260f667a61d9d37ecdfc8e09900ff81403e975"},
      {"No9.bmp", "e53a8ad597fd38e0503c633794c0d144ed63aa186975418d2754ac3a7dd737d1"},
      {"Point1.bmp", "f5a6fe07ef5f78c60f0648e47a15532b0a6e2a7d8da8f5f3e622a8e3eebc795b"},
      {"Point2.bmp", "2925d0701839df3ae6473ef6f8869ec95d1905486b43418eac638b9fdc3646a8"},
      {"bakuhatu.bmp", "00f91ee749e5da9c1f9b9a0f7ac3075e5ee960aa8856c451de992a90d609aafd"},
      {"ball0.bmp", "473770d734a4234c7dc70944a93483f66f618f24cbeb4853a08c37c75f261f46"},
      {"ball1.bmp", "8bd8390ddba99ad787e7255d5fcf37f7c4dd264953b85ae94ab834938be29a04"},
      {"ball2.bmp", "a5da6eba536ff39318e7926e787a3e112c30f6c06973751d736e7df26dbcde86"},
      {"ball3.bmp", "d234008383fdcf082f51a33fd7293337f29d255017217dbcb821a042ee9b9190"},
      {"same0.bmp", "003681909d35fbbb55ef8172f6eba7097766bce5e6d3dee135b86ecc38f3dfc9"},
      {"same1.bmp", "3a51f4280a45d7d68fa817391b5bb9c38e777c74765f82991a68ad939e612c94"},
      {"same10.bmp", "dd69b45ec5e8750c702fa0b06b1990acdcc871f326b9d896ae2b2328348ffb4f"},
      {"same11.bmp", "3a51f4280a45d7d68fa817391b5bb9c38e777c74765f82991a68ad939e612c94"},
      {"same12.bmp", "003681909d35fbbb55ef8172f6eba7097766bce5e6d3dee135b86ecc38f3dfc9"},
      {"same13.bmp", "65f5c2179d271e376ead37acea518641fc8ad146e6ef251bf48f756ad35b4b82"},
      {"same14.bmp", "5e3d42e7385e5585845fbf1a185ef83cadeabca02ecaf15bbf73ddd98df03b0c"},
      {"same15.bmp", "acd340e4d4b46154e6d61f5fd1868075fe68b600fbb6c459291520a130dda828"},
      {"same2.bmp", "dd69b45ec5e8750c702fa0b06b1990acdcc871f326b9d896ae2b2328348ffb4f"},
      {"same3.bmp", "7648201c14db20c3b730b6b81822f28414eb2c45852819ed7719dac7ef7f11cb"},
      {"same4.bmp", "a0ccc815289c0520fd3e1244c2eaa59ded66c130c750556ec272532cb7c25038"},
      {"same5.bmp", "acd340e4d4b46154e6d61f5fd1868075fe68b600fbb6c459291520a130dda828"},
      {"same6.bmp", "5e3d42e7385e5585845fbf1a185ef83cadeabca02ecaf15bbf73ddd98df03b0c"},
      {"same7.bmp", "65f5c2179d271e376ead37acea518641fc8ad146e6ef251bf48f756ad35b4b82"},
      {"same8.bmp", "a0ccc815289c0520fd3e1244c2eaa59ded66c130c750556ec272532cb7c25038"},
      {"same9.bmp", "7648201c14db20c3b730b6b81822f28414eb2c45852819ed7719dac7ef7f11cb"},
  };
  for (const auto& [name, sha] : kShipped)
    EXPECT_EQ(kumoyomi::ToLowerHex(kumoyomi::Sha256(ReadAll(dir_ / "a" / name))), sha) << name;
}

class LargeAssetgenTest : public AssetgenTest {
 protected:
  static void SetUpTestSuite() { Generate(true); }
};

// Every picture at every shipped factor, each side its 640x480 side times the factor rounded
// up; the background opaque, the others see-through exactly where their 640x480 picture is
// black, with soft edges whose colour is the picture's own, not pulled towards black.
TEST_F(LargeAssetgenTest, LargerPicturesMatchTheirSmallOnes) {
  std::vector<std::string> names = {"Haikei.bmp", "bakuhatu.bmp", "Point1.bmp", "Point2.bmp"};
  for (int i = 0; i < 4; ++i) names.push_back("ball" + std::to_string(i) + ".bmp");
  for (int k = 0; k < 16; ++k) names.push_back("same" + std::to_string(k) + ".bmp");
  for (int j = 0; j < 12; ++j) names.push_back("No" + std::to_string(j) + ".bmp");
  for (const std::string& name : names) {
    const Rgb24 small = Picture(name);
    for (double f : kumoyomi::kShippedPictureFactors) {
      const std::string what = kumoyomi::LargePictureEntryName(name, f);
      const kumoyomi::Image big = Large(name, f);
      ASSERT_EQ(big.width, kumoyomi::LargePictureSide(small.w, f)) << what;
      ASSERT_EQ(big.height, kumoyomi::LargePictureSide(small.h, f)) << what;
      if (name == "Haikei.bmp") {
        for (uint32_t p : big.argb) ASSERT_EQ(p >> 24, 255u) << what;
        continue;
      }
      // Drawn back down to 640x480, the alpha falls on the key.
      const kumoyomi::Image down = kumoyomi::Resample(big, small.w, small.h);
      auto keyed = [&](int x, int y) {
        return x < 0 || y < 0 || x >= small.w || y >= small.h || small.at(x, y) == 0;
      };
      for (int y = 0; y < small.h; ++y)
        for (int x = 0; x < small.w; ++x) {
          const uint32_t a = down.at(x, y) >> 24;
          int keyed_around = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) keyed_around += keyed(x + dx, y + dy);
          if (keyed_around == 9) EXPECT_EQ(a, 0u) << what << " at " << x << "," << y;
          else if (keyed_around == 0) EXPECT_GE(a, 230u) << what << " at " << x << "," << y;
          else if (keyed(x, y)) EXPECT_LE(a, 170u) << what << " at " << x << "," << y;
          else EXPECT_GE(a, 85u) << what << " at " << x << "," << y;
        }
      int partial = 0;
      for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) {
          const uint32_t p = big.at(x, y), a = p >> 24;
          if (a == 0) {
            ASSERT_EQ(p, 0u) << what;
            continue;
          }
          if (a == 255) continue;
          ++partial;
          // Colours blended towards black would darken with the alpha: a faint edge pixel is
          // about as light as the darkest opaque pixel near it (shading allows a little less).
          if (a > 160) continue;
          auto luma = [](uint32_t v) { return 0.299 * (v >> 16 & 255) + 0.587 * (v >> 8 & 255) + 0.114 * (v & 255); };
          double low = 256;
          for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
              const int nx = x + dx, ny = y + dy;
              if (nx >= 0 && ny >= 0 && nx < big.width && ny < big.height && big.at(nx, ny) >> 24 == 255)
                low = std::min(low, luma(big.at(nx, ny)));
            }
          if (low <= 255) {
            EXPECT_GE(luma(p), 0.75 * low - 4) << what << " at " << x << "," << y;
          }
        }
      EXPECT_GE(partial, (big.width + big.height) / 2) << what << ": the edge is not soft";
    }
  }
}

// The archive as dist packs it (the tool's packer, stored), read by the tool and by the show.
TEST_F(LargeAssetgenTest, LargeArchiveReadsThroughTheToolAndTheShow) {
  ASSERT_TRUE(fs::exists(ToolPath())) << "build kumoyomi first";
  const fs::path archive = dir_ / "data_large.qda";
  ASSERT_EQ(Output("LC_ALL=C " + ToolPath().string() + " qda pack " + archive.string() + " --stored " +
                (dir_ / "large").string() + "/*.png"),
            "");
  const std::string list = Output(ToolPath().string() + " qda list " + archive.string());
  int entries = 0;
  for (size_t at = 0; (at = list.find('\n', at)) != std::string::npos; ++at) ++entries;
  EXPECT_EQ(entries, 36 * int(std::size(kumoyomi::kShippedPictureFactors)));
  const std::string shark = kumoyomi::LargePictureEntryName("same3.bmp", 3);
  const std::vector<uint8_t> png = ReadAll(dir_ / "large" / shark);
  EXPECT_NE(list.find(shark + "\t" + std::to_string(png.size()) + "\t" + std::to_string(png.size()) + "\n"),
            std::string::npos)
      << list.substr(0, 400);
  ASSERT_EQ(Output(ToolPath().string() + " qda extract " + archive.string() + " " + shark + " -o " +
                (dir_ / "extracted.png").string()),
            "");
  EXPECT_EQ(ReadAll(dir_ / "extracted.png"), png);

  // At the factor's own size the show gets the picture exactly as drawn.
  std::optional<kumoyomi::Image> background = kumoyomi::LoadLargePicture(ReadAll(archive), "Haikei.bmp", 2.25, 1440, 1080);
  ASSERT_TRUE(background);
  EXPECT_EQ(background->argb, Large("Haikei.bmp", 2.25).argb);
}

}  // namespace
