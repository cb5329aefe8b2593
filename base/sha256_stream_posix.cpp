/*
 * Wraps one OpenSSL digest context per stream: the constructor sets it up, Update feeds it, Finish
 * closes the digest, and a failing step throws.
 */
#include <openssl/evp.h>

#include <stdexcept>

#include "base/sha256_stream.h"

namespace kumoyomi {

struct Sha256Stream::State {
  EVP_MD_CTX* ctx = nullptr;
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {
  state_->ctx = EVP_MD_CTX_new();
  if (!state_->ctx || !EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr)) {
    // A constructor that throws gets no destructor call, so the context is released here;
    // EVP_MD_CTX_free accepts null.
    EVP_MD_CTX_free(state_->ctx);
    throw std::runtime_error("SHA-256 unavailable");
  }
}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(state_->ctx); }

void Sha256Stream::Update(std::span<const uint8_t> data) {
  if (!EVP_DigestUpdate(state_->ctx, data.data(), data.size())) throw std::runtime_error("SHA-256 failed");
}

Sha256Digest Sha256Stream::Finish() {
  Sha256Digest digest{};
  unsigned int size = 0;
  if (!EVP_DigestFinal_ex(state_->ctx, digest.data(), &size) || size != digest.size())
    throw std::runtime_error("SHA-256 failed");
  return digest;
}

}  // namespace kumoyomi
