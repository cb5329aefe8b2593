// SHA-256 and PBKDF2 through CNG (bcrypt).
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "base/sha256.h"

namespace kumoyomi {
namespace {

bool Ok(NTSTATUS status) { return status >= 0; }

}  // namespace

Sha256Digest Sha256(std::span<const uint8_t> data) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  if (!Ok(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
    throw std::runtime_error("SHA-256 provider unavailable");
  Sha256Digest digest{};
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = Ok(BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0));
  // BCryptHashData takes a ULONG count: feed large inputs in pieces.
  while (ok && !data.empty()) {
    const ULONG n = static_cast<ULONG>(std::min<size_t>(data.size(), 1u << 30));
    ok = Ok(BCryptHashData(hash, const_cast<PUCHAR>(data.data()), n, 0));
    data = data.subspan(n);
  }
  if (ok) ok = Ok(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(alg, 0);
  if (!ok) throw std::runtime_error("SHA-256 failed");
  return digest;
}

Sha256Digest Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                              uint32_t iterations) {
  if (iterations == 0 || password.size() > ULONG_MAX || salt.size() > ULONG_MAX)
    throw std::runtime_error("PBKDF2 failed");
  BCRYPT_ALG_HANDLE alg = nullptr;
  if (!Ok(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)))
    throw std::runtime_error("HMAC-SHA-256 provider unavailable");
  Sha256Digest key{};
  const bool ok = Ok(BCryptDeriveKeyPBKDF2(alg, const_cast<PUCHAR>(password.data()), static_cast<ULONG>(password.size()),
                                           const_cast<PUCHAR>(salt.data()), static_cast<ULONG>(salt.size()),
                                           iterations, key.data(), static_cast<ULONG>(key.size()), 0));
  BCryptCloseAlgorithmProvider(alg, 0);
  if (!ok) throw std::runtime_error("PBKDF2 failed");
  return key;
}

}  // namespace kumoyomi
