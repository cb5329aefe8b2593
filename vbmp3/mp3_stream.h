// MP3 measuring and decoding over libmpg123, with bounded work on any input.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "vbmp3/source.h"
#include "vbmp3/vbmp3_info.h"

struct mpg123_handle_struct;

namespace vbmp3 {

struct Limits {
  // Bytes open may read: a longer file is measured by extrapolating from what was read.
  std::int64_t read_budget = 32 << 20;
  // Frames open may parse (about 52 minutes at 44.1 kHz).
  std::int64_t frame_budget = 120000;
  // Set from another thread: the count ends at the next frame (the result is then of no use).
  const std::atomic<bool>* cancel = nullptr;
};

// Limits for counting every frame of any real file (about 19 hours at 44.1 kHz, 2 GiB), which
// is done off the caller's thread.
inline constexpr Limits kCountAll = {std::int64_t(2) << 30, 2600000, nullptr};

// Playing time and stream facts of src, read from its start by counting its frames. A
// Vbmp3Info with flags 0 and every field 0 when src holds no MPEG audio stream.
Vbmp3Info measure(Source& src, const Limits& limits = {});

// The same record from the stream's Xing, Info or VBRI header alone, when it has one whose
// frame count the file's size bears out: exact, from the first frames. Nothing otherwise.
std::optional<Vbmp3Info> measure_from_header(Source& src);

// What can be told at once, reading little: the header's record when there is one; otherwise
// the frames of the first megabyte counted and the rest extrapolated (VBMP3_FLAG_ESTIMATED),
// unless that was the whole file. exact tells whether counting every frame would change it.
Vbmp3Info measure_quick(Source& src, bool& exact);

// Decodes src to interleaved signed 16-bit PCM, for playback.
class Decoder {
 public:
  explicit Decoder(Source& src);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  enum class Result { Data, NewFormat, End };
  // Fills up to size bytes (whole sample frames); got receives the count. NewFormat when the
  // stream's format starts or changes: read rate() and channels(), then go on reading.
  Result read(std::uint8_t* out, std::size_t size, std::size_t& got);
  long rate() const { return rate_; }
  int channels() const { return channels_; }

 struct Reader;  // mpg123's view of the source

 private:
  Reader* reader_;
  mpg123_handle_struct* mh_ = nullptr;
  long rate_ = 0;
  int channels_ = 0;
  bool failed_ = false;
};

}  // namespace vbmp3
