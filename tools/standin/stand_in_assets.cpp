/*
 * Makes up the show's data files in memory: pictures drawn from their names, packed into an
 * archive, and a silent wave. StandInDataFiles gathers them under their relative paths, calling
 * StandInArchive, which asks StandInPicture for each start-up name. Nothing is read from disk, and
 * the same name gives the same picture each time.
 */
#include "tools/standin/stand_in_assets.h"

#include <cstring>

#include "base/shipped_files.h"
#include "codec/bmp.h"
#include "codec/wave.h"
#include "saver/archive/qda_writer.h"
#include "saver/show/picture_loads.h"

namespace kumoyomi {
namespace {

// A filled disc of colour on black, the transparent colour of the show's pictures.
Image Disc(int w, int h, uint32_t rgb) {
  // Offsets are measured from pixel centres, so the disc reaches all four edges: at width 32 the
  // centre is 15.5 and column 0 lies at -15.5 / 16, just inside.
  Image image(w, h, 0);
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x - cx) / (w / 2.0), dy = (y - cy) / (h / 2.0);
      if (dx * dx + dy * dy <= 1.0) image.at(x, y) = 0xFF000000u | rgb;
    }
  return image;
}

// Reads the digits after the prefix and stops at the dot; no digits give 0. Callers match the
// prefix first, which keeps the offset inside the name.
int Number(const std::string& name, size_t prefix) { return std::atoi(name.c_str() + prefix); }

}  // namespace

Image StandInPicture(const std::string& name) {
  if (name == "Haikei.bmp") {
    Image image(640, 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const int dx = x - 240, dy = y - 240;
        const bool pool = dx * dx + dy * dy <= 225 * 225;
        // The blue rises by one every 8 rows, at most to 0xDA within the pool, so it never carries
        // into green.
        image.at(x, y) = pool ? 0xFF1060A0u + uint32_t(y / 8) : 0xFF203040u;
      }
    return image;
  }
  if (name.rfind("ball", 0) == 0) {
    static const uint32_t colours[4] = {0xFFE040, 0x60E060, 0xD03030, 0x3040C0};
    // The mask keeps the index inside the four colours for any number.
    return Disc(32, 32, colours[Number(name, 4) & 3]);
  }
  if (name.rfind("same", 0) == 0) {
    const int k = Number(name, 4);
    // For example, 6 % 4 is 2, which gives 40 x 80.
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
  if (name.rfind("No", 0) == 0) return Disc(16, 16, 0x404040 + uint32_t(Number(name, 2)));
  // Any other name still gets a picture, a small opaque grey one.
  return Image(8, 8, 0xFF808080u);
}

std::vector<uint8_t> StandInArchive() {
  std::vector<QDAPackEntry> entries;
  for (const std::string& name : StartUpPictureNames()) entries.push_back({name, EncodeBmp24(StandInPicture(name))});
  return QDAPack(entries, /*compress=*/false);
}

std::vector<uint8_t> StandInWave() {
  return EncodeWave16(std::vector<int16_t>(441), 44100);  // 10 ms of silence
}

std::vector<StandInFile> StandInDataFiles() {
  const auto in_data = [](std::u16string_view name) {
    return std::u16string(kDataFolder) + u"\\" + std::u16string(name);
  };
  std::vector<StandInFile> files;
  files.push_back({in_data(kArchiveFile), StandInArchive()});
  files.push_back({in_data(kHitWave), StandInWave()});
  files.push_back({in_data(kSeikaiWave), StandInWave()});
  return files;
}

}  // namespace kumoyomi
