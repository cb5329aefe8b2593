// The pictures of start-up prepared on worker threads: each outcome of one picture, and a batch
// that gives every picture exactly as preparing it alone does, however many threads it has.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "codec/bmp.h"
#include "codec/resample.h"
#include "codec/png.h"
#include "platform/texture.h"
#include "saver/archive/qda_writer.h"
#include "saver/show/picture_factors.h"
#include "saver/show/picture_loads.h"

namespace kumoyomi {
namespace {

using Outcome = PreparedPicture::Outcome;

// A disc on black (the key colour), of its own colour per seed.
Image Disc(int side, uint32_t seed) {
  Image img(side, side, 0xFF000000u);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0) < side * 0.4)
        img.at(x, y) = 0xFF000000u | (seed * 0x3D5A17u + uint32_t(x * 3 + y)) % 0xFFFFFFu | 0x10u;
  return img;
}

// The same picture keyed: black see-through.
Image Keyed(const Image& img) {
  Texture t(-1);
  t.LoadPixels(img, img.width, img.height);
  t.ColorKey(0, 0, img.width, img.height, 0);
  return t.pixels();
}

struct Fixture {
  std::vector<std::string> names;
  std::vector<Image> pictures;
  std::vector<uint8_t> archive, large;
};

// n pictures in data.qda; the larger archive holds the even ones at factor 2.
Fixture Pictures(int n) {
  Fixture f;
  std::vector<QDAPackEntry> small, big;
  for (int i = 0; i < n; ++i) {
    f.names.push_back("pic" + std::to_string(i) + ".bmp");
    f.pictures.push_back(Disc(20 + i, uint32_t(i)));
    small.push_back({f.names.back(), EncodeBmp24(f.pictures.back())});
    if (i % 2 == 0) {
      const int side = LargePictureSide(f.pictures.back().width, 2);
      big.push_back({LargePictureEntryName(f.names.back(), 2), EncodePng(Keyed(Disc(side, uint32_t(i) + 100)), true)});
    }
  }
  f.archive = QDAPack(small, false);
  f.large = QDAPack(big, false);
  return f;
}

TEST(PreparePictureTest, EachOutcome) {
  const Fixture f = Pictures(2);
  std::vector<uint8_t> not_bmp = EncodeBmp24(f.pictures[0]), deep = not_bmp;
  not_bmp[0] = 'X';
  deep[28] = 64;  // bits per pixel
  const std::vector<uint8_t> odd = QDAPack(std::vector<QDAPackEntry>{{"sig.bmp", not_bmp}, {"deep.bmp", deep}}, false);

  // At 1: the picture keyed, at its size.
  PreparedPicture unit = PreparePicture(f.archive, &f.large, "pic0.bmp", 1);
  ASSERT_EQ(unit.outcome, Outcome::kPixels);
  EXPECT_EQ(unit.width, 20);
  EXPECT_EQ(unit.pixels.argb, Keyed(f.pictures[0]).argb);
  // Above 1: from the larger source where it ships, else the picture scaled up.
  PreparedPicture large = PreparePicture(f.archive, &f.large, "pic0.bmp", 2);
  ASSERT_EQ(large.outcome, Outcome::kPixels);
  EXPECT_EQ(large.width, 20);
  EXPECT_EQ(large.pixels.argb, Keyed(Disc(40, 100)).argb);
  PreparedPicture scaled = PreparePicture(f.archive, &f.large, "pic1.bmp", 2);
  EXPECT_EQ(scaled.pixels.argb, Resample(Keyed(f.pictures[1]), 42, 42).argb);
  EXPECT_EQ(PreparePicture(f.archive, nullptr, "pic0.bmp", 2).pixels.argb,
            Resample(Keyed(f.pictures[0]), 40, 40).argb);

  PreparedPicture missing = PreparePicture(f.archive, &f.large, "none.bmp", 2);
  EXPECT_EQ(missing.outcome, Outcome::kFatal);
  EXPECT_FALSE(missing.error.empty());
  EXPECT_EQ(PreparePicture(odd, nullptr, "sig.bmp", 2).outcome, Outcome::kBadSignature);
  PreparedPicture too_deep = PreparePicture(odd, nullptr, "deep.bmp", 1);
  EXPECT_EQ(too_deep.outcome, Outcome::kFatal);
  EXPECT_EQ(too_deep.error, kBadBmpDepthMessage);
}

TEST(PictureBatchTest, EveryPictureAsPreparedAloneWithAnyNumberOfThreads) {
  const Fixture f = Pictures(24);
  std::vector<std::string> names = f.names;
  names.push_back("none.bmp");
  for (double scale : {1.0, 2.0, 2.25}) {
    for (unsigned threads : {0u, 1u, 4u, 64u}) {
      SCOPED_TRACE("scale " + std::to_string(scale) + ", " + std::to_string(threads) + " threads");
      PictureBatch batch(names, f.archive, &f.large, scale, threads);
      // Taken out of their order, as start-up does with the sharks after the balls.
      for (size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[(k * 7) % names.size()];
        std::optional<PreparedPicture> got = batch.Take(name);
        ASSERT_TRUE(got) << name;
        const PreparedPicture alone = PreparePicture(f.archive, &f.large, name, scale);
        EXPECT_EQ(got->outcome, alone.outcome) << name;
        EXPECT_EQ(got->width, alone.width) << name;
        EXPECT_EQ(got->pixels.argb, alone.pixels.argb) << name;
      }
      EXPECT_FALSE(batch.Take("pic0.bmp")) << "taken twice";
      EXPECT_FALSE(batch.Take("other.bmp")) << "not in the batch";
    }
  }
}

TEST(PictureBatchTest, ABatchLeftUntakenEndsCleanly) {
  const Fixture f = Pictures(24);
  for (unsigned threads : {0u, 2u, 8u}) {
    PictureBatch batch(f.names, f.archive, &f.large, 2.0, threads);
    ASSERT_TRUE(batch.Take(f.names[3]));
  }  // the rest never taken: the workers are joined, nothing waits
}

}  // namespace
}  // namespace kumoyomi
