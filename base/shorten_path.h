#pragma once
#include <string>

namespace kumoyomi {

// Shortens a path for display: up to 25 UTF-16 units it is returned whole; a longer one
// becomes its first 5 units, "..." and its last 17 units.
std::u16string ShortenPath(const std::u16string& path);

}  // namespace kumoyomi
