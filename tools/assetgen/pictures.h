#pragma once
// Every picture of the show, drawn from code.
#include <string>
#include <vector>

#include "codec/image.h"
#include "tools/assetgen/raster.h"

namespace assetgen {

struct Picture {
  std::string name;  // the archive entry name, e.g. "ball0.bmp"
  kumoyomi::Image image;
};

// The colours the pictures are drawn to sit on; the keyed edges blend towards them.
inline constexpr Rgb kWater{44, 142, 190};
inline constexpr Rgb kDeck{222, 210, 186};
inline constexpr Rgb kColumn{234, 241, 244};

// Pool geometry of the background (pixels of the 640x480 screen).
inline constexpr double kPoolCx = 240, kPoolCy = 240;
inline constexpr double kRimInner = 205, kRimOuter = 219;

// Heading of shark picture k (0..15) in degrees, 0 up and clockwise: the tangent of its
// circle at the centre of the picture's sector, in its swimming direction.
double SharkHeading(int k);

// Shapes shared with the preview.
Sample BallSample(int kind, double cx, double cy, double radius, double x, double y);
Sample SharkSample(double heading, double cx, double cy, double scale, double x, double y);

kumoyomi::Image MakeBackground();
kumoyomi::Image MakeBall(int kind);
kumoyomi::Image MakeShark(int k);
kumoyomi::Image MakeExplosion();
kumoyomi::Image MakePoint1();
kumoyomi::Image MakePoint2();
kumoyomi::Image MakeNumber(int j);  // j at hour j, 0 at the top: shows 12 for 0

// The 36 pictures the show loads, in its loading order.
std::vector<Picture> MakeShowPictures();

}  // namespace assetgen
