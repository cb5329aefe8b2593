// Seed corpus for archive_fuzz: packer output holding small pictures of every depth, a bare
// picture, a wave file, and the name-prefixed and expander forms the target also reads.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "saver/archive/qda.h"
#include "saver/archive/qda_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, lowest first: Le(b, 1078, 4) adds hex 36 04 00 00. n may be at
// most 4, the width of v.
void Le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

Bytes Bmp(int bits, int w, int h) {
  // Rows are padded to a multiple of four bytes: 9 pixels of 16 bits need 18 bytes and take 20.
  const uint32_t stride = (uint32_t(w) * bits / 8 + 3) & ~3u;
  const uint32_t palette = bits == 8 ? 1024 : 0;
  Bytes b = {'B', 'M'};
  Le(b, 54 + palette + stride * h, 4);
  Le(b, 0, 4);
  Le(b, 54 + palette, 4);
  Le(b, 40, 4);
  Le(b, uint32_t(w), 4);
  Le(b, uint32_t(h), 4);
  Le(b, 1, 2);
  Le(b, uint32_t(bits), 2);
  // Thirty header bytes are written by now; the zeros complete the 54, and a zero compression
  // field means plain pixels.
  b.resize(54, 0);
  for (uint32_t i = 0; i < palette / 4; ++i) Le(b, i * 0x010203u, 4);
  for (int y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < stride; ++x) b.push_back(uint8_t((x / 7 + y / 3) % 4 == 0 ? 0 : x * 5 + y));
  }
  return b;
}

Bytes Wave() {
  Bytes b = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own first eight bytes: "WAVE", the whole fmt chunk, the data
  // chunk's header and its 64 bytes make 100.
  Le(b, 4 + 24 + 8 + 64, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Le(b, 16, 4);
  Le(b, 1, 2);
  Le(b, 1, 2);
  Le(b, 8000, 4);
  Le(b, 16000, 4);
  Le(b, 2, 2);
  Le(b, 16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Le(b, 64, 4);
  for (int i = 0; i < 64; ++i) b.push_back(uint8_t(i * 37));
  return b;
}

void Write(const std::string& dir, const char* name, const Bytes& b) {
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  // Buffered bytes may fail to reach the disk only at fclose, so its result counts too.
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  const std::vector<kumoyomi::QDAPackEntry> pictures = {
      {"Haikei.bmp", Bmp(24, 40, 30)}, {"ball0.bmp", Bmp(8, 16, 16)},
      {"No1.bmp", Bmp(16, 9, 7)},      {"same0.bmp", Bmp(32, 12, 12)},
  };
  const Bytes packed = kumoyomi::QDAPack(pictures, true);
  Write(dir, "packed.qda", packed);
  Write(dir, "stored.qda", kumoyomi::QDAPack(pictures, false));
  Write(dir, "picture.bmp", pictures[0].data);
  Write(dir, "sound.wav", Wave());

  // archive_fuzz takes the first byte as the name's length, so 9 must match the characters that
  // follow; the archive starts right after them.
  Bytes named = {9};
  for (char c : std::string("BALL0.BMP")) named.push_back(uint8_t(c));
  named.insert(named.end(), packed.begin(), packed.end());
  Write(dir, "named.bin", named);

  const Bytes& picture = pictures[1].data;
  // The target multiplies this little-endian count by 16 to get the expanded size. ball0.bmp has
  // 1334 bytes, so the count is 83 and the body is cut to 1328.
  Bytes expand = {uint8_t(picture.size() / 16), uint8_t(picture.size() / 16 >> 8)};
  const Bytes body(picture.begin(), picture.begin() + ptrdiff_t(picture.size() / 16 * 16));
  const Bytes blocks = kumoyomi::QDACompress(body);
  expand.insert(expand.end(), blocks.begin(), blocks.end());
  Write(dir, "blocks.bin", expand);
  return 0;
}
