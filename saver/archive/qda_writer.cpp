#include "saver/archive/qda_writer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "saver/archive/qda.h"

namespace kumoyomi {
namespace {

// A block ends at this many bytes, or earlier where one more distinct byte value would leave
// fewer than 80 codes free to stand for pairs, when that packs tighter. 16 KiB is a few rows of a 640-pixel picture:
// long enough to pay for its pair table and let flat areas nest pairs deeply, short enough
// that its pairs stay local. Measured on the show's pictures, 8-32 KiB and 176-208 values
// differ by about 1%; photographic rows end blocks early and keep codes free.
constexpr size_t kBlockSize = 16384;
constexpr int kMaxLiterals = 176;
// A pair is worth a code when replacing it saves more than its table entry costs.
constexpr uint32_t kMinPairCount = 3;

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

class BlockPacker {
 public:
  BlockPacker() : count_(65536, 0) {}

  // Appends the block (pair table, length, packed bytes) for data.
  void Pack(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
    buf_.assign(data.begin(), data.end());
    std::array<bool, 256> used{};
    std::array<uint8_t, 256> left{}, right{};
    for (int i = 0; i < 256; ++i) left[i] = uint8_t(i);
    for (uint8_t b : buf_) used[b] = true;

    heap_.clear();
    for (size_t i = 0; i + 1 < buf_.size(); ++i) ++count_[Pair(buf_[i], buf_[i + 1])];
    for (size_t i = 0; i + 1 < buf_.size(); ++i) {
      const uint16_t p = Pair(buf_[i], buf_[i + 1]);
      // Each pair once: the first time it is met its count is still positive.
      if (count_[p] >= kMinPairCount && !(count_[p] & kPushedBit)) {
        heap_.push_back(uint64_t(count_[p]) << 16 | p);
        count_[p] |= kPushedBit;
      }
    }
    for (size_t i = 0; i + 1 < buf_.size(); ++i) count_[Pair(buf_[i], buf_[i + 1])] &= ~kPushedBit;
    std::make_heap(heap_.begin(), heap_.end());

    int free_code = 0;
    for (;;) {
      while (free_code < 256 && used[free_code]) ++free_code;
      if (free_code == 256) break;
      uint16_t best = 0;
      bool found = false;
      while (!heap_.empty()) {
        const uint64_t top = heap_.front();
        std::pop_heap(heap_.begin(), heap_.end());
        heap_.pop_back();
        if (count_[uint16_t(top)] == uint32_t(top >> 16)) {
          best = uint16_t(top);
          found = true;
          break;
        }
      }
      if (!found) break;  // every pair left occurs fewer than kMinPairCount times
      const uint8_t code = uint8_t(free_code);
      used[code] = true;
      left[code] = uint8_t(best >> 8);
      right[code] = uint8_t(best);
      Replace(left[code], right[code], code);
      PushChanged();
    }
    for (size_t i = 0; i + 1 < buf_.size(); ++i) count_[Pair(buf_[i], buf_[i + 1])] = 0;

    WriteTable(left, right, out);
    PutLe32(out, uint32_t(buf_.size()));
    out.insert(out.end(), buf_.begin(), buf_.end());
  }

 private:
  static constexpr uint32_t kPushedBit = 0x80000000u;
  static uint16_t Pair(uint8_t a, uint8_t b) { return uint16_t(a << 8 | b); }

  void Change(uint8_t a, uint8_t b, int delta) {
    const uint16_t p = Pair(a, b);
    if (!dirty_flag_[p]) {
      dirty_flag_[p] = true;
      dirty_.push_back(p);
    }
    count_[p] = uint32_t(int64_t(count_[p]) + delta);
  }

  // Pairs whose count changed go onto the heap once, with their final count; their older
  // entries are stale and dropped when they surface.
  void PushChanged() {
    for (uint16_t p : dirty_) {
      dirty_flag_[p] = false;
      if (count_[p] >= kMinPairCount) {
        heap_.push_back(uint64_t(count_[p]) << 16 | p);
        std::push_heap(heap_.begin(), heap_.end());
      }
    }
    dirty_.clear();
  }

  // Replaces every (a, b), left to right without overlap, by code and keeps the counts of
  // adjacent pairs exact.
  void Replace(uint8_t a, uint8_t b, uint8_t code) {
    uint8_t* const buf = buf_.data();
    const size_t n = buf_.size();
    size_t w = 0;
    bool last_replaced = false;
    uint8_t old_prev = 0;
    for (size_t r = 0; r < n;) {
      // The next occurrence of the pair at or after r; the bytes before it move down as is.
      size_t i = r;
      for (;;) {
        const void* hit = i + 1 < n ? std::memchr(buf + i, a, n - 1 - i) : nullptr;
        if (!hit) {
          i = n;
          break;
        }
        i = size_t(static_cast<const uint8_t*>(hit) - buf);
        if (buf[i + 1] == b) break;
        ++i;
      }
      if (i > r) {
        if (last_replaced) Change(code, buf[r], +1);
        old_prev = buf[i - 1];
        if (w != r) std::memmove(buf + w, buf + r, i - r);
        w += i - r;
        r = i;
        last_replaced = false;
      }
      if (r == n) break;
      Change(a, b, -1);
      if (r + 2 < n) Change(b, buf[r + 2], -1);
      if (r > 0 && !last_replaced) Change(old_prev, a, -1);
      if (w > 0) Change(buf[w - 1], code, +1);
      buf[w++] = code;
      old_prev = b;
      r += 2;
      last_replaced = true;
    }
    buf_.resize(w);
  }

