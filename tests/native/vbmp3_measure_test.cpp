// VBMP3's measuring and decoding over libmpg123, on files that lame and sox made at build time.
#include "vbmp3/mp3_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vbmp3 {
namespace {

// The build has to define this macro as the folder of the generated files; names are joined to it
// with a slash.
const std::string kMedia = KUMOYOMI_VBMP3_MEDIA;

// A file that cannot be opened gives an empty vector and no error, just as an empty file does, so
// a test that relies on the content has to check the size itself.
std::vector<std::uint8_t> Slurp(const std::string& name) {
  std::ifstream f(kMedia + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

Vbmp3Info MeasureFile(const std::string& name) {
  auto src = open_file((kMedia + "/" + name).c_str());
  Vbmp3Info info{};
  if (src) info = measure(*src);
  return info;
}

// What measuring a file has to report. A file that must not open goes with zeros in the other
// three numbers.
struct FileCase {
  const char* file;
  bool opened;
  int seconds;
  int rate;
  int channels;
};

class MeasureFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(MeasureFiles, PlayingTimeInWholeSeconds) {
  const FileCase& c = GetParam();
  Vbmp3Info info = MeasureFile(c.file);
  EXPECT_EQ((info.flags & VBMP3_FLAG_OPENED) != 0, c.opened);
  EXPECT_EQ(info.seconds, c.seconds);
  EXPECT_EQ(info.sample_rate, c.rate);
  EXPECT_EQ(info.channels, c.channels);
  // Integer division: whole seconds are the milliseconds rounded down, so 1999 ms still counts as
  // 1 s.
  EXPECT_EQ(info.milliseconds / 1000, info.seconds);
  EXPECT_FALSE(info.flags & VBMP3_FLAG_ESTIMATED);
}

// The cases with opened false show that the .mp3 ending alone does not make a file count as one.
// The last name has characters outside ASCII and must reach the file system intact.
INSTANTIATE_TEST_SUITE_P(
    Files, MeasureFiles,
    ::testing::Values(FileCase{"cbr_3s.mp3", true, 3, 44100, 2},  // exactly 3.000 s after the encoder delay
                      FileCase{"cbr_noheader_3s.mp3", true, 3, 44100, 2},
                      FileCase{"vbr_xing_5s.mp3", true, 5, 44100, 2},
                      // The first frames are quiet and small: a guess from them says about 10 s.
                      FileCase{"vbr_noheader_5s.mp3", true, 5, 44100, 2},
                      FileCase{"abr_5s.mp3", true, 5, 32000, 2},
                      FileCase{"id3_7s.mp3", true, 7, 44100, 2},
                      FileCase{"mpeg2_mono_10s.mp3", true, 10, 22050, 1},
                      FileCase{"mpeg2_tagged_7s.mp3", true, 7, 24000, 2},
                      FileCase{"tiny_0s.mp3", true, 0, 44100, 1},
                      FileCase{"truncated_1s.mp3", true, 1, 44100, 2},
                      FileCase{"empty.mp3", false, 0, 0, 0},
                      FileCase{"wave_named.mp3", false, 0, 0, 0},
                      FileCase{"text.mp3", false, 0, 0, 0},
                      FileCase{"missing.mp3", false, 0, 0, 0},
                      FileCase{"日本語の名前 ♪.mp3", true, 3, 44100, 2}));

TEST(Measure, ExactLengthWithTheEncoderDelayRemoved) {
  Vbmp3Info info = MeasureFile("cbr_3s.mp3");
  // 3 * 44100 is 132300 samples, which is no multiple of the 1152 samples in an MPEG-1 Layer III
  // frame. Counting whole frames alone cannot give it: the padding at both ends has to be taken
  // off.
  EXPECT_EQ(info.samples, 3 * 44100);
  EXPECT_EQ(info.milliseconds, 3000);
  // The version is held times ten: 10 for this 44100 Hz file, 20 for the 22050 Hz one below.
  EXPECT_EQ(info.mpeg_version, 10);
  EXPECT_EQ(info.layer, 3);
  EXPECT_NEAR(info.bitrate_kbps, 128, 2);
  EXPECT_EQ(info.file_bytes, static_cast<std::int64_t>(Slurp("cbr_3s.mp3").size()));
  EXPECT_EQ(MeasureFile("vbr_xing_5s.mp3").vbr_mode, 1);
  EXPECT_EQ(MeasureFile("mpeg2_mono_10s.mp3").mpeg_version, 20);
}

TEST(Measure, AFileCutAnywhereIsNeverLongerThanTheWhole) {
  std::vector<std::uint8_t> whole = Slurp("id3_7s.mp3");
  ASSERT_GT(whole.size(), 100000u);
  // The odd step makes the cuts fall at shifting places: in the tag, in frame headers and inside
  // frames. It starts with zero bytes, and the size check above ensures at least 21 cuts, well
  // past the tag.
  for (std::size_t n = 0; n <= whole.size(); n += 4999) {
    MemorySource src(whole.data(), n);
    Vbmp3Info info = measure(src);
    EXPECT_LE(info.seconds, 7) << n;
    // A cut inside the leading tag leaves no audio. Such a piece may fail to open, but then it
    // must not claim any length.
    if (!(info.flags & VBMP3_FLAG_OPENED)) {
      EXPECT_EQ(info.seconds, 0) << n;
    }
  }
}

// Serves a headerless CBR file over and over: an endless stream, or a file of any claimed size,
// optionally after a prefix (a tag).
class CyclicSource final : public Source {
 public:
  // claimed_size is the total with the prefix included; a negative one means endless and of
  // unknown size. The pattern must not be empty, because read takes a remainder by its length.
  CyclicSource(std::vector<std::uint8_t> pattern, std::int64_t claimed_size, std::vector<std::uint8_t> prefix = {})
      : pattern_(std::move(pattern)), prefix_(std::move(prefix)), size_(claimed_size) {}
  std::int64_t read(void* buf, std::size_t n) override {
    // Stops at the claimed end, where a further read returns 0. seek never lets pos_ pass size_,
    // so the difference cannot go negative. With a negative size nothing is cut and the stream
    // never ends.
    if (size_ >= 0 && pos_ + static_cast<std::int64_t>(n) > size_) n = static_cast<std::size_t>(size_ - pos_);
    auto* out = static_cast<std::uint8_t*>(buf);
    const std::int64_t tag = static_cast<std::int64_t>(prefix_.size());
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t at = pos_ + static_cast<std::int64_t>(i);
      // With a prefix of 10 bytes and a pattern of 100, position 115 reads pattern byte (115 - 10)
      // % 100 = 5.
      out[i] = at < tag ? prefix_[static_cast<std::size_t>(at)] : pattern_[static_cast<std::size_t>((at - tag) % pattern_.size())];
    }
    pos_ += n;
    // Counts the bytes handed out, and seek does not lower it, so a stretch read twice counts
    // twice. The tests hold this total against the read budget.
    read_ += n;
    return static_cast<std::int64_t>(n);
  }
  bool seek(std::int64_t pos) override {
    // The position just at the end is allowed; a source of unknown size accepts any position from
    // 0 up.
    if (pos < 0 || (size_ >= 0 && pos > size_)) return false;
    pos_ = pos;
    return true;
  }
  std::int64_t tell() const override { return pos_; }
  std::int64_t size() const override { return size_; }
  std::int64_t bytes_read() const { return read_; }

 private:
  std::vector<std::uint8_t> pattern_;
  std::vector<std::uint8_t> prefix_;
  std::int64_t size_;
  std::int64_t pos_ = 0;
  std::int64_t read_ = 0;
};

TEST(Measure, WorkIsBoundedOnHugeAndEndlessInput) {
  std::vector<std::uint8_t> pattern = Slurp("cbr_noheader_3s.mp3");
  ASSERT_FALSE(pattern.empty());
  // One pass of the pattern is taken to last 3.030 s, so this turns any number of bytes into the
  // playing time expected of it.
  const double seconds_per_byte = 3.030 / pattern.size();
  Limits limits;
  limits.read_budget = 4 << 20;
  struct Case {
    const char* what;
    std::int64_t size;
    bool estimated;
  } cases[] = {
      {"4 GiB file", std::int64_t(4) << 30, true},
      {"600 MiB file", std::int64_t(600) << 20, true},
      {"endless stream of unknown size", -1, false},
  };
  for (const Case& c : cases) {
    CyclicSource src(pattern, c.size);
    Vbmp3Info info = measure(src, limits);
    EXPECT_LE(src.bytes_read(), limits.read_budget + (64 << 10)) << c.what;
    EXPECT_EQ((info.flags & VBMP3_FLAG_ESTIMATED) != 0, c.estimated) << c.what;
    EXPECT_TRUE(info.flags & VBMP3_FLAG_OPENED) << c.what;
    // With a known size the whole file is expected, extrapolated; without one only the bytes read
    // can count, which is why that case is not marked estimated. At 128 kbit/s, or 16000 bytes a
    // second, 4 GiB makes about 268435 s and the 4 MiB budget about 262 s.
    double expected = c.size > 0 ? c.size * seconds_per_byte : limits.read_budget * seconds_per_byte;
    EXPECT_NEAR(info.seconds, expected, expected * 0.01 + 1) << c.what;
  }
}

// The ID3v2 tag at the front of id3_7s.mp3 (about 60 KB): header and body.
std::vector<std::uint8_t> LeadingTag() {
  std::vector<std::uint8_t> file = Slurp("id3_7s.mp3");
  if (file.size() < 10 || file[0] != 'I' || file[1] != 'D' || file[2] != '3') return {};
  // An ID3v2 size has seven bits in each of four bytes, highest first. Bytes 0, 3, 84, 96 give 3 *
  // 16384 + 84 * 128 + 96 = 60000.
  const std::size_t body = (std::size_t{file[6]} << 21) | (std::size_t{file[7]} << 14) | (std::size_t{file[8]} << 7) | file[9];
  // The size in the tag leaves out its own 10-byte header, so that is added back.
  file.resize(10 + body);
  return file;
}

// A leading tag is not audio: it counts neither in the bit rate nor in the length extrapolated
// from the part of a long file that was read.
TEST(Measure, ATagIsNotAudio) {
  struct RateCase {
    const char* file;
    int kbps;
  } rates[] = {{"cbr_3s.mp3", 128}, {"id3_7s.mp3", 128}, {"mpeg2_tagged_7s.mp3", 64}, {"mpeg2_mono_10s.mp3", 32}};
  // Seven seconds at 128 kbit/s are 112000 bytes. Were the tag's 60 KB or so counted with them,
  // id3_7s.mp3 would come out near 196.
  for (const RateCase& c : rates) EXPECT_NEAR(MeasureFile(c.file).bitrate_kbps, c.kbps, 2) << c.file;

  const std::vector<std::uint8_t> tag = LeadingTag();
  ASSERT_GT(tag.size(), 50000u);
  std::vector<std::uint8_t> pattern = Slurp("cbr_noheader_3s.mp3");
  const double seconds_per_byte = 3.030 / pattern.size();
  struct EstimateCase {
    const char* what;
    std::int64_t size;
    // With a budget of twice the tag, half of what is read is tag. Scaling by all the bytes read
    // would give about half the true length.
    std::int64_t budget;
  } estimates[] = {
      {"read: as much tag as audio", std::int64_t(600) << 20, static_cast<std::int64_t>(2 * tag.size())},
      {"read: mostly audio", std::int64_t(600) << 20, std::int64_t(4) << 20},
  };
  for (const EstimateCase& c : estimates) {
    CyclicSource src(pattern, c.size, tag);
    Limits limits;
    limits.read_budget = c.budget;
    Vbmp3Info info = measure(src, limits);
    EXPECT_TRUE(info.flags & VBMP3_FLAG_ESTIMATED) << c.what;
    // The claimed size includes the tag, so it is taken off before scaling.
    const double expected = (c.size - static_cast<std::int64_t>(tag.size())) * seconds_per_byte;
    EXPECT_NEAR(info.seconds, expected, expected * 0.01 + 1) << c.what;
    EXPECT_NEAR(info.bitrate_kbps, 128, 2) << c.what;
  }
}

TEST(Measure, TheFrameBudgetAlsoEndsTheScan) {
  std::vector<std::uint8_t> pattern = Slurp("cbr_noheader_3s.mp3");
  CyclicSource src(pattern, std::int64_t(1) << 30);
  Limits limits;
  limits.frame_budget = 1000;
  Vbmp3Info info = measure(src, limits);
  EXPECT_TRUE(info.flags & VBMP3_FLAG_ESTIMATED);
  // A 128 kbit/s frame at 44100 Hz is 417 or 418 bytes (144 * 128000 / 44100), so 1000 frames stay
  // under 420000 bytes. The 64 KiB leaves room for reading ahead.
  EXPECT_LT(src.bytes_read(), 1000 * 420 + (64 << 10));
  EXPECT_NEAR(info.seconds, (1 << 30) * 3.030 / pattern.size(), 300);
}

// What open answers at once. A file with a Xing, Info or VBRI header: the header's record,
// the very one counting every frame gives. Any other file: its first megabyte counted, the
// rest extrapolated and marked so (exact false) unless that was the whole file.
TEST(Measure, TheHeaderAnswersAtOnceWhatCountingEveryFrameWould) {
  struct Case {
    const char* file;
    bool from_header;
  };
  const Case cases[] = {
      {"cbr_3s.mp3", true},        {"vbr_xing_5s.mp3", true},      {"abr_5s.mp3", true},
      {"id3_7s.mp3", true},        {"mpeg2_tagged_7s.mp3", true},
      {"mpeg2_mono_10s.mp3", false},  // 104-byte frames: too small for the encoder to write one
      {"tiny_0s.mp3", true},       {"cbr_noheader_3s.mp3", false}, {"vbr_noheader_5s.mp3", false},
      {"truncated_1s.mp3", false},  // its header speaks of 3 s: the frames are counted
      {"text.mp3", false},         {"empty.mp3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::uint8_t> bytes = Slurp(c.file);
    // Each way of measuring gets its own source, so that each starts at the first byte.
    MemorySource a(bytes.data(), bytes.size()), b(bytes.data(), bytes.size()), q(bytes.data(), bytes.size());
    const Vbmp3Info counted = measure(a);
    const std::optional<Vbmp3Info> header = measure_from_header(b);
    ASSERT_EQ(header.has_value(), c.from_header);
    bool exact = false;
    const Vbmp3Info quick = measure_quick(q, exact);
    EXPECT_EQ(exact, (counted.flags & VBMP3_FLAG_OPENED) != 0) << "small files are counted whole";
    // Without a header record the quick answer simply takes both places, which keeps one loop for
    // both kinds of file.
    for (const Vbmp3Info* got : {&quick, header ? &*header : &quick}) {
      EXPECT_EQ(got->flags, counted.flags);
      EXPECT_EQ(got->samples, counted.samples);
      EXPECT_EQ(got->milliseconds, counted.milliseconds);
      EXPECT_EQ(got->seconds, counted.seconds);
      EXPECT_EQ(got->frames, counted.frames);
      EXPECT_EQ(got->sample_rate, counted.sample_rate);
      EXPECT_EQ(got->channels, counted.channels);
      EXPECT_EQ(got->mpeg_version, counted.mpeg_version);
      EXPECT_EQ(got->layer, counted.layer);
      EXPECT_EQ(got->vbr_mode, counted.vbr_mode);
      EXPECT_EQ(got->file_bytes, counted.file_bytes);
      EXPECT_NEAR(got->bitrate_kbps, counted.bitrate_kbps, 2);
    }
  }
  // A long file without a header: little is read, and the answer is an estimate.
  std::vector<std::uint8_t> pattern = Slurp("cbr_noheader_3s.mp3");
  CyclicSource src(pattern, std::int64_t(600) << 20);
  // Starts true, the opposite of what is expected, so the call itself has to clear it.
  bool exact = true;
  const Vbmp3Info quick = measure_quick(src, exact);
  EXPECT_FALSE(exact);
  EXPECT_TRUE(quick.flags & VBMP3_FLAG_ESTIMATED);
  EXPECT_LE(src.bytes_read(), (1 << 20) + 2 * (64 << 10));
  EXPECT_NEAR(quick.seconds, (std::int64_t(600) << 20) * 3.030 / pattern.size(), 60);
}

// Counts upward zero crossings of the first channel: a 440 Hz tone gives 440 a second.
TEST(Decoder, DecodesTheToneAtItsRateAndLength) {
  struct Case {
    const char* file;
    long rate;
    int channels;
    double seconds;
  } cases[] = {
      {"cbr_3s.mp3", 44100, 2, 3.0},
      {"mpeg2_mono_10s.mp3", 22050, 1, 10.0},
      {"id3_7s.mp3", 44100, 2, 7.0},
      {"mpeg2_tagged_7s.mp3", 24000, 2, 7.0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = Slurp(c.file);
    MemorySource src(bytes.data(), bytes.size());
    Decoder dec(src);
    std::vector<std::uint8_t> buf(10000);
    std::vector<std::int16_t> pcm;
    int formats = 0;
    for (;;) {
      std::size_t got = 0;
      Decoder::Result r = dec.read(buf.data(), buf.size(), got);
      const auto* s = reinterpret_cast<const std::int16_t*>(buf.data());
      // The samples are taken before the result is looked at, so data that arrives together with
      // End or NewFormat is kept. got counts bytes, two to a sample.
      pcm.insert(pcm.end(), s, s + got / 2);
      if (r == Decoder::Result::End) break;
      if (r == Decoder::Result::NewFormat) ++formats;
    }
    // The format must be announced exactly once, not again with later frames.
    EXPECT_EQ(formats, 1) << c.file;
    EXPECT_EQ(dec.rate(), c.rate) << c.file;
    EXPECT_EQ(dec.channels(), c.channels) << c.file;
    std::size_t frames = pcm.size() / c.channels;
    // What plays is what open measured: the show's clock for the piece matches the sound.
    MemorySource again(bytes.data(), bytes.size());
    EXPECT_EQ(static_cast<std::int64_t>(frames), measure(again).samples) << c.file;
    double played = static_cast<double>(frames) / c.rate;
    EXPECT_NEAR(played, c.seconds, 0.06) << c.file;
    int crossings = 0;
    for (std::size_t i = 1; i < frames; ++i)
      if (pcm[(i - 1) * c.channels] < 0 && pcm[i * c.channels] >= 0) ++crossings;
    // Stepping by the channel count keeps to the first channel. A wrong rate or channel count
    // would shift this figure far beyond 3 Hz.
    EXPECT_NEAR(crossings / played, 440, 3) << c.file;
  }
}

TEST(Decoder, NothingToPlayInWhatIsNotMp3) {
  for (const char* name : {"empty.mp3", "text.mp3", "wave_named.mp3"}) {
    std::vector<std::uint8_t> bytes = Slurp(name);
    MemorySource src(bytes.data(), bytes.size());
    Decoder dec(src);
    std::vector<std::uint8_t> buf(4096);
    std::size_t total = 0, got = 0;
    int calls = 0;
    while (dec.read(buf.data(), buf.size(), got) != Decoder::Result::End && ++calls < 100000) total += got;
    EXPECT_EQ(total, 0u) << name;
    EXPECT_LT(calls, 100000) << name;
  }
}

}  // namespace
}  // namespace vbmp3
