/*
 * Works out the drawing scale, back buffer size and trace text, the last two resting on ScaleFor.
 */
#include "platform/layout_scale.h"

#include <cstdio>

namespace kumoyomi {

// Width alone decides: a window picture 1440 wide gives 1440 / 640 = 2.25, and one of 640 or less
// gives 1.
double ScaleFor(DisplayPath path, const PixelRect& picture) {
  if (path != DisplayPath::kWindow || picture.width() <= kPictureWidth) return 1.0;
  return double(picture.width()) / double(kPictureWidth);
}

BufferSize BufferFor(DisplayPath path, const PixelRect& picture) {
  if (ScaleFor(path, picture) == 1.0) return {};
  return {picture.width(), picture.height()};
}

std::string DescribeScale(DisplayPath path, const PixelRect& picture) {
  const BufferSize buffer = BufferFor(path, picture);
  char text[64];
  std::snprintf(text, sizeof text, "%.6g picture %dx%d", ScaleFor(path, picture), buffer.width, buffer.height);
  return text;
}

}  // namespace kumoyomi
