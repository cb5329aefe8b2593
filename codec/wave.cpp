/*
 * Reads and writes RIFF WAVE files held in memory. ParseWave walks the chunks once, noting the
 * format fields and where the samples lie, then tests them against the playable limits and copies
 * the samples last, so a refused file costs no copy. EncodeWave16 goes the other way, writing a
 * 44-byte header and then the samples. Both handle numbers byte by byte, low byte first, so the
 * header fields do not depend on the host's byte order.
 */
#include "codec/wave.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kumoyomi {
namespace {

// No bounds check here: the caller must have made sure that at + 4 bytes exist.
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
bool Is(std::span<const uint8_t> b, size_t at, const char (&id)[5]) {
  return std::memcmp(&b[at], id, 4) == 0;
}

}  // namespace

std::optional<WaveData> ParseWave(std::span<const uint8_t> bytes, std::string* why) {
  auto refuse = [why](std::string reason) -> std::optional<WaveData> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // The length test comes first because the two tags and the size read below lie in the first 12
  // bytes.
  if (bytes.size() < 12 || !Is(bytes, 0, "RIFF") || !Is(bytes, 8, "WAVE"))
    return refuse("RIFF WAVE ファイルではありません");
  // Chunks end where the RIFF chunk says, or earlier where the file does.
  const size_t end = size_t(std::min<uint64_t>(bytes.size(), 8 + uint64_t(Le32(bytes, 4))));

  bool have_format = false, have_data = false;
  size_t data_at = 0, data_size = 0;  // copied only once the wave is known to be playable
  WaveData w;
  // A tail too short for an 8-byte chunk header ends the walk without an error.
  for (size_t at = 12; at + 8 <= end;) {
    const uint64_t size = Le32(bytes, at + 4);
    const size_t body = at + 8;
    // Compared with what is left rather than added to body, so a huge size cannot wrap; body <=
    // end holds here.
    if (size > end - body) return refuse("チャンクが途中で切れています");
    // The first "fmt " and the first "data" chunk count, in either order; repeats and other chunks
    // are stepped over.
    if (Is(bytes, at, "fmt ") && !have_format) {
      if (size < 16) return refuse("fmt チャンクが短すぎます");
      w.format_tag = Le16(bytes, body);
      w.channels = Le16(bytes, body + 2);
      w.samples_per_sec = Le32(bytes, body + 4);
      w.avg_bytes_per_sec = Le32(bytes, body + 8);
      w.block_align = Le16(bytes, body + 12);
      w.bits_per_sample = Le16(bytes, body + 14);
      have_format = true;
    } else if (Is(bytes, at, "data") && !have_data) {
      data_at = body;
      data_size = size_t(size);
      have_data = true;
    }
    // A 5-byte chunk at 12 has its body at 20 and the next header at 26. The pad byte may carry at
    // one past end, which the loop condition absorbs.
    at = body + size_t(size) + (size & 1);  // chunks are padded to an even length
  }
  if (!have_format) return refuse("fmt チャンクがありません");
  if (!have_data) return refuse("data チャンクがありません");
  if (w.format_tag != 1) return refuse("PCM ではありません (形式 " + std::to_string(w.format_tag) + ")");
  if (w.channels != 1 && w.channels != 2)
    return refuse("チャンネル数 " + std::to_string(w.channels) + " には対応していません");
  if (w.bits_per_sample != 8 && w.bits_per_sample != 16)
    return refuse("量子化ビット数 " + std::to_string(w.bits_per_sample) + " には対応していません");
  // Also keeps the remainder below from dividing by zero: after the checks above, the product is
  // 1, 2 or 4.
  if (w.block_align != w.channels * w.bits_per_sample / 8)
    return refuse("ブロックサイズ " + std::to_string(w.block_align) + " がチャンネル数とビット数に合いません");
  if (w.samples_per_sec < kWaveMinRate || w.samples_per_sec > kWaveMaxRate)
    return refuse("サンプリング周波数 " + std::to_string(w.samples_per_sec) + " Hz は範囲 (" +
                  std::to_string(kWaveMinRate) + "～" + std::to_string(kWaveMaxRate) + " Hz) の外です");
  // With 4-byte frames, 1003 bytes become 1000 and the broken last frame is dropped.
  const size_t whole = data_size - data_size % w.block_align;  // whole frames only
  if (whole == 0) return refuse("音のデータが 1 フレーム分もありません");
  if (whole < kWaveMinBytes)
    return refuse("音のデータが " + std::to_string(whole) + " バイトしかありません (" +
                  std::to_string(kWaveMinBytes) + " バイト以上が必要です)");
  if (whole > kWaveMaxBytes)
    return refuse("音のデータが " + std::to_string(whole) + " バイトあり、大きすぎます (" +
                  std::to_string(kWaveMaxBytes) + " バイトまで)");
  // The rate is derived, so a writer's slip there does not matter.
  w.avg_bytes_per_sec = w.samples_per_sec * w.block_align;
  w.data.assign(bytes.begin() + ptrdiff_t(data_at), bytes.begin() + ptrdiff_t(data_at + whole));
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
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8.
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
