#include "codec/png.h"

#include <png.h>

#include <cstring>

namespace kumoyomi {
namespace {

// The simplified API keeps its own setjmp inside libpng and reports errors as a zero
// return; this frees what it holds on every path.
struct PngImage {
  png_image image;
  PngImage() {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

std::optional<Image> DecodePng(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) return std::nullopt;
  const png_uint_32 w = png.image.width, h = png.image.height;
  if (w == 0 || h == 0 || w > kPngMaxSide || h > kPngMaxSide || uint64_t(w) * h > kPngMaxPixels)
    return std::nullopt;
  // BGRA bytes are 0xAARRGGBB words on a little-endian machine (both of ours).
  png.image.format = PNG_FORMAT_BGRA;
  Image out{int(w), int(h)};
  if (!png_image_finish_read(&png.image, nullptr, out.argb.data(), int(w * 4), nullptr)) return std::nullopt;
  return out;
}

std::vector<uint8_t> EncodePng(const Image& img, bool with_alpha) {
  if (img.width <= 0 || img.height <= 0 || img.argb.size() != size_t(img.width) * size_t(img.height)) return {};
  PngImage png;
  png.image.width = png_uint_32(img.width);
  png.image.height = png_uint_32(img.height);
  png.image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> rgb;
  const void* pixels = img.argb.data();
  int stride = img.width * 4;
  if (!with_alpha) {
    png.image.format = PNG_FORMAT_BGR;
    rgb.resize(img.argb.size() * 3);
    for (size_t i = 0; i < img.argb.size(); ++i) {
      rgb[3 * i] = uint8_t(img.argb[i]);
      rgb[3 * i + 1] = uint8_t(img.argb[i] >> 8);
      rgb[3 * i + 2] = uint8_t(img.argb[i] >> 16);
    }
    pixels = rgb.data();
    stride = img.width * 3;
  }
  // One pass into a buffer of the largest size the picture can take.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png.image);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, pixels, stride, nullptr)) return {};
  out.resize(size);
  return out;
}

}  // namespace kumoyomi
