#pragma once
// PNG pictures (through libpng): the larger pictures of the show travel in this form.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec/image.h"

namespace kumoyomi {

// Bounds on what a PNG header can make the decoder allocate: far past the largest picture
// the show ships (2880 x 2160).
inline constexpr int kPngMaxSide = 8192;
inline constexpr uint64_t kPngMaxPixels = uint64_t(16) << 20;

// Decodes any PNG (every colour type, bit depth, palette, transparency chunk and interlace)
// to straight-alpha ARGB, top row first. nullopt for data that is not a whole, undamaged PNG
// (every chunk inside the data, up to its end chunk) or one larger than the bounds above.
std::optional<Image> DecodePng(std::span<const uint8_t> bytes);

// An 8-bit PNG of the picture: RGBA when with_alpha, else RGB (alpha dropped). Empty when
// libpng refuses the picture (zero or oversized).
std::vector<uint8_t> EncodePng(const Image& img, bool with_alpha);

}  // namespace kumoyomi
