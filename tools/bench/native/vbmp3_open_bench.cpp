// What measuring costs (Google Benchmark): a short piece, a file far longer than the budget
// counted whole (as the library's own thread does), and what vbmp3_open does on the caller's
// thread for it. A headerless CBR stream
// is made in memory; libmpg123 is Debian's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "vbmp3/mp3_stream.h"

namespace vbmp3 {
namespace {

// MPEG-1 layer III frames, 128 kbit/s, 44.1 kHz, joint stereo: header then a silent body.
std::vector<std::uint8_t> CbrFrames(std::size_t count) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < count; ++i) {
    bool pad = i % 2;  // 417 and 418 bytes alternate at this rate
    const std::uint8_t header[4] = {0xFF, 0xFB, std::uint8_t(0x90 | (pad ? 0x02 : 0)), 0x64};
    out.insert(out.end(), header, header + 4);
    out.resize(out.size() + 417 + pad - 4, 0);
  }
  return out;
}

// The same frames over and over, up to a claimed size.
class RepeatSource final : public Source {
 public:
  RepeatSource(const std::vector<std::uint8_t>& pattern, std::int64_t size) : p_(pattern), size_(size) {}
  std::int64_t read(void* buf, std::size_t n) override {
    if (pos_ + static_cast<std::int64_t>(n) > size_) n = static_cast<std::size_t>(size_ - pos_);
    auto* out = static_cast<std::uint8_t*>(buf);
    for (std::size_t done = 0; done < n;) {
      std::size_t at = static_cast<std::size_t>((pos_ + done) % p_.size());
      std::size_t take = std::min(n - done, p_.size() - at);
      std::memcpy(out + done, p_.data() + at, take);
      done += take;
    }
    pos_ += n;
    return static_cast<std::int64_t>(n);
  }
  bool seek(std::int64_t pos) override {
    if (pos < 0 || pos > size_) return false;
    pos_ = pos;
    return true;
  }
  std::int64_t tell() const override { return pos_; }
  std::int64_t size() const override { return size_; }

 private:
  const std::vector<std::uint8_t>& p_;
  std::int64_t size_;
  std::int64_t pos_ = 0;
};

void BM_MeasureFourMinutePiece(benchmark::State& state) {
  std::vector<std::uint8_t> file = CbrFrames(9188);  // 240 s
  for (auto _ : state) {
    MemorySource src(file.data(), file.size());
    benchmark::DoNotOptimize(measure(src).seconds);
  }
}
BENCHMARK(BM_MeasureFourMinutePiece)->Unit(benchmark::kMillisecond);

void BM_MeasureHugeFile(benchmark::State& state) {
  std::vector<std::uint8_t> pattern = CbrFrames(1000);
  for (auto _ : state) {
    RepeatSource src(pattern, std::int64_t(4) << 30);  // 4 GiB: read up to the budget only
    benchmark::DoNotOptimize(measure(src).seconds);
  }
}
BENCHMARK(BM_MeasureHugeFile)->Unit(benchmark::kMillisecond);

// What open does now on the caller's thread for the same file: the first megabyte, the rest
// estimated (the full count goes to the library's own thread).
void BM_QuickOpenOfHugeFile(benchmark::State& state) {
  std::vector<std::uint8_t> pattern = CbrFrames(1000);
  for (auto _ : state) {
    RepeatSource src(pattern, std::int64_t(4) << 30);
    bool exact = false;
    benchmark::DoNotOptimize(measure_quick(src, exact).seconds);
  }
}
BENCHMARK(BM_QuickOpenOfHugeFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vbmp3

BENCHMARK_MAIN();