  // Runs of literal codes are skipped with one count byte (128 + run - 1, which also brings
  // the next code's entry); runs of pair codes are written out after a count byte run - 1.
  static void WriteTable(const std::array<uint8_t, 256>& left, const std::array<uint8_t, 256>& right,
                         std::vector<uint8_t>& out) {
    auto entry = [&](int c) {
      out.push_back(left[c]);
      if (left[c] != c) out.push_back(right[c]);
    };
    int c = 0;
    while (c < 256) {
      int run = 0;
      if (left[c] == c) {
        while (c + run < 256 && run < 128 && left[c + run] == c + run) ++run;
        out.push_back(uint8_t(127 + run));
        c += run;
        if (c == 256) break;
        entry(c++);
      } else {
        while (c + run < 256 && run < 128 && left[c + run] != c + run) ++run;
        out.push_back(uint8_t(run - 1));
        for (int k = 0; k < run; ++k) entry(c++);
      }
    }
  }

  std::vector<uint32_t> count_;  // occurrences of each adjacent pair (a << 8 | b)
  std::vector<uint64_t> heap_;   // count << 16 | pair, largest first; stale entries allowed
  std::vector<uint8_t> buf_;
  std::vector<uint16_t> dirty_;  // pairs whose count changed in this round
  std::vector<bool> dirty_flag_ = std::vector<bool>(65536, false);
};

}  // namespace

std::vector<uint8_t> QDACompress(std::span<const uint8_t> data) {
  std::vector<uint8_t> out, whole, cut;
  BlockPacker packer;
  size_t pos = 0;
  while (pos < data.size()) {
    const size_t full = std::min(kBlockSize, data.size() - pos);
    std::array<bool, 256> seen{};
    int distinct = 0;
    size_t end = pos;
    while (end < pos + full) {
      if (!seen[data[end]]) {
        if (distinct == kMaxLiterals) break;
        seen[data[end]] = true;
        ++distinct;
      }
      ++end;
    }
    whole.clear();
    packer.Pack(data.subspan(pos, full), whole);
    size_t taken = full;
    if (end - pos < full) {
      // Noisy data reaches the value limit early: keep the shorter block only when it packs
      // its bytes tighter than the full one.
      cut.clear();
      packer.Pack(data.subspan(pos, end - pos), cut);
      if (cut.size() * full < whole.size() * (end - pos)) {
        whole.swap(cut);
        taken = end - pos;
      }
    }
    out.insert(out.end(), whole.begin(), whole.end());
    pos += taken;
  }
  return out;
}

std::vector<uint8_t> QDAPack(std::span<const QDAPackEntry> entries, bool compress) {
  for (const QDAPackEntry& e : entries) {
    if (e.name.empty() || e.name.size() >= kQDANameFieldSize ||
        e.name.find('\0') != std::string::npos) {
      throw std::invalid_argument("entry name must be 1 to 255 bytes without a zero byte: " +
                                  e.name.substr(0, 64));
    }
    if (e.data.size() > UINT32_MAX) throw std::length_error("entry larger than 4 GiB");
  }

  // Entries are compressed side by side, one worker per core.
  std::vector<std::vector<uint8_t>> packed(compress ? entries.size() : 0);
  if (compress) {
    std::atomic<size_t> next{0};
    auto work = [&] {
      for (size_t i; (i = next++) < entries.size();) packed[i] = QDACompress(entries[i].data);
    };
    const size_t workers = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), entries.size());
    std::vector<std::thread> threads;
    for (size_t t = 1; t < workers; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
  }

  uint64_t total = kQDAHeaderSize + entries.size() * kQDADirEntrySize;
  for (size_t i = 0; i < entries.size(); ++i) total += compress ? packed[i].size() : entries[i].data.size();
  if (total > UINT32_MAX) throw std::length_error("archive larger than 4 GiB");

  std::vector<uint8_t> out;
  out.reserve(size_t(total));
  PutLe32(out, compress ? 1 : 0);
  out.insert(out.end(), {'Q', 'D', 'A', '0'});
  PutLe32(out, uint32_t(entries.size()));
  out.resize(kQDAHeaderSize, 0);
  uint32_t offset = uint32_t(kQDAHeaderSize + entries.size() * kQDADirEntrySize);
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint32_t stored = uint32_t(compress ? packed[i].size() : entries[i].data.size());
    PutLe32(out, offset);
    PutLe32(out, stored);
    PutLe32(out, uint32_t(entries[i].data.size()));
    const size_t name_at = out.size();
    out.insert(out.end(), entries[i].name.begin(), entries[i].name.end());
    out.resize(name_at + kQDANameFieldSize, 0);
    offset += stored;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& bytes = compress ? packed[i] : entries[i].data;
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

}  // namespace kumoyomi
