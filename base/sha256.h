#pragma once
// SHA-256 and PBKDF2 over it, both from the system's own cryptography (OpenSSL natively,
// CNG on Windows).
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kumoyomi {

using Sha256Digest = std::array<uint8_t, 32>;

// Throws std::runtime_error when the system's hash service fails.
Sha256Digest Sha256(std::span<const uint8_t> data);

// PBKDF2-HMAC-SHA256 (RFC 8018) of password and salt with the given number of iterations
// (at least 1), 32 bytes of key. Throws std::runtime_error when the system's service fails.
Sha256Digest Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                              uint32_t iterations);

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
