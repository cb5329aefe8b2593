/*
 * Reads BMP pictures of 8, 16, 24 or 32 bits per pixel into opaque ARGB images, and writes images
 * as 24-bit BMP. DecodeBmp checks the signature, headers, depth and data extent in that order
 * before it allocates the picture, then builds the palette and converts row by row. Both
 * directions handle little-endian fields, rows padded to four bytes and the file's bottom-up row
 * order, while the image in memory has its top row first.
 */
#include "codec/bmp.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kumoyomi {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

// No bounds check here: DecodeBmp makes sure of the full 54 header bytes before it reads a field.
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

uint32_t Argb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }
// Copying the top bits into the low ones spreads 0 to 31 over the full 0 to 255: 31 gives 255, 16
// gives 132.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }

}  // namespace

BmpStatus DecodeBmp(std::span<const uint8_t> bytes, Image& out) {
  // Reset before any check, so a failed decode does not leave an earlier picture in out.
  out = Image();
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') return BmpStatus::kBadSignature;
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) return BmpStatus::kCorrupt;
  const uint32_t pixel_offset = Le32(bytes, 10);
  const uint32_t info_size = Le32(bytes, 14);
  // The sign comes from the 32-bit cast; the 64-bit type lets even the lowest height be negated
  // below without overflow.
  const int64_t width = int32_t(Le32(bytes, 18));
  const int64_t raw_height = int32_t(Le32(bytes, 22));
  const int bits = Le16(bytes, 28);
  // Depths outside 8 to 32, such as 1 or 4, are reported as a bad depth; odd ones between, such as
  // 12, as corrupt.
  if (bits < 8 || bits > 32) return BmpStatus::kBadDepth;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return BmpStatus::kCorrupt;
  // A negative height is a top-down picture; rows are then stored top row first.
  const bool bottom_up = raw_height > 0;
  const int64_t height = bottom_up ? raw_height : -raw_height;
  if (width <= 0 || height <= 0) return BmpStatus::kCorrupt;

  // Every row must lie inside the data; the last may lack its padding. Checked before the
  // picture is allocated, so that a lying size costs nothing.
  const uint64_t row_bytes = uint64_t(width) * uint64_t(bits / 8);
  // Rows are padded to a multiple of four: 5 pixels of 24 bits take 15 bytes, stored as 16.
  const uint64_t stride = (row_bytes + 3) & ~uint64_t(3);
  // The offset is compared first because the unsigned subtraction would wrap. The product fits in
  // 64 bits even for the largest width and height.
  if (pixel_offset > bytes.size() ||
      stride * uint64_t(height - 1) + row_bytes > bytes.size() - pixel_offset)
    return BmpStatus::kCorrupt;

  // The palette follows the info header (40 bytes, or a later version's longer one); colours
  // it does not hold are black.
  uint32_t palette[256];
  std::fill(std::begin(palette), std::end(palette), Argb(0, 0, 0));
  if (bits == 8) {
    // An unknown header size is not relied on; the palette is then looked for after 40 bytes.
    const bool known_info = info_size == 40 || info_size == 52 || info_size == 56 ||
                            info_size == 108 || info_size == 124;
    const size_t at = kFileHeaderSize + (known_info ? info_size : kInfoHeaderSize);
    // The palette stops where the pixels begin, so a short one does not take pixel data for
    // colours. An offset at or before the palette gives no such limit, and the end of the file
    // serves instead.
    const size_t end = std::min<size_t>(bytes.size(), pixel_offset > at ? pixel_offset : bytes.size());
    for (size_t i = 0; i < 256 && at + 4 * i + 3 < end; ++i) {
      const size_t p = at + 4 * i;
      palette[i] = Argb(bytes[p + 2], bytes[p + 1], bytes[p]);
    }
  }

  Image image{int(width), int(height)};
  for (int64_t y = 0; y < height; ++y) {
    // In a bottom-up file of 3 rows, picture row 0 is stored row 2.
    const size_t row_at = size_t(pixel_offset + stride * uint64_t(bottom_up ? height - 1 - y : y));
    const uint8_t* src = bytes.data() + row_at;
    uint32_t* dst = &image.argb[size_t(y) * size_t(width)];
    for (int64_t x = 0; x < width; ++x) {
      switch (bits) {
        case 8:
          dst[x] = palette[src[x]];
          break;
        case 16: {
          // Five bits per colour, red highest; the top bit is ignored.
          const uint32_t v = uint32_t(src[2 * x] | src[2 * x + 1] << 8);
          dst[x] = Argb(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
          break;
        }
        case 24:
          dst[x] = Argb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
          break;
        default:
          // The fourth byte is ignored: Argb makes each pixel opaque.
          dst[x] = Argb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
          break;
      }
    }
  }
  out = std::move(image);
  return BmpStatus::kOk;
}

namespace {

// Lowest byte first: 54 in four bytes is 36 00 00 00.
void PutLE(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const Image& img) {
  const uint32_t stride = (uint32_t(img.width) * 3 + 3) & ~3u;
  const uint32_t pixel_bytes = stride * uint32_t(img.height);
  std::vector<uint8_t> b;
  b.reserve(54 + pixel_bytes);
  b.push_back('B');
  b.push_back('M');
  // The file size: 14 + 40 header bytes, then the padded rows.
  PutLE(b, 54 + pixel_bytes, 4);
  PutLE(b, 0, 4);
  PutLE(b, 54, 4);
  PutLE(b, 40, 4);  // BITMAPINFOHEADER
  PutLE(b, uint32_t(img.width), 4);
  PutLE(b, uint32_t(img.height), 4);  // positive: bottom-up
  PutLE(b, 1, 2);
  PutLE(b, 24, 2);
  PutLE(b, 0, 4);  // BI_RGB
  PutLE(b, pixel_bytes, 4);
  PutLE(b, 2835, 4);  // 72 dpi
  PutLE(b, 2835, 4);
  PutLE(b, 0, 4);
  PutLE(b, 0, 4);
  for (int y = img.height - 1; y >= 0; --y) {
    size_t row_start = b.size();
    for (int x = 0; x < img.width; ++x) {
      uint32_t p = img.at(x, y);
      // Stored as blue, green, red; the alpha byte is dropped.
      b.push_back(uint8_t(p));
      b.push_back(uint8_t(p >> 8));
      b.push_back(uint8_t(p >> 16));
    }
    while (b.size() - row_start < stride) b.push_back(0);
  }
  return b;
}

}  // namespace kumoyomi
