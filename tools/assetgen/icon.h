#pragma once
// The programs' icon, drawn from the show's own art: the shark after a ball in the pool.
#include <cstdint>
#include <vector>

#include "codec/image.h"

namespace assetgen {

// The sizes the icon file holds, smallest first (Windows picks the one it needs).
inline constexpr int kIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};

// The icon at size x size pixels, straight ARGB with its coverage as alpha.
kumoyomi::Image MakeIcon(int size);

// A Windows icon file (.ico) of every size above, 32-bit with alpha (and the AND mask older
// readers need).
std::vector<uint8_t> EncodeIconFile();

}  // namespace assetgen
