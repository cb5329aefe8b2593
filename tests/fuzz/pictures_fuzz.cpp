// libFuzzer target for the larger pictures: PNG decoding, the resampler over what it decodes,
// and LoadLargePicture over the input as the large-picture archive. Built by scripts/fuzz.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/png.h"
#include "codec/resample.h"
#include "saver/show/picture_sources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);

  // The input as one PNG, drawn smaller and larger (within reason, to keep runs short).
  if (std::optional<kumoyomi::Image> img = kumoyomi::DecodePng(bytes)) {
    if (uint64_t(img->width) * uint64_t(img->height) <= (1u << 20)) {
      kumoyomi::Resample(*img, img->width / 3 + 1, img->height * 3 / 2 + 1);
      kumoyomi::Resample(*img, img->width * 2 + 1, img->height / 2 + 1);
    }
  }

  // The input as the archive, asked for the background at a factor the seeds hold.
  const std::vector<uint8_t> archive(bytes.begin(), bytes.end());
  kumoyomi::LoadLargePicture(archive, "Haikei.bmp", 2, 40, 30);
  kumoyomi::LoadLargePicture(archive, "Haikei.bmp", 4.5, 7, 5);
  return 0;
}
