/*
 * Checks that the built-in preview picture decodes to an opaque 320 by 240 image of more than one
 * colour, and that bytes which are no complete JPEG are refused.
 */
#include "saver/shell/preview_picture_win.h"

#include <gtest/gtest.h>

#include <vector>

namespace kumoyomi {
namespace {

TEST(PreviewPicture, TheCompiledInJpegDecodes) {
  Image img;
  ASSERT_TRUE(LoadPreviewPicture(img));
  EXPECT_EQ(img.width, 320);
  EXPECT_EQ(img.height, 240);
  // Opaque, and not one flat colour.
  uint32_t first = img.at(0, 0);
  bool varied = false;
  for (uint32_t p : img.argb) {
    EXPECT_EQ(p >> 24, 0xFFu);
    varied |= p != first;
    // Stops at the first pixel that is not opaque, instead of reporting up to 76,800 failures.
    if (p >> 24 != 0xFF) break;
  }
  EXPECT_TRUE(varied);
}

TEST(PreviewPicture, RejectsWhatIsNotAJpeg) {
  Image img;
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {'B', 'M', 0, 0},
      {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10},  // a header that stops short
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(DecodeJpeg(b, img));
    EXPECT_EQ(img.width, 0);
  }
}

}  // namespace
}  // namespace kumoyomi
