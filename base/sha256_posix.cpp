/*
 * Computes SHA-256 with OpenSSL's one-call digest, accepting the result only if its length is
 * exactly 32 bytes.
 */
#include <openssl/evp.h>

#include <stdexcept>

#include "base/sha256.h"

namespace kumoyomi {

Sha256Digest Sha256(std::span<const uint8_t> data) {
  Sha256Digest digest{};
  unsigned int size = 0;
  if (!EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr) ||
      size != digest.size())
    throw std::runtime_error("SHA-256 failed");
  return digest;
}

}  // namespace kumoyomi
