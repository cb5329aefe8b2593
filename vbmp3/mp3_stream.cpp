#include "vbmp3/mp3_stream.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace vbmp3 {

// mpg123 reads through these callbacks, often a byte at a time while it looks for a frame,
// so the bytes come from a buffer. The budget makes any input end after so many bytes.
struct Decoder::Reader {
  Source* src;
  std::int64_t budget;  // -1: no limit
  std::int64_t consumed = 0;  // bytes fetched from src
  bool budget_hit = false;
  std::vector<std::uint8_t> buf = std::vector<std::uint8_t>(64 * 1024);
  std::int64_t buf_start = 0;
  std::size_t buf_len = 0;
  std::int64_t pos = 0;  // where mpg123 reads next
};

namespace {

using Reader = Decoder::Reader;

// Fills the buffer from pos; false at the end, on an error or when the budget is spent.
bool refill(Reader& r) {
  std::size_t want = r.buf.size();
  if (r.budget >= 0) {
    std::int64_t left = r.budget - r.consumed;
    if (left <= 0) {
      r.budget_hit = true;
      return false;
    }
    if (static_cast<std::int64_t>(want) > left) want = static_cast<std::size_t>(left);
  }
  r.buf_len = 0;
  r.buf_start = r.pos;
  if (r.src->tell() != r.pos && !r.src->seek(r.pos)) return false;
  std::int64_t got = r.src->read(r.buf.data(), want);
  if (got <= 0) return false;
  r.consumed += got;
  r.buf_len = static_cast<std::size_t>(got);
  return true;
}

mpg123_ssize_t read_cb(void* handle, void* out, size_t n) {
  auto* r = static_cast<Reader*>(handle);
  auto* dst = static_cast<std::uint8_t*>(out);
  size_t done = 0;
  while (done < n) {
    std::int64_t off = r->pos - r->buf_start;
    if (off < 0 || off >= static_cast<std::int64_t>(r->buf_len)) {
      if (!refill(*r)) break;
      off = 0;
    }
    size_t take = std::min(n - done, r->buf_len - static_cast<size_t>(off));
    std::memcpy(dst + done, r->buf.data() + off, take);
    done += take;
    r->pos += static_cast<std::int64_t>(take);
  }
  return static_cast<mpg123_ssize_t>(done);
}

off_t seek_cb(void* handle, off_t offset, int whence) {
  auto* r = static_cast<Reader*>(handle);
  std::int64_t base;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = r->pos; break;
    case SEEK_END:
      base = r->src->size();
      if (base < 0) return -1;
      break;
    default: return -1;
  }
  std::int64_t off = offset;
  if (off > 0 && base > std::numeric_limits<std::int64_t>::max() - off) return -1;
  std::int64_t to = base + off;
  std::int64_t size = r->src->size();
  if (to < 0 || (size >= 0 && to > size) || to > static_cast<std::int64_t>(std::numeric_limits<off_t>::max()))
    return -1;
  r->pos = to;
  return static_cast<off_t>(to);
}

struct HandleDeleter {
  void operator()(mpg123_handle* mh) const {
    mpg123_close(mh);
    mpg123_delete(mh);
  }
};

// A quiet handle reading from r; nullptr when mpg123 refuses.
mpg123_handle* open_handle(Reader& r, bool decode_s16) {
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return nullptr;
  // Tags are skipped unread: nothing here shows them, and a tag may be megabytes of picture.
  bool ok = mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0) == MPG123_OK &&
            mpg123_replace_reader_handle(mh, read_cb, seek_cb, nullptr) == MPG123_OK;
  if (ok && decode_s16) {
    // One output encoding at every rate the stream may have: waveOut takes 16-bit PCM anywhere.
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    ok = mpg123_format_none(mh) == MPG123_OK;
    for (size_t i = 0; ok && i < count; ++i)
      ok = mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK;
  }
  if (!ok || mpg123_open_handle(mh, &r) != MPG123_OK) {
    mpg123_delete(mh);
    return nullptr;
  }
  return mh;
}

