#pragma once
// The two file formats the show reads: 24-bit BMP and 16-bit PCM mono RIFF WAVE.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"

namespace assetgen {

// Bottom-up rows padded to 4 bytes; the alpha of the pixels is dropped.
std::vector<uint8_t> EncodeBmp24(const kumoyomi::Image& img);
std::vector<uint8_t> EncodeWave16(const std::vector<int16_t>& samples, uint32_t rate);
// Writes the bytes; false (with a message on stderr) when the file cannot be written.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace assetgen
