#pragma once
// Resampling pictures to the size they are drawn at.
#include "codec/image.h"

namespace kumoyomi {

// src (straight alpha) at exactly width x height: along each axis an area (box) filter where
// the picture shrinks and Catmull-Rom (sharp, exact at the source pixels) where it grows. Colours are averaged weighted
// by their alpha (premultiplied), so see-through pixels lend no colour to an edge and no
// dark fringe appears. The result is straight alpha again (Catmull-Rom's overshoot clamped);
// a fully see-through result pixel is 0. An empty picture, or a width or height below 1, gives an empty picture.
// Taken by value: a picture already at the size is handed back without a copy.
Image Resample(Image src, int width, int height);

}  // namespace kumoyomi
