#pragma once
// The factors at which the larger pictures ship, and how they are named and sized in the
// large-picture archive. The asset generator and the show's loader share these.
#include <cmath>
#include <string>

namespace kumoyomi {

// Ascending. Each is the scale of common displays, which so draw from a source of their own
// size: 1.6 at 1024x768 and 1366x768, 2 at 1280x1024, 2.25 at 1920x1080, 3 at 2560x1440, 4.5
// at 3840x2160 (larger scales enlarge the 4.5 one).
inline constexpr double kShippedPictureFactors[] = {1.6, 2.0, 2.25, 3.0, 4.5};

// A side of a picture (pixels at 640x480) at a factor: rounded up, so that the source is
// never smaller than the picture appears.
inline int LargePictureSide(int side, double factor) { return int(std::ceil(side * factor - 1e-9)); }

// The entry of a picture at a factor: "Haikei.bmp" at 4.5 is "Haikei@4.5x.png", at 3
// "Haikei@3x.png".
inline std::string LargePictureEntryName(const std::string& name, double factor) {
  // Hundredths, written without the locale's decimal sign.
  const long c = std::lround(factor * 100);
  std::string f = std::to_string(c / 100);
  if (c % 100 != 0) {
    f += '.';
    f += std::to_string(c % 100 / 10);
    if (c % 10 != 0) f += std::to_string(c % 10);
  }
  return name.substr(0, name.rfind('.')) + "@" + f + "x.png";
}

}  // namespace kumoyomi
