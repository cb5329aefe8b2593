/*
 * Cuts out a long path's middle: 30 units become 5 + 3 + 17 = 25.
 */
#include "base/shorten_path.h"

namespace kumoyomi {

std::u16string ShortenPath(const std::u16string& path) {
  if (path.size() <= 25) return path;
  return path.substr(0, 5) + u"..." + path.substr(path.size() - 17);
}

}  // namespace kumoyomi
