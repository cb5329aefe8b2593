#include "codec/wave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kumoyomi {
namespace {

using Bytes = std::vector<uint8_t>;

void PutLe(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

Bytes Chunk(const char* id, const Bytes& body, bool pad = true) {
  Bytes out(id, id + 4);
  PutLe(out, uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  if (pad && body.size() % 2) out.push_back(0);
  return out;
}

Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t extra = 0) {
  Bytes f;
  const uint16_t align = uint16_t(channels * bits / 8);
  PutLe(f, tag, 2);
  PutLe(f, channels, 2);
  PutLe(f, rate, 4);
  PutLe(f, rate * align, 4);
  PutLe(f, align, 2);
  PutLe(f, bits, 2);
  if (extra) {
    PutLe(f, uint32_t(extra - 2), 2);
    f.resize(f.size() + extra - 2, 0);
  }
  return Chunk("fmt ", f);
}

Bytes Riff(std::initializer_list<Bytes> chunks, int64_t size_override = -1) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes out = {'R', 'I', 'F', 'F'};
  PutLe(out, size_override >= 0 ? uint32_t(size_override) : uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

const Bytes kSamples = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(ParseWave, ReadsPcmFormatsAndWalksChunks) {
  struct Case {
    const char* what;
    Bytes file;
    uint16_t channels, bits;
    Bytes data;
  };
  const Case cases[] = {
      {"16-bit stereo", Riff({Fmt(1, 2, 44100, 16), Chunk("data", kSamples)}), 2, 16, kSamples},
      {"8-bit mono", Riff({Fmt(1, 1, 22050, 8), Chunk("data", {9, 8, 7})}), 1, 8, {9, 8, 7}},
      {"fmt with cbSize", Riff({Fmt(1, 1, 8000, 16, 2), Chunk("data", kSamples)}), 1, 16, kSamples},
      {"odd unknown chunk and its pad byte",
       Riff({Chunk("LIST", {'a', 'b', 'c'}), Fmt(1, 1, 8000, 16), Chunk("junk", {1}), Chunk("data", kSamples)}),
       1, 16, kSamples},
      {"data before fmt", Riff({Chunk("data", kSamples), Fmt(1, 2, 8000, 8)}), 2, 8, kSamples},
      {"odd data chunk last, no pad byte", Riff({Fmt(1, 1, 8000, 8), Chunk("data", {1, 2, 3}, false)}), 1, 8, {1, 2, 3}},
      {"a partial last frame is dropped", Riff({Fmt(1, 2, 8000, 16), Chunk("data", {1, 2, 3, 4, 5, 6})}), 2, 16,
       {1, 2, 3, 4}},
      {"bytes after the RIFF chunk are ignored",
       [] {
         Bytes b = Riff({Fmt(1, 1, 8000, 8), Chunk("data", {4, 5})});
         b.insert(b.end(), {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF});
         return b;
       }(),
       1, 8, {4, 5}},
  };
  for (const Case& c : cases) {
    const auto wave = ParseWave(c.file);
    ASSERT_TRUE(wave.has_value()) << c.what;
    EXPECT_EQ(wave->format_tag, 1) << c.what;
    EXPECT_EQ(wave->channels, c.channels) << c.what;
    EXPECT_EQ(wave->bits_per_sample, c.bits) << c.what;
    EXPECT_EQ(wave->block_align, c.channels * c.bits / 8) << c.what;
    EXPECT_EQ(wave->avg_bytes_per_sec, wave->samples_per_sec * wave->block_align) << c.what;
    EXPECT_EQ(wave->data, c.data) << c.what;
  }
  EXPECT_EQ(ParseWave(Riff({Fmt(1, 2, 44100, 16), Chunk("data", kSamples)}))->samples_per_sec, 44100u);
}

TEST(ParseWave, RejectsWhatItCannotPlay) {
  const Bytes good = Riff({Fmt(1, 1, 8000, 16), Chunk("data", kSamples)});
  Bytes bad_align = good;
  bad_align[12 + 8 + 12] = 3;  // block_align
  struct Case { const char* what; Bytes file; };
  const Case cases[] = {
      {"empty", {}},
      {"not RIFF", [&] { Bytes b = good; b[0] = 'X'; return b; }()},
      {"not WAVE", [&] { Bytes b = good; b[8] = 'A'; return b; }()},
      {"IEEE float", Riff({Fmt(3, 1, 8000, 32), Chunk("data", kSamples)})},
      {"extensible", Riff({Fmt(0xFFFE, 1, 8000, 16, 22), Chunk("data", kSamples)})},
      {"24-bit", Riff({Fmt(1, 1, 8000, 24), Chunk("data", {1, 2, 3, 4, 5, 6})})},
      {"three channels", Riff({Fmt(1, 3, 8000, 8), Chunk("data", {1, 2, 3})})},
      {"rate 0", Riff({Fmt(1, 1, 0, 8), Chunk("data", {1, 2, 3})})},
      {"block align wrong", bad_align},
      {"fmt too short", Riff({Chunk("fmt ", {1, 0, 1, 0}), Chunk("data", kSamples)})},
      {"no fmt", Riff({Chunk("data", kSamples)})},
      {"no data", Riff({Fmt(1, 1, 8000, 8)})},
      {"empty data", Riff({Fmt(1, 1, 8000, 8), Chunk("data", {})})},
      {"data cut short", Bytes(good.begin(), good.end() - 1)},
      {"RIFF smaller than its data", Riff({Fmt(1, 1, 8000, 16), Chunk("data", kSamples)}, 4 + 24 + 8 + 4)},
      {"chunk size huge", Riff({Fmt(1, 1, 8000, 16), Chunk("data", kSamples), Bytes{'L', 'I', 'S', 'T', 0xFF, 0xFF, 0xFF, 0x7F}})},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParseWave(c.file).has_value()) << c.what;
}

}  // namespace
}  // namespace kumoyomi
