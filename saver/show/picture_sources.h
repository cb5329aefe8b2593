#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "base/shipped_files.h"
#include "codec/image.h"
namespace kumoyomi {
// The archive of the larger pictures, beside data.qda in the data folder.
inline constexpr std::u16string_view kLargePicturesArchive = kLargeArchiveFile;
// The shipped factor the show draws from at scale s: the smallest shipped factor >= s,
// else the largest; 1 means the 640x480 pictures of data.qda (s <= 1).
double ChoosePictureFactor(double s);
// The picture `name` (the entry name used in data.qda, e.g. "Haikei.bmp", "same3.bmp")
// from the large-picture archive's bytes at that factor, resampled with a good
// down-filter (premultiplied alpha) to exactly width x height pixels. Its alpha is the
// picture's own (transparent where the 640x480 picture is pure black). nullopt when
// the archive, the entry or its data is missing or damaged (the caller then scales the
// 640x480 picture up).
std::optional<Image> LoadLargePicture(const std::vector<uint8_t>& large_archive,
                                      const std::string& name, double factor,
                                      int width, int height);
}  // namespace kumoyomi
