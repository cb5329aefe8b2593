// SHA-256 in pieces through CNG (bcrypt).
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>

#include "base/sha256_stream.h"

namespace kumoyomi {

struct Sha256Stream::State {
  BCRYPT_ALG_HANDLE alg = nullptr;
  // Created from alg, so the provider has to stay open for as long as this handle is in use.
  BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {
  if (BCryptOpenAlgorithmProvider(&state_->alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0)
    throw std::runtime_error("SHA-256 provider unavailable");
  // With no buffer given for the hash object, CNG allocates it itself and BCryptDestroyHash frees
  // it.
  if (BCryptCreateHash(state_->alg, &state_->hash, nullptr, 0, nullptr, 0, 0) < 0) {
    // The destructor does not run after a throwing constructor, so the provider opened above is
    // closed here.
    BCryptCloseAlgorithmProvider(state_->alg, 0);
    throw std::runtime_error("SHA-256 unavailable");
  }
}

Sha256Stream::~Sha256Stream() {
  BCryptDestroyHash(state_->hash);
  BCryptCloseAlgorithmProvider(state_->alg, 0);
}

void Sha256Stream::Update(std::span<const uint8_t> data) {
  // BCryptHashData takes a ULONG count.
  while (!data.empty()) {
    // Pieces of at most 1 GiB: 2.5 GiB goes in as 1, 1 and 0.5, and an empty span makes no call.
    const ULONG n = static_cast<ULONG>(std::min<size_t>(data.size(), 1u << 30));
    if (BCryptHashData(state_->hash, const_cast<PUCHAR>(data.data()), n, 0) < 0)
      throw std::runtime_error("SHA-256 failed");
    data = data.subspan(n);
  }
}

Sha256Digest Sha256Stream::Finish() {
  Sha256Digest digest{};
  if (BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0) < 0)
    throw std::runtime_error("SHA-256 failed");
  return digest;
}

}  // namespace kumoyomi