int version_code(int v) {
  switch (v) {
    case MPG123_1_0: return 10;
    case MPG123_2_0: return 20;
    case MPG123_2_5: return 25;
  }
  return 0;
}

}  // namespace

Vbmp3Info measure(Source& src, const Limits& limits) {
  Vbmp3Info info;
  std::memset(&info, 0, sizeof info);
  mpg123_init();  // a no-op since 1.27, needed before
  Reader r{&src, limits.read_budget};
  mpg123_handle* mh = open_handle(r, false);
  if (!mh) return info;
  std::unique_ptr<mpg123_handle, HandleDeleter> guard(mh);
  // Gapless decoding would hide whole frames at the start; count them all and take the
  // encoder's delay and padding off below.
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);

  // Count every frame: only the frames tell the truth for a variable bit rate stream without
  // a header, and for streams whose rate or layer changes midway.
  double seconds = 0;
  std::int64_t frames = 0, samples = 0, first_pos = -1, end_pos = 0;
  bool complete = false;
  while (frames < limits.frame_budget) {
    if (limits.cancel && limits.cancel->load(std::memory_order_relaxed)) break;
    int rc = mpg123_framebyframe_next(mh);
    if (rc == MPG123_DONE || (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)) {
      complete = !r.budget_hit;
      break;
    }
    mpg123_frameinfo fi;
    if (mpg123_info(mh, &fi) != MPG123_OK || fi.rate <= 0) break;
    int spf = mpg123_spf(mh);
    if (spf <= 0) break;
    if (frames == 0) {
      info.sample_rate = static_cast<int32_t>(fi.rate);
      info.channels = fi.mode == MPG123_M_MONO ? 1 : 2;
      info.mpeg_version = version_code(fi.version);
      info.layer = fi.layer;
      info.vbr_mode = fi.vbr == MPG123_VBR ? 1 : fi.vbr == MPG123_ABR ? 2 : 0;
      first_pos = mpg123_framepos(mh);
    }
    ++frames;
    samples += spf;
    seconds += static_cast<double>(spf) / fi.rate;
    end_pos = static_cast<std::int64_t>(mpg123_framepos(mh)) + fi.framesize;  // framesize counts the header
  }
  if (frames == 0) return info;
  info.flags = VBMP3_FLAG_OPENED;
  info.file_bytes = src.size() > 0 ? src.size() : 0;

  // The encoder's delay and padding, when its tag names them, are not heard.
  long delay = -1, padding = -1;
  double dummy;
  if (complete && mpg123_getstate(mh, MPG123_ENC_DELAY, &delay, &dummy) == MPG123_OK &&
      mpg123_getstate(mh, MPG123_ENC_PADDING, &padding, &dummy) == MPG123_OK && delay >= 0 && padding >= 0 &&
      delay + padding < samples) {
    samples -= delay + padding;
    seconds -= static_cast<double>(delay + padding) / info.sample_rate;
  }

  std::int64_t stream_bytes = end_pos - (first_pos > 0 ? first_pos : 0);
  if (!complete && stream_bytes > 0 && info.file_bytes > end_pos) {
    // Stopped by the budget: the rest of the file is taken to sound like the part read.
    double scale = static_cast<double>(info.file_bytes - (first_pos > 0 ? first_pos : 0)) / stream_bytes;
    seconds *= scale;
    frames = static_cast<std::int64_t>(frames * scale);
    samples = static_cast<std::int64_t>(samples * scale);
    info.flags |= VBMP3_FLAG_ESTIMATED;
  }
  if (seconds < 0) seconds = 0;
  constexpr double max_ms = std::numeric_limits<int32_t>::max();
  double ms = seconds * 1000.0 + 1e-3;  // sums of frame durations land just below whole values
  info.milliseconds = ms >= max_ms ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(ms);
  info.seconds = info.milliseconds / 1000;
  info.frames = frames > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                             : static_cast<int32_t>(frames);
  info.samples = samples;
  std::int64_t audio_bytes = complete ? stream_bytes : info.file_bytes - (first_pos > 0 ? first_pos : 0);
  if (seconds > 0 && audio_bytes > 0) {
    double kbps = audio_bytes * 8.0 / 1000.0 / seconds;
    info.bitrate_kbps = kbps > 100000 ? 0 : static_cast<int32_t>(kbps + 0.5);
  }
  return info;
}

