/*
 * Fills a buffer from OpenSSL's generator, throwing if any piece fails.
 */
#include <openssl/rand.h>

#include <climits>
#include <algorithm>
#include <stdexcept>

#include "base/secure_random.h"

namespace kumoyomi {

void SecureRandomBytes(std::span<uint8_t> out) {
  while (!out.empty()) {
    // RAND_bytes takes an int count, so larger buffers are filled in pieces.
    const size_t n = std::min<size_t>(out.size(), INT_MAX);
    if (RAND_bytes(out.data(), static_cast<int>(n)) != 1)
      throw std::runtime_error("no secure random bytes");
    out = out.subspan(n);
  }
}

}  // namespace kumoyomi
