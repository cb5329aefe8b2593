#pragma once
// The show's one pseudo-random generator: PCG32 with unbiased ranges, so that a seed
// reproduces a run on every compiler and system.
#include <cstdint>

namespace kumoyomi {

class Random {
 public:
  explicit Random(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);
  // A uniform integer in 0 .. n - 1; n must be at least 1.
  int32_t operator()(int32_t n);
  uint32_t NextU32();

 private:
  uint64_t state_ = 0;
  static constexpr uint64_t kIncrement = 1442695040888963407ULL;
};

}  // namespace kumoyomi
