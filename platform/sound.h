#pragma once
// The show's two sound channels (DirectSound in the product). A missing or unreadable wave
// leaves its channel silent; without a sound device every call does nothing.
#include <string>

namespace kumoyomi {

// The show's sound effects, each on a channel of its own (the channel is its number).
enum SoundEffect : int {
  kHit = 0,     // a ball caught
  kSeikai = 1,  // an idiom completed
};
inline constexpr int kSoundEffectCount = 2;

// False for a number cast to SoundEffect that names none.
constexpr bool IsSoundEffect(SoundEffect effect) { return effect >= 0 && effect < kSoundEffectCount; }

class SoundChannels {
 public:
  virtual ~SoundChannels() = default;
  // A number that names no effect does nothing.
  virtual void LoadWave(SoundEffect effect, const std::u16string& path) = 0;
  // Stop, rewind, play once.
  virtual void Play(SoundEffect effect) = 0;
  // Frees both waves (the show's end); the channels are silent afterwards.
  virtual void ReleaseWaves() = 0;
};

}  // namespace kumoyomi
