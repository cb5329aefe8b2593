// SHA-256 and PBKDF2 through CNG (bcrypt).
#include <windows.h>
#include <bcrypt.h>

#include <climits>
#include <stdexcept>

#include "base/sha256.h"
#include "base/sha256_stream.h"

namespace kumoyomi {
namespace {

// An NTSTATUS is negative for warnings and errors; success and informational codes are zero or
// above.
bool Ok(NTSTATUS status) { return status >= 0; }

}  // namespace

Sha256Digest Sha256(std::span<const uint8_t> data) {
  Sha256Stream hash;
  hash.Update(data);
  return hash.Finish();
}

Sha256Digest Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                              uint32_t iterations) {
  // Both sizes are cast to ULONG below, where a larger one would be cut silently and give a key
  // for other input.
  if (iterations == 0 || password.size() > ULONG_MAX || salt.size() > ULONG_MAX)
    throw std::runtime_error("PBKDF2 failed");
  BCRYPT_ALG_HANDLE alg = nullptr;
  // The HMAC flag makes SHA-256 the keyed function that PBKDF2 is built on; a plain hash provider
  // would not do.
  if (!Ok(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)))
    throw std::runtime_error("HMAC-SHA-256 provider unavailable");
  Sha256Digest key{};
  // The outcome is kept instead of thrown at once, so that the provider is closed on both paths.
  const bool ok = Ok(BCryptDeriveKeyPBKDF2(alg, const_cast<PUCHAR>(password.data()), static_cast<ULONG>(password.size()),
                                           const_cast<PUCHAR>(salt.data()), static_cast<ULONG>(salt.size()),
                                           iterations, key.data(), static_cast<ULONG>(key.size()), 0));
  BCryptCloseAlgorithmProvider(alg, 0);
  if (!ok) throw std::runtime_error("PBKDF2 failed");
  return key;
}

}  // namespace kumoyomi
