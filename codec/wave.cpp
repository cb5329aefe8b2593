#include "codec/wave.h"

#include <algorithm>
#include <cstring>

namespace kumoyomi {
namespace {

uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
bool Is(std::span<const uint8_t> b, size_t at, const char (&id)[5]) {
  return std::memcmp(&b[at], id, 4) == 0;
}

}  // namespace

std::optional<WaveData> ParseWave(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12 || !Is(bytes, 0, "RIFF") || !Is(bytes, 8, "WAVE")) return std::nullopt;
  // Chunks end where the RIFF chunk says, or earlier where the file does.
  const size_t end = size_t(std::min<uint64_t>(bytes.size(), 8 + uint64_t(Le32(bytes, 4))));

  bool have_format = false, have_data = false;
  WaveData w;
  for (size_t at = 12; at + 8 <= end;) {
    const uint64_t size = Le32(bytes, at + 4);
    const size_t body = at + 8;
    if (size > end - body) return std::nullopt;  // truncated
    if (Is(bytes, at, "fmt ") && !have_format) {
      if (size < 16) return std::nullopt;
      w.format_tag = Le16(bytes, body);
      w.channels = Le16(bytes, body + 2);
      w.samples_per_sec = Le32(bytes, body + 4);
      w.avg_bytes_per_sec = Le32(bytes, body + 8);
      w.block_align = Le16(bytes, body + 12);
      w.bits_per_sample = Le16(bytes, body + 14);
      have_format = true;
    } else if (Is(bytes, at, "data") && !have_data) {
      w.data.assign(bytes.begin() + ptrdiff_t(body), bytes.begin() + ptrdiff_t(body + size));
      have_data = true;
    }
    at = body + size_t(size) + (size & 1);  // chunks are padded to an even length
  }
  if (!have_format || !have_data) return std::nullopt;
  if (w.format_tag != 1 || (w.channels != 1 && w.channels != 2) ||
      (w.bits_per_sample != 8 && w.bits_per_sample != 16) || w.samples_per_sec == 0 ||
      w.block_align != w.channels * w.bits_per_sample / 8)
    return std::nullopt;
  // The rate is derived, so a writer's slip there does not matter.
  w.avg_bytes_per_sec = w.samples_per_sec * w.block_align;
  w.data.resize(w.data.size() - w.data.size() % w.block_align);  // whole frames only
  if (w.data.empty()) return std::nullopt;
  return w;
}

std::vector<uint8_t> EncodeWave16(const std::vector<int16_t>& samples, uint32_t rate) {
  const uint32_t data_bytes = uint32_t(samples.size()) * 2;
  std::vector<uint8_t> b;
  b.reserve(44 + data_bytes);
  auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
  auto le = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  tag("RIFF");
  le(36 + data_bytes, 4);
  tag("WAVE");
  tag("fmt ");
  le(16, 4);
  le(1, 2);  // PCM
  le(1, 2);  // mono
  le(rate, 4);
  le(rate * 2, 4);
  le(2, 2);
  le(16, 2);
  tag("data");
  le(data_bytes, 4);
  for (int16_t s : samples) le(uint16_t(s), 2);
  return b;
}

}  // namespace kumoyomi
