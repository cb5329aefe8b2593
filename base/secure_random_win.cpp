// Secure random bytes from the system's preferred generator (CNG).
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>

#include "base/secure_random.h"

namespace kumoyomi {

void SecureRandomBytes(std::span<uint8_t> out) {
  while (!out.empty()) {
    const ULONG n = static_cast<ULONG>(std::min<size_t>(out.size(), 1u << 30));
    if (BCryptGenRandom(nullptr, out.data(), n, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0)
      throw std::runtime_error("no secure random bytes");
    out = out.subspan(n);
  }
}

}  // namespace kumoyomi
