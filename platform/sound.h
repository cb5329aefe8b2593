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

class SoundChannels {
 public:
  virtual ~SoundChannels() = default;
  // channel: a SoundEffect; other numbers do nothing.
  virtual void LoadWave(int channel, const std::u16string& path) = 0;
  // Stop, rewind, play once.
  virtual void Play(int channel) = 0;
  // Frees both waves (the show's end); the channels are silent afterwards.
  virtual void ReleaseWaves() = 0;
};

}  // namespace kumoyomi
