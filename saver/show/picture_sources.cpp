// Until the larger pictures ship, every scale draws from the 640x480 pictures.
#include "saver/show/picture_sources.h"

namespace kumoyomi {

double ChoosePictureFactor(double) { return 1.0; }

std::optional<Image> LoadLargePicture(const std::vector<uint8_t>&, const std::string&, double, int, int) {
  return std::nullopt;
}

}  // namespace kumoyomi
