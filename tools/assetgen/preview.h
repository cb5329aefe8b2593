#pragma once
// Pictures for people to look at, not shipped: a contact sheet of every picture and a mock
// frame of the show composed from the pictures the way the show composes them.
#include <vector>

#include "codec/image.h"
#include "tools/assetgen/pictures.h"

namespace assetgen {

// The show's pictures (MakeShowPictures order) on a grey checker so that
// the see-through black shows; small pictures also at twice their size.
kumoyomi::Image MakeContactSheet(const std::vector<Picture>& pictures);
// A 640x480 frame: background, clock dial and hands, texts' panels, shark, balls, explosion.
kumoyomi::Image MakeMockFrame(const std::vector<Picture>& pictures);

}  // namespace assetgen
