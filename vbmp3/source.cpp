/*
 * Copies bytes out of a borrowed memory block; read and seek keep pos_ within size_, so size_ -
 * pos_ cannot wrap.
 */
#include "vbmp3/source.h"

#include <cstring>

namespace vbmp3 {

std::int64_t MemorySource::read(void* buf, std::size_t n) {
  std::size_t left = size_ - pos_;
  if (n > left) n = left;
  if (n) std::memcpy(buf, data_ + pos_, n);
  pos_ += n;
  return static_cast<std::int64_t>(n);
}

bool MemorySource::seek(std::int64_t pos) {
  // Seeking exactly to size_ is allowed: the next read returns 0.
  if (pos < 0 || static_cast<std::uint64_t>(pos) > size_) return false;
  pos_ = static_cast<std::size_t>(pos);
  return true;
}

}  // namespace vbmp3
