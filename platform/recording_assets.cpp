/*
 * Generates simple pictures, a picture archive and a silent wave file in memory, so a run needs no
 * real asset files. Each picture is drawn from its name, encoded as a 24-bit BMP and stored
 * uncompressed in the archive in the order of the name list. The file formats are written byte by
 * byte at fixed offsets into zeroed buffers, so header fields that are not set stay 0.
 */
#include "platform/recording_assets.h"

#include <cstring>

namespace kumoyomi {
namespace {

// Little-endian: 0x01020304 is stored as 04 03 02 01. The buffer must already reach past the last
// byte written.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}

// A filled disc of colour on black, the transparent colour of the show's pictures.
Image Disc(int w, int h, uint32_t rgb) {
  Image image(w, h, 0);
  // Pixel centres are measured from the middle of the grid: with w = 32 the centre is 15.5, and
  // column 0 lies 15.5 / 16 of a radius away, so the disc just touches the edges.
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x - cx) / (w / 2.0), dy = (y - cy) / (h / 2.0);
      if (dx * dx + dy * dy <= 1.0) image.at(x, y) = 0xFF000000u | rgb;
    }
  return image;
}

// atoi stops at the first non-digit, so "same12.bmp" with prefix 4 gives 12.
int Number(const std::string& name, size_t prefix) { return std::atoi(name.c_str() + prefix); }

}  // namespace

std::vector<uint8_t> EncodeBmp24(const Image& image) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 6 needs 18 bytes and takes 20.
  const size_t stride = (size_t(image.width) * 3 + 3) & ~size_t(3);
  const size_t data = stride * size_t(image.height);
  std::vector<uint8_t> out(54 + data, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, uint32_t(out.size()));
  Put32(out, 10, 54);
  Put32(out, 14, 40);
  Put32(out, 18, uint32_t(image.width));
  Put32(out, 22, uint32_t(image.height));
  Put16(out, 26, 1);
  Put16(out, 28, 24);
  Put32(out, 34, uint32_t(data));
  for (int y = 0; y < image.height; ++y) {
    // A positive height in the header means bottom-up rows, so the image's top row is written
    // last. Pixels are stored blue, green, red, and alpha is dropped.
    uint8_t* row = out.data() + 54 + stride * size_t(image.height - 1 - y);
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.at(x, y);
      row[3 * x] = uint8_t(p);
      row[3 * x + 1] = uint8_t(p >> 8);
      row[3 * x + 2] = uint8_t(p >> 16);
    }
  }
  return out;
}

std::vector<uint8_t> WriteStoredArchive(const std::vector<ArchiveEntry>& entries) {
  // The data follows a 256-byte header and one 268-byte record per entry: with two entries the
  // first file starts at 792 and, if it has 100 bytes, the second at 892.
  size_t offset = 256 + 268 * entries.size();
  std::vector<uint8_t> out(offset, 0);
  std::memcpy(out.data() + 4, "QDA0", 4);
  Put32(out, 8, uint32_t(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = 256 + 268 * i;
    // The current end of the buffer is where this entry's bytes will go, so it has to be recorded
    // before they are appended.
    Put32(out, at, uint32_t(out.size()));
    Put32(out, at + 4, uint32_t(entries[i].bytes.size()));
    // Both size fields are equal because the bytes are stored as they are.
    Put32(out, at + 8, uint32_t(entries[i].bytes.size()));
    // The name field has 256 bytes; copying at most 255 keeps a terminating zero.
    std::memcpy(out.data() + at + 12, entries[i].name.data(), std::min<size_t>(entries[i].name.size(), 255));
    out.insert(out.end(), entries[i].bytes.begin(), entries[i].bytes.end());
  }
  return out;
}

std::vector<std::string> ShowPictureNames() {
  std::vector<std::string> names = {"Haikei.bmp"};
  for (int i = 0; i < 4; ++i) names.push_back("ball" + std::to_string(i) + ".bmp");
  for (int i = 0; i < 16; ++i) names.push_back("same" + std::to_string(i) + ".bmp");
  names.push_back("bakuhatu.bmp");
  names.push_back("Point1.bmp");
  names.push_back("Point2.bmp");
  for (int i = 0; i < 12; ++i) names.push_back("No" + std::to_string(i) + ".bmp");
  return names;
}

Image StandInPicture(const std::string& name) {
  if (name == "Haikei.bmp") {
    Image image(640, 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const int dx = x - 240, dy = y - 240;
        const bool pool = dx * dx + dy * dy <= 225 * 225;
        // The row shade adds at most 58 to the blue byte 0xA0, so it does not carry into green.
        image.at(x, y) = pool ? 0xFF1060A0u + uint32_t(y / 8) : 0xFF203040u;
      }
    return image;
  }
  if (name.rfind("ball", 0) == 0) {
    static const uint32_t colours[4] = {0xFFE040, 0x60E060, 0xD03030, 0x3040C0};
    return Disc(32, 32, colours[Number(name, 4) & 3]);
  }
  if (name.rfind("same", 0) == 0) {
    const int k = Number(name, 4);
    // Multiples of 4 are wide, numbers with remainder 2 are tall, and odd ones are square.
    const int w = k % 4 == 0 ? 80 : k % 4 == 2 ? 40 : 64;
    const int h = k % 4 == 0 ? 40 : k % 4 == 2 ? 80 : 64;
    Image image = Disc(w, h, 0x8090A0);
    // A light fin that shows which picture is drawn.
    for (int y = 0; y < h / 4; ++y)
      for (int x = 0; x < w / 4; ++x) image.at(w / 2 - w / 8 + x, h / 2 - h / 8 + y) = 0xFFF0F0F0u - uint32_t(k);
    return image;
  }
  if (name == "bakuhatu.bmp") return Disc(40, 40, 0xFF8020);
  if (name == "Point1.bmp") return Disc(12, 12, 0xFFFFFF);
  if (name == "Point2.bmp") return Disc(6, 6, 0xC0C0C0);
  // The number goes into the blue byte, so each of these discs has its own colour.
  if (name.rfind("No", 0) == 0) return Disc(16, 16, 0x404040 + uint32_t(Number(name, 2)));
  return Image(8, 8, 0xFF808080u);
}

std::vector<uint8_t> StandInArchive() {
  std::vector<ArchiveEntry> entries;
  for (const std::string& name : ShowPictureNames()) entries.push_back({name, EncodeBmp24(StandInPicture(name))});
  return WriteStoredArchive(entries);
}

std::vector<uint8_t> StandInWave() {
  const uint32_t samples = 441;  // 10 ms of silence, 16-bit mono at 44.1 kHz
  std::vector<uint8_t> out(44 + samples * 2, 0);
  std::memcpy(out.data(), "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 + 882 bytes in total give 918.
  Put32(out, 4, uint32_t(out.size() - 8));
  std::memcpy(out.data() + 8, "WAVEfmt ", 8);
  Put32(out, 16, 16);
  Put16(out, 20, 1);
  Put16(out, 22, 1);
  Put32(out, 24, 44100);
  Put32(out, 28, 88200);
  Put16(out, 32, 2);
  Put16(out, 34, 16);
  std::memcpy(out.data() + 36, "data", 4);
  Put32(out, 40, samples * 2);
  return out;
}

}  // namespace kumoyomi
