#pragma once
// Sound channels that only count, for headless runs.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace kumoyomi {

class RecordingSound final : public SoundChannels {
 public:
  void LoadWave(SoundEffect effect, const std::u16string& path) override;
  void Play(SoundEffect effect) override;
  void ReleaseWaves() override;

  std::array<std::u16string, kSoundEffectCount> waves;  // path loaded per effect
  std::array<uint64_t, kSoundEffectCount> plays{};      // plays per effect
  std::vector<std::string>* calls = nullptr;  // optional call log shared with the other fakes
};

}  // namespace kumoyomi
