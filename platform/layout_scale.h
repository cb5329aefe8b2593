#pragma once
// The show's 640x480 layout drawn at another size: every layout coordinate v lands on the
// device pixel round(v * s), and a span [v, v + w) covers round((v + w) * s) - round(v * s)
// pixels, so nothing moves by more than half a device pixel and spans that touch in the
// layout still touch on the screen.
#include <cmath>
#include <string>

#include "platform/display_plan.h"

namespace kumoyomi {

struct LayoutScale {
  double s = 1.0;

  int Px(double v) const { return static_cast<int>(std::lround(v * s)); }
  // A layout span's device pixels from its start.
  int Span(double v, double w) const { return Px(v + w) - Px(v); }
  bool Unit() const { return s == 1.0; }
};

// The scale the frame is drawn at: the window path draws at its picture's width over 640 when
// that is larger (a picture smaller than the layout is drawn at 640x480 and scaled down);
// full screen and the preview draw at 640x480.
double ScaleFor(DisplayPath path, const PixelRect& picture);

// The back buffer the frame is drawn into at that scale: the picture's own size when the
// scale is above 1, else 640x480.
struct BufferSize {
  int width = kPictureWidth, height = kPictureHeight;
  bool operator==(const BufferSize&) const = default;
};
BufferSize BufferFor(DisplayPath path, const PixelRect& picture);

// "2.25 picture 1440x1080" for the trace: the scale and the size the frame is drawn at.
std::string DescribeScale(DisplayPath path, const PixelRect& picture);

}  // namespace kumoyomi
