/*
 * Picks the shipped factor for a display scale and turns that archive entry into pixels of the
 * wanted size, giving nullopt when it cannot.
 */
#include "saver/show/picture_sources.h"

#include <iterator>
#include <utility>

#include "codec/png.h"
#include "codec/resample.h"
#include "saver/archive/qda.h"
#include "saver/show/picture_factors.h"

namespace kumoyomi {

double ChoosePictureFactor(double s) {
  if (!(s > 1)) return 1;  // NaN too: the 640x480 pictures
  // The factors ascend, so the first that fits is the smallest: 1.7 gives 2, while 5 falls through
  // to 4.5.
  for (double f : kShippedPictureFactors)
    if (f >= s) return f;
  return kShippedPictureFactors[std::size(kShippedPictureFactors) - 1];
}

std::optional<Image> LoadLargePicture(const std::vector<uint8_t>& large_archive, const std::string& name,
                                      double factor, int width, int height) {
  if (width <= 0 || height <= 0 || width > kPngMaxSide || height > kPngMaxSide) return std::nullopt;
  std::vector<uint8_t> entry;
  try {
    entry = QDAReadFromStream(large_archive, LargePictureEntryName(name, factor));
  } catch (const EQDAError&) {
    // Only archive errors become nullopt; other exceptions reach the caller.
    return std::nullopt;
  }
  std::optional<Image> source = DecodePng(entry);
  if (!source) return std::nullopt;
  return Resample(std::move(*source), width, height);
}

}  // namespace kumoyomi
