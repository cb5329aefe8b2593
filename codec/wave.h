#pragma once
// RIFF WAVE files as the show's two sound effects use them: what a DirectSound buffer takes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// DirectSound's limits (DSBFREQUENCY_MIN/MAX, DSBSIZE_MIN/MAX): a buffer outside them is
// refused, and Wine's mixer divides by zero past the rate.
inline constexpr uint32_t kWaveMinRate = 100;
inline constexpr uint32_t kWaveMaxRate = 200000;
inline constexpr uint32_t kWaveMinBytes = 4;
inline constexpr uint32_t kWaveMaxBytes = 0x0FFFFFFF;

// Nothing when the bytes are not a PCM wave that DirectSound can play (1 or 2 channels, 8 or
// 16 bits, a matching block alignment, a rate and a size within the limits above, at least one
// whole frame); then why, in Japanese, for the log.
std::optional<WaveData> ParseWave(std::span<const uint8_t> bytes, std::string* why = nullptr);

}  // namespace kumoyomi
