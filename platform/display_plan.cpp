/*
 * Decides where the show's frames go and what to do when the device is lost, leaving the device
 * calls to the opener and the reset callback. OpenDisplay settles the path; that path then steers
 * the picture rectangle, which frames are skipped and the answer to a lost device. Before a frame,
 * ReadyForFrame chains BeforeFrame, a reset where one is due and AfterReset into one yes or no.
 */
#include "platform/display_plan.h"

#include <algorithm>
#include <cstdint>

namespace kumoyomi {

PixelRect FitPicture(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // 64-bit: width * 480 overflows no int on any monitor, but costs nothing to keep safe.
  int w = width, h = height;
  // Cross-multiplied, so the proportions are compared without rounding. 1920x1080: 921600 >
  // 691200, so w = 1440 and left = 240. 1280x1024: 614400 is not above 655360, so h = 960 and top
  // = 32.
  if (int64_t{width} * kPictureHeight > int64_t{height} * kPictureWidth) {
    w = static_cast<int>(int64_t{height} * kPictureWidth / kPictureHeight);  // bars left and right
  } else {
    h = static_cast<int>(int64_t{width} * kPictureHeight / kPictureWidth);  // bars above and below
  }
  const int left = (width - w) / 2, top = (height - h) / 2;
  return {left, top, left + w, top + h};
}

PixelRect PictureRectFor(DisplayPath path, int width, int height) {
  switch (path) {
    case DisplayPath::kWindow: return FitPicture(width, height);
    case DisplayPath::kPreview: return {0, 0, std::max(width, 0), std::max(height, 0)};
    default: return {0, 0, kPictureWidth, kPictureHeight};
  }
}

bool DrawsFrame(DisplayPath path, uint64_t frame) { return path != DisplayPath::kPreview || frame % 3 == 0; }

namespace {
std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }
std::string At(const PixelRect& r) {
  return Size(r.width(), r.height()) + " at " + std::to_string(r.left) + "," + std::to_string(r.top);
}
}  // namespace

std::string DescribeDisplay(DisplayPath path, const PixelRect& picture, int width, int height) {
  switch (path) {
    case DisplayPath::kFullScreen: return "full-screen " + Size(kPictureWidth, kPictureHeight);
    case DisplayPath::kPreview: return "preview " + Size(width, height);
    default: return "window " + Size(width, height) + " picture " + At(picture);
  }
}

DisplayPath OpenDisplay(DisplayOpener& opener, int width, int height, DisplayChoice choice) {
  if (choice == DisplayChoice::kSwitchTo640x480) {
    std::string why;
    if (!opener.OffersShowMode()) {
      why = "the display offers no 640x480 A8R8G8B8 mode";
    } else {
      why = opener.OpenFullScreen();
      // An empty string is success; any other text becomes the reason in the log line, and the
      // window path is tried next.
      if (why.empty()) return DisplayPath::kFullScreen;
    }
    opener.Log("Show in a window, not full screen (" + why + "): " +
               DescribeDisplay(DisplayPath::kWindow, FitPicture(width, height), width, height));
  }
  const std::string failed = opener.OpenWindow();
  // Fatal does not return, so kWindow is answered only for a window that opened.
  if (!failed.empty()) opener.Fatal(failed);
  return DisplayPath::kWindow;
}

DeviceStep BeforeFrame(DisplayPath path, DeviceLevel level) {
  if (level == DeviceLevel::kOk) return DeviceStep::kDraw;
  if (path == DisplayPath::kFullScreen) return DeviceStep::kEnd;
  switch (level) {
    case DeviceLevel::kLost: return DeviceStep::kDraw;
    case DeviceLevel::kNotReset: return DeviceStep::kReset;
    default: return DeviceStep::kEnd;
  }
}

DeviceStep AfterReset(DeviceLevel level) {
  // Lost again between the check and the reset: draw unseen and try at the next frame.
  return level == DeviceLevel::kOk || level == DeviceLevel::kLost ? DeviceStep::kDraw : DeviceStep::kEnd;
}

bool ReadyForFrame(DisplayPath path, DeviceLevel level, const std::function<DeviceLevel()>& reset) {
  DeviceStep step = BeforeFrame(path, level);
  // reset is called at most once, and only for kNotReset; a device that is merely lost is not
  // touched.
  if (step == DeviceStep::kReset) step = AfterReset(reset());
  return step == DeviceStep::kDraw;
}

}  // namespace kumoyomi
