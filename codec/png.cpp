#include "codec/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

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

// libpng's output callback. A vector that cannot grow ends the write through libpng's error.
void AppendBytes(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    out->insert(out->end(), data, data + n);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) png_error(png, "out of memory");
}

// Every chunk lies inside the data, the last being IEND. libpng reads on past a chunk whose
// length is too large for it (a "benign" error in its simplified reader) and allocates that
// length: a damaged tEXt chunk can ask for 2 GB. A whole file in memory can be checked first.
bool ChunksInside(std::span<const uint8_t> b) {
  size_t at = 8;
  while (b.size() - at >= 12) {
    const uint32_t length = uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
    if (length > 0x7FFFFFFFu || length > b.size() - at - 12) return false;
    const bool end = std::memcmp(&b[at + 4], "IEND", 4) == 0;
    at += 12 + size_t(length);
    if (end) return true;
  }
  return false;
}

}  // namespace

std::optional<Image> DecodePng(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0 || !ChunksInside(bytes)) return std::nullopt;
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
  if (img.width <= 0 || img.height <= 0 || img.width > kPngMaxSide || img.height > kPngMaxSide ||
      img.argb.size() != size_t(img.width) * size_t(img.height))
    return {};
  const int channels = with_alpha ? 4 : 3;
  std::vector<uint8_t> pixels(img.argb.size() * size_t(channels));
  for (size_t i = 0; i < img.argb.size(); ++i) {
    uint8_t* p = &pixels[i * size_t(channels)];
    const uint32_t v = img.argb[i];
    p[0] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v);
    if (with_alpha) p[3] = uint8_t(v >> 24);
  }
  std::vector<png_bytep> rows(size_t(img.height));
  for (int y = 0; y < img.height; ++y) rows[size_t(y)] = &pixels[size_t(y) * size_t(img.width) * size_t(channels)];
  std::vector<uint8_t> out;
  // The full write API, for a stronger compression than the simplified one's default (the
  // pictures ship in the zip): level 8 gives nearly all of level 9's gain in half its time.
  // Opaque pictures (the background) take the "up" filter alone, which packs them as tightly
  // as the adaptive choice and decodes in two thirds of the time; pictures with alpha pack
  // better adaptively. Nothing with a destructor is made between setjmp and the end.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8,
               with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 8);
  if (!with_alpha) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace kumoyomi
