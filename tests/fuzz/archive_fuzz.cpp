// libFuzzer target for everything that reads bytes from the data folder: the archive reader,
// the expander, BMP decoding and WAVE parsing. Built by scripts/fuzz, not by CMake.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "codec/bmp.h"
#include "codec/wave.h"
#include "saver/archive/qda.h"

namespace {

void ReadArchive(std::span<const uint8_t> archive, std::string_view name) {
  try {
    const std::vector<uint8_t> entry = kumoyomi::QDAReadFromStream(archive, name);
    kumoyomi::Image image;
    kumoyomi::DecodeBmp(entry, image);
  } catch (const kumoyomi::EQDAError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);

  // The whole input as an archive, asked for a name the seeds hold.
  ReadArchive(bytes, "Haikei.bmp");

  // The first byte tells how long a name precedes the archive.
  if (!bytes.empty()) {
    const size_t name_len = std::min<size_t>(bytes[0], bytes.size() - 1);
    ReadArchive(bytes.subspan(1 + name_len),
                std::string_view(reinterpret_cast<const char*>(data + 1), name_len));
  }

  // The input as one compressed entry; its size from the first two bytes keeps runs short.
  if (bytes.size() >= 2) {
    try {
      kumoyomi::QDAExpand(bytes.subspan(2), uint32_t(bytes[0] | bytes[1] << 8) * 16);
    } catch (const kumoyomi::EQDAError&) {
    }
  }

  kumoyomi::Image image;
  kumoyomi::DecodeBmp(bytes, image);
  kumoyomi::ParseWave(bytes);
  return 0;
}