namespace {

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The facts of a Xing/Info or VBRI header frame.
struct StreamHeader {
  std::int64_t frames = 0;  // audio frames after the header frame
  std::int64_t bytes = -1;  // the stream from the header frame on; -1 when not given
  long delay = -1, padding = -1;
  int vbr_mode = 0;
};

// body: the frame after its 4-byte header word (CRC included); lsf: MPEG-2 or 2.5.
std::optional<StreamHeader> parse_stream_header(const unsigned char* body, std::size_t size, bool lsf, bool mono,
                                                bool crc) {
  StreamHeader h;
  std::size_t at = (mono ? (lsf ? 9 : 17) : (lsf ? 17 : 32)) + (crc ? 2 : 0);
  if (size >= at + 8 && (std::memcmp(body + at, "Xing", 4) == 0 || std::memcmp(body + at, "Info", 4) == 0)) {
    h.vbr_mode = body[at] == 'X' ? 1 : 0;
    const std::uint32_t flags = be32(body + at + 4);
    at += 8;
    if (!(flags & 1) || size < at + 4) return std::nullopt;  // no frame count: nothing exact
    h.frames = be32(body + at);
    at += 4;
    if (flags & 2) {
      if (size < at + 4) return std::nullopt;
      h.bytes = be32(body + at);
      at += 4;
    }
    if (flags & 4) at += 100;
    if (flags & 8) at += 4;
    // An encoder's extension (LAME's and its kin): the method, then delay and padding.
    if (size >= at + 24 && body[at] != 0) {
      switch (body[at + 9] & 15) {
        case 1: case 8: h.vbr_mode = 0; break;
        case 2: case 9: h.vbr_mode = 2; break;
        default: h.vbr_mode = 1;
      }
      h.delay = (long{body[at + 21]} << 4) | (body[at + 22] >> 4);
      h.padding = (long{body[at + 22] & 15} << 8) | body[at + 23];
    }
    return h;
  }
  // VBRI, always 32 bytes after the header word.
  if (size >= 32 + 18 && std::memcmp(body + 32, "VBRI", 4) == 0) {
    h.vbr_mode = 1;
    h.bytes = be32(body + 32 + 10);
    h.frames = be32(body + 32 + 14);
    h.delay = (long{body[32 + 6]} << 8) | body[32 + 7];  // the encoder's delay; no padding given
    h.padding = 0;
    return h;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Vbmp3Info> measure_from_header(Source& src) {
  mpg123_init();
  Reader r{&src, 1 << 20};
  mpg123_handle* mh = open_handle(r, false);
  if (!mh) return std::nullopt;
  std::unique_ptr<mpg123_handle, HandleDeleter> guard(mh);
  // The header frame is handed over as a frame, to be read here.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME, 0);
  int rc = mpg123_framebyframe_next(mh);
  if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) return std::nullopt;
  mpg123_frameinfo fi;
  unsigned long word = 0;
  unsigned char* body = nullptr;
  std::size_t body_size = 0;
  const int spf = mpg123_spf(mh);
  if (mpg123_info(mh, &fi) != MPG123_OK || fi.rate <= 0 || spf <= 0 ||
      mpg123_framedata(mh, &word, &body, &body_size) != MPG123_OK || !body)
    return std::nullopt;
  const std::optional<StreamHeader> h = parse_stream_header(body, body_size, fi.version != MPG123_1_0,
                                                            fi.mode == MPG123_M_MONO, (word & 0x10000) == 0);
  if (!h || h->frames <= 0 || h->frames > 0x7FFFFFFF) return std::nullopt;
  const std::int64_t start = mpg123_framepos(mh);
  const std::int64_t file_bytes = src.size();
  if (start < 0 || file_bytes <= start) return std::nullopt;
  // The size the header claims must be there: a file cut short is counted instead. Without a
  // size, only a constant bit rate tells what the frames take.
  const std::int64_t header_frame = fi.framesize + 4;
  const std::int64_t claimed = h->bytes > 0 ? h->bytes : h->vbr_mode == 0 ? header_frame * (h->frames + 1) : -1;
  if (claimed <= 0 || file_bytes - start < claimed - 2 * header_frame) return std::nullopt;

  Vbmp3Info info;
  std::memset(&info, 0, sizeof info);
  info.flags = VBMP3_FLAG_OPENED;
  info.sample_rate = static_cast<int32_t>(fi.rate);
  info.channels = fi.mode == MPG123_M_MONO ? 1 : 2;
  info.mpeg_version = version_code(fi.version);
  info.layer = fi.layer;
  info.vbr_mode = h->vbr_mode;
  info.file_bytes = file_bytes;
  info.frames = static_cast<int32_t>(h->frames);
  std::int64_t samples = h->frames * spf;
  if (h->delay >= 0 && h->padding >= 0 && h->delay + h->padding < samples) samples -= h->delay + h->padding;
  info.samples = samples;
  const double ms = static_cast<double>(samples) * 1000.0 / fi.rate + 1e-3;
  info.milliseconds = ms >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(ms);
  info.seconds = info.milliseconds / 1000;
  const std::int64_t audio_bytes = std::min(claimed, file_bytes - start) - header_frame;
  if (samples > 0 && audio_bytes > 0) {
    const double kbps = audio_bytes * 8.0 * fi.rate / 1000.0 / static_cast<double>(samples);
    info.bitrate_kbps = kbps > 100000 ? 0 : static_cast<int32_t>(kbps + 0.5);
  }
  return info;
}

Vbmp3Info measure_quick(Source& src, bool& exact) {
  if (std::optional<Vbmp3Info> from_header = measure_from_header(src)) {
    exact = true;
    return *from_header;
  }
  if (!src.seek(0)) {
    exact = false;
    return measure(src);
  }
  Limits little;
  little.read_budget = 1 << 20;
  Vbmp3Info info = measure(src, little);
  // Nothing found in the first megabyte may be a long tag in front: look further at once.
  exact = (info.flags & VBMP3_FLAG_OPENED) && !(info.flags & VBMP3_FLAG_ESTIMATED);
  if (!(info.flags & VBMP3_FLAG_OPENED) && src.size() > little.read_budget && src.seek(0)) {
    info = measure(src);
    exact = !(info.flags & VBMP3_FLAG_ESTIMATED);
  }
  return info;
}

Decoder::Decoder(Source& src) : reader_(new Reader{&src, -1}) {
  mpg123_init();
  mh_ = open_handle(*reader_, true);
}

Decoder::~Decoder() {
  if (mh_) HandleDeleter{}(mh_);
  delete reader_;
}

Decoder::Result Decoder::read(std::uint8_t* out, std::size_t size, std::size_t& got) {
  got = 0;
  if (!mh_ || failed_) return Result::End;
  for (;;) {
    size_t done = 0;
    int rc = mpg123_read(mh_, out, size, &done);
    got = done;
    if (rc == MPG123_NEW_FORMAT) {
      int enc = 0;
      if (mpg123_getformat(mh_, &rate_, &channels_, &enc) != MPG123_OK || enc != MPG123_ENC_SIGNED_16 ||
          rate_ <= 0 || channels_ < 1 || channels_ > 2) {
        failed_ = true;
        return Result::End;
      }
      return Result::NewFormat;
    }
    if (rc == MPG123_OK && done > 0) return Result::Data;
    if (rc == MPG123_OK) continue;  // a frame without output (e.g. skipped for gapless)
    // The end, or a stream that cannot go on: what was decoded is still played.
    failed_ = true;
    return done > 0 ? Result::Data : Result::End;
  }
}

}  // namespace vbmp3
