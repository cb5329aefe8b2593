#include "tools/assetgen/files.h"

#include <cstdio>

namespace assetgen {

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const kumoyomi::Image& img) {
  const uint32_t stride = (uint32_t(img.width) * 3 + 3) & ~3u;
  const uint32_t pixel_bytes = stride * uint32_t(img.height);
  std::vector<uint8_t> b;
  b.reserve(54 + pixel_bytes);
  b.push_back('B');
  b.push_back('M');
  Put32(b, 54 + pixel_bytes);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);  // BITMAPINFOHEADER
  Put32(b, uint32_t(img.width));
  Put32(b, uint32_t(img.height));  // positive: bottom-up
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);  // BI_RGB
  Put32(b, pixel_bytes);
  Put32(b, 2835);  // 72 dpi
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = img.height - 1; y >= 0; --y) {
    size_t row_start = b.size();
    for (int x = 0; x < img.width; ++x) {
      uint32_t p = img.at(x, y);
      b.push_back(uint8_t(p));
      b.push_back(uint8_t(p >> 8));
      b.push_back(uint8_t(p >> 16));
    }
    while (b.size() - row_start < stride) b.push_back(0);
  }
  return b;
}

std::vector<uint8_t> EncodeWave16(const std::vector<int16_t>& samples, uint32_t rate) {
  const uint32_t data_bytes = uint32_t(samples.size()) * 2;
  std::vector<uint8_t> b;
  b.reserve(44 + data_bytes);
  PutTag(b, "RIFF");
  Put32(b, 36 + data_bytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, rate);
  Put32(b, rate * 2);
  Put16(b, 2);
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, data_bytes);
  for (int16_t s : samples) Put16(b, uint16_t(s));
  return b;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "kumoyomi_assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::fprintf(stderr, "kumoyomi_assetgen: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace assetgen
