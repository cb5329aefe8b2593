#pragma once
// SHA-256 and a cryptographically secure random source, both from the system's own
// cryptography (OpenSSL natively, CNG on Windows).
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kumoyomi {

using Sha256Digest = std::array<uint8_t, 32>;

// Throws std::runtime_error when the system's hash service fails.
Sha256Digest Sha256(std::span<const uint8_t> data);

// Lower-case hexadecimal digits of bytes, two per byte.
inline std::string ToLowerHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace kumoyomi
