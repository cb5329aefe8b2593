/*
 * Builds RIFF WAVE files in memory and checks which of them ParseWave accepts, what it returns for
 * those and what reason it gives for refusing the rest. Small builders nest: Fmt makes a format
 * chunk through Chunk, and Riff joins chunks under one header, so a case shows its own layout. One
 * table holds files to be read, the other files to be refused. The last test writes its headers by
 * hand into a large zeroed block, to try an oversized data chunk without filling it.
 */
#include "codec/wave.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kumoyomi {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, lowest first: 44100 is 0xAC44, so two bytes come out as 44 AC. n
// must not exceed 4, the width of v.
void PutLe(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// id must have four characters. The size field leaves out the pad byte: three bytes under LIST
// make 8 + 3 + 1 = 12 bytes with a stated size of 3.
Bytes Chunk(const char* id, const Bytes& body, bool pad = true) {
  Bytes out(id, id + 4);
  PutLe(out, uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  if (pad && body.size() % 2) out.push_back(0);
  return out;
}

// The align and byte rate are derived, so they agree with the other fields. extra counts bytes
// past the basic 16, the two of cbSize included, and must be 0 or at least 2: 22 writes a cbSize
// of 20 and 20 zero bytes.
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

// The RIFF size counts from WAVE onward, without the first eight bytes. An override changes only
// the stated size, never the bytes that follow.
Bytes Riff(std::initializer_list<Bytes> chunks, int64_t size_override = -1) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes out = {'R', 'I', 'F', 'F'};
  PutLe(out, size_override >= 0 ? uint32_t(size_override) : uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Eight bytes are whole frames in each format used with them: two of 16-bit stereo, four of 16-bit
// mono, eight of 8-bit mono.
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
      {"8-bit mono", Riff({Fmt(1, 1, 22050, 8), Chunk("data", {9, 8, 7, 6, 5})}), 1, 8, {9, 8, 7, 6, 5}},
      {"the smallest buffer: four bytes", Riff({Fmt(1, 1, 8000, 8), Chunk("data", {1, 2, 3, 4})}), 1, 8, {1, 2, 3, 4}},
      {"the lowest rate", Riff({Fmt(1, 1, 100, 16), Chunk("data", kSamples)}), 1, 16, kSamples},
      {"the highest rate", Riff({Fmt(1, 2, 200000, 16), Chunk("data", kSamples)}), 2, 16, kSamples},
      {"fmt with cbSize", Riff({Fmt(1, 1, 8000, 16, 2), Chunk("data", kSamples)}), 1, 16, kSamples},
      {"odd unknown chunk and its pad byte",
       Riff({Chunk("LIST", {'a', 'b', 'c'}), Fmt(1, 1, 8000, 16), Chunk("junk", {1}), Chunk("data", kSamples)}),
       1, 16, kSamples},
      {"data before fmt", Riff({Chunk("data", kSamples), Fmt(1, 2, 8000, 8)}), 2, 8, kSamples},
      {"odd data chunk last, no pad byte", Riff({Fmt(1, 1, 8000, 8), Chunk("data", {1, 2, 3, 4, 5}, false)}), 1, 8,
       {1, 2, 3, 4, 5}},
      {"a partial last frame is dropped", Riff({Fmt(1, 2, 8000, 16), Chunk("data", {1, 2, 3, 4, 5, 6})}), 2, 16,
       {1, 2, 3, 4}},
      {"bytes after the RIFF chunk are ignored",
       [] {
         Bytes b = Riff({Fmt(1, 1, 8000, 8), Chunk("data", {4, 5, 6, 7})});
         // A second data chunk with an impossible size: a reader that walked past the RIFF end
         // would trip over it.
         b.insert(b.end(), {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF});
         return b;
       }(),
       1, 8, {4, 5, 6, 7}},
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
  // The table compares the rate only through the byte rate, so its actual value is checked here.
  EXPECT_EQ(ParseWave(Riff({Fmt(1, 2, 44100, 16), Chunk("data", kSamples)}))->samples_per_sec, 44100u);
}

// Whatever DirectSound would refuse (or, past its rate, crash on under Wine) is refused here,
// with the reason the log line gives.
TEST(ParseWave, RejectsWhatDirectSoundCannotPlay) {
  const Bytes good = Riff({Fmt(1, 1, 8000, 16), Chunk("data", kSamples)});
  Bytes bad_align = good;
  // 12 bytes of RIFF header, 8 of chunk header, then 12 into the format body. The low byte goes
  // from 2 to 3 while the other fields stay valid.
  bad_align[12 + 8 + 12] = 3;  // block_align
  struct Case { const char* what; Bytes file; const char* why; };
  const Case cases[] = {
      {"empty", {}, "RIFF WAVE"},
      {"not RIFF", [&] { Bytes b = good; b[0] = 'X'; return b; }(), "RIFF WAVE"},
      {"not WAVE", [&] { Bytes b = good; b[8] = 'A'; return b; }(), "RIFF WAVE"},
      {"IEEE float", Riff({Fmt(3, 1, 8000, 32), Chunk("data", kSamples)}), "PCM"},
      {"extensible", Riff({Fmt(0xFFFE, 1, 8000, 16, 22), Chunk("data", kSamples)}), "PCM"},
      {"24-bit", Riff({Fmt(1, 1, 8000, 24), Chunk("data", {1, 2, 3, 4, 5, 6})}), "量子化ビット数 24"},
      {"no channels", Riff({Fmt(1, 0, 8000, 8), Chunk("data", kSamples)}), "チャンネル数 0"},
      {"three channels", Riff({Fmt(1, 3, 8000, 8), Chunk("data", {1, 2, 3, 4, 5, 6})}), "チャンネル数 3"},
      {"rate 0", Riff({Fmt(1, 1, 0, 8), Chunk("data", kSamples)}), "0 Hz"},
      {"rate below the lowest", Riff({Fmt(1, 1, 99, 8), Chunk("data", kSamples)}), "99 Hz"},
      {"rate above the highest", Riff({Fmt(1, 1, 200001, 8), Chunk("data", kSamples)}), "200001 Hz"},
      {"rate of 2^24", Riff({Fmt(1, 1, 0x01000000, 16), Chunk("data", kSamples)}), "16777216 Hz"},
      {"block align wrong", bad_align, "ブロックサイズ 3"},
      {"fmt too short", Riff({Chunk("fmt ", {1, 0, 1, 0}), Chunk("data", kSamples)}), "fmt"},
      {"no fmt", Riff({Chunk("data", kSamples)}), "fmt"},
      {"no data", Riff({Fmt(1, 1, 8000, 8)}), "data"},
      {"empty data", Riff({Fmt(1, 1, 8000, 8), Chunk("data", {})}), "1 フレーム"},
      {"one byte", Riff({Fmt(1, 1, 8000, 8), Chunk("data", {1})}), "1 バイト"},
      {"three bytes: whole frames, but below the smallest buffer", Riff({Fmt(1, 1, 8000, 8), Chunk("data", {1, 2, 3})}),
       "3 バイト"},
      {"three bytes of 16-bit stereo: no whole frame", Riff({Fmt(1, 2, 8000, 16), Chunk("data", {1, 2, 3})}),
       "1 フレーム"},
      {"data cut short", Bytes(good.begin(), good.end() - 1), "切れて"},
      {"RIFF smaller than its data", Riff({Fmt(1, 1, 8000, 16), Chunk("data", kSamples)}, 4 + 24 + 8 + 4), "切れて"},
      {"chunk size huge",
       Riff({Fmt(1, 1, 8000, 16), Chunk("data", kSamples), Bytes{'L', 'I', 'S', 'T', 0xFF, 0xFF, 0xFF, 0x7F}}), "切れて"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseWave(c.file, &why).has_value()) << c.what;
    // Only a fragment of the reason is compared, so the wording around it may change.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
}

TEST(ParseWave, RefusesMoreDataThanABufferHoldsWithoutCopyingIt) {
  // One frame past the largest buffer. calloc hands out untouched zero pages, so the test
  // costs no memory unless the reader copies or reads the samples.
  const size_t data = size_t(kWaveMaxBytes) + 1;
  const Bytes head = Riff({Fmt(1, 1, 8000, 8)});
  const size_t total = head.size() + 8 + data;
  auto* raw = static_cast<uint8_t*>(std::calloc(total, 1));
  ASSERT_NE(raw, nullptr);
  std::memcpy(raw, head.data(), head.size());
  // The RIFF size leaves out its own eight bytes. Riff made the header without the data chunk, so
  // its size has to be overwritten here.
  const uint32_t riff = uint32_t(total - 8), size = uint32_t(data);
  for (int i = 0; i < 4; ++i) {
    raw[4 + i] = uint8_t(riff >> (8 * i));
    raw[head.size() + 4 + i] = uint8_t(size >> (8 * i));
  }
  std::memcpy(raw + head.size(), "data", 4);
  std::string why;
  // From here on only EXPECT is used, which carries on after a failure, so the block is always
  // freed.
  EXPECT_FALSE(ParseWave(std::span<const uint8_t>(raw, total), &why).has_value());
  EXPECT_NE(why.find("大きすぎ"), std::string::npos) << why;
  std::free(raw);
}

}  // namespace
}  // namespace kumoyomi
