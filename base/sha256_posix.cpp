/*
 * Hashes a whole buffer by passing it through a single Sha256Stream, and derives PBKDF2 keys with
 * one OpenSSL call.
 */
#include <openssl/evp.h>

#include <climits>
#include <stdexcept>

#include "base/sha256.h"
#include "base/sha256_stream.h"

namespace kumoyomi {

Sha256Digest Sha256(std::span<const uint8_t> data) {
  Sha256Stream hash;
  hash.Update(data);
  return hash.Finish();
}

Sha256Digest Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                              uint32_t iterations) {
  Sha256Digest key{};
  // OpenSSL takes these numbers as int, so larger ones are refused first; || stops at the first
  // true test, so no cast sees a value that would turn negative.
  if (iterations == 0 || iterations > static_cast<uint32_t>(INT_MAX) || password.size() > INT_MAX ||
      salt.size() > INT_MAX ||
      !PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                         salt.data(), static_cast<int>(salt.size()), static_cast<int>(iterations),
                         EVP_sha256(), static_cast<int>(key.size()), key.data()))
    throw std::runtime_error("PBKDF2 failed");
  return key;
}

}  // namespace kumoyomi
