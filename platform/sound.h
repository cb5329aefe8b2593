#pragma once
// The show's two sound channels (DirectSound in the product). A missing or unreadable wave
// leaves its channel silent; without a sound device every call does nothing.
#include <string>

namespace kumoyomi {

class SoundChannels {
 public:
  virtual ~SoundChannels() = default;
  virtual void LoadWave(int channel, const std::u16string& path) = 0;
  // Stop, rewind, play once.
  virtual void Play(int channel) = 0;
  // Frees both waves (the show's end); the channels are silent afterwards.
  virtual void ReleaseWaves() = 0;
};

}  // namespace kumoyomi
