// The larger pictures through the Windows build of libpng and zlib (built from Debian's
// source by scripts/deps): a picture read back from an archive, and damaged data refused
// through libpng's error path rather than ending the program.
#include <gtest/gtest.h>

#include <vector>

#include "codec/png.h"
#include "saver/archive/qda_writer.h"
#include "saver/show/picture_sources.h"

namespace kumoyomi {
namespace {

TEST(PictureSourcesWin, ReadsAndRefusesThroughLibpng) {
  Image img(90, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x) img.at(x, y) = x < 45 ? 0xFF3080C0u : (y % 2 ? 0x80FF0000u : 0u);
  const std::vector<uint8_t> png = EncodePng(img, true);
  ASSERT_FALSE(png.empty());
  std::vector<uint8_t> damaged = png;
  damaged.resize(damaged.size() / 2);
  const std::vector<uint8_t> archive =
      QDAPack(std::vector<QDAPackEntry>{{"same3@3x.png", png}, {"same4@3x.png", damaged}}, false);

  std::optional<Image> same = LoadLargePicture(archive, "same3.bmp", 3, 90, 60);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->argb, img.argb);
  std::optional<Image> smaller = LoadLargePicture(archive, "same3.bmp", 3, 45, 30);
  ASSERT_TRUE(smaller);
  EXPECT_EQ(smaller->at(10, 10), 0xFF3080C0u);
  EXPECT_FALSE(LoadLargePicture(archive, "same4.bmp", 3, 90, 60));
  EXPECT_FALSE(DecodePng(damaged));
}

}  // namespace
}  // namespace kumoyomi
