/*
 * Generates a repeatable number sequence from one 64-bit state, which every draw advances.
 */
#include "base/random.h"

namespace kumoyomi {

void Random::Seed(uint64_t seed) {
  // The state is reset first, so reseeding does not depend on earlier draws.
  state_ = 0;
  NextU32();
  state_ += seed;
  NextU32();
}

uint32_t Random::NextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + kIncrement;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int32_t Random::operator()(int32_t n) {
  if (n <= 1) return 0;
  // Rejection of the short top range keeps every result equally likely.
  uint32_t bound = static_cast<uint32_t>(n);
  // This is 2^32 mod n: for n = 10 it is 6, so draws 0 to 5 are repeated.
  uint32_t threshold = (0u - bound) % bound;
  for (;;) {
    uint32_t r = NextU32();
    if (r >= threshold) return static_cast<int32_t>(r % bound);
  }
}

}  // namespace kumoyomi
