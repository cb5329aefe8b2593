#pragma once
// The show's two sound effects, synthesised: 16-bit mono samples at kSoundRate.
#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr uint32_t kSoundRate = 22050;

std::vector<int16_t> MakeHitSound();      // a soft pop when the shark catches a ball
std::vector<int16_t> MakeCorrectSound();  // a bright chime when an idiom is complete

}  // namespace assetgen
