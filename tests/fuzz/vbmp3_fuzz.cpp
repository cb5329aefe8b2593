// VBMP3's open-and-measure and its decoding over arbitrary bytes, through mpg123's reader
// replacement on a memory buffer. Any input must end (bounded work) without a fault, and the
// record must stay consistent.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "vbmp3/mp3_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vbmp3::MemorySource src(data, size);
  vbmp3::Limits limits;
  limits.read_budget = 1 << 20;
  limits.frame_budget = 20000;
  Vbmp3Info info = vbmp3::measure(src, limits);
  if (info.seconds < 0 || info.milliseconds < 0 || info.seconds != info.milliseconds / 1000) std::abort();
  if (!(info.flags & VBMP3_FLAG_OPENED)) {
    static const Vbmp3Info zero{};
    if (std::memcmp(&info, &zero, sizeof info) != 0) std::abort();
  }
  for (std::uint8_t b : info.reserved)
    if (b) std::abort();

  // What open answers at once from a Xing, Info or VBRI header read out of the same bytes.
  vbmp3::MemorySource header_src(data, size);
  if (std::optional<Vbmp3Info> h = vbmp3::measure_from_header(header_src)) {
    if (!(h->flags & VBMP3_FLAG_OPENED) || h->seconds < 0 || h->milliseconds < 0 ||
        h->seconds != h->milliseconds / 1000 || h->samples < 0 || h->frames <= 0)
      std::abort();
  }

  // What play would do with the same bytes, over a bounded number of reads.
  vbmp3::MemorySource again(data, size);
  vbmp3::Decoder dec(again);
  std::vector<std::uint8_t> pcm(8192);
  for (int i = 0; i < 2000; ++i) {
    std::size_t got = 0;
    vbmp3::Decoder::Result r = dec.read(pcm.data(), pcm.size(), got);
    if (got > pcm.size()) std::abort();
    if (r == vbmp3::Decoder::Result::End) break;
    if (r == vbmp3::Decoder::Result::NewFormat && (dec.rate() <= 0 || dec.channels() < 1 || dec.channels() > 2))
      std::abort();
  }
  return 0;
}
