#pragma once
// RIFF WAVE files as the show's two sound effects use them: PCM, any rate, 8 or 16 bits.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kumoyomi {

struct WaveData {
  uint16_t format_tag = 1;  // WAVE_FORMAT_PCM
  uint16_t channels = 1;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
  std::vector<uint8_t> data;  // the "data" chunk
};

// A 16-bit PCM mono RIFF WAVE file of the samples.
std::vector<uint8_t> EncodeWave16(const std::vector<int16_t>& samples, uint32_t rate);

// Nothing when the bytes are not a playable PCM wave.
std::optional<WaveData> ParseWave(std::span<const uint8_t> bytes);

}  // namespace kumoyomi
