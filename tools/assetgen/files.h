#pragma once
// Writing the generated files (the encoders are the archive library's).
#include <cstdint>
#include <string>
#include <vector>

#include "codec/image.h"

namespace assetgen {

// Writes the bytes; false (with a message on stderr) when the file cannot be written.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace assetgen
