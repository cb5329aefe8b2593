#pragma once
// Every picture of the show, drawn from code.
#include <functional>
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

// One picture as its drawing: the shader works in the pixels of the picture's size at
// 640x480, so the same drawing renders at any factor.
struct PictureRecipe {
  std::string name;  // the archive entry name
  int w = 0, h = 0;  // size at 640x480
  int ss = 1;        // samples per pixel and axis at 640x480
  bool keyed = false;  // see-through where black; else opaque everywhere
  Rgb edge;            // keyed: the colour the partly covered edge pixels blend towards
  Shader shader;
  // Where a drawing's edges are a pixel wide whatever the size (the deck's grout), its shader
  // for a larger factor; else `shader` serves every factor.
  std::function<Shader(double factor)> shader_at;
};

// The 36 pictures the show loads, in its loading order.
std::vector<PictureRecipe> ShowPictureRecipes();
// The picture at 640x480, as data.qda holds it (keyed pictures on exact black).
kumoyomi::Image DrawPicture(const PictureRecipe& r);
// The picture at a larger factor (each side LargePictureSide), with its coverage as a real
// alpha channel and unblended colours at its edges.
kumoyomi::Image DrawLargePicture(const PictureRecipe& r, double factor);

// Every recipe drawn at 640x480.
std::vector<Picture> MakeShowPictures();

}  // namespace assetgen
