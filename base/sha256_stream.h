#pragma once
// SHA-256 of data that arrives in pieces (a file hashed as it is copied).
#include <memory>
#include <span>

#include "base/sha256.h"

namespace kumoyomi {

class Sha256Stream {
 public:
  // Throws std::runtime_error when the system's hash service fails.
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  void Update(std::span<const uint8_t> data);
  // The digest of everything given; the stream is used up.
  Sha256Digest Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kumoyomi
