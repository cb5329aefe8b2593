#include "platform/recording_sound.h"

#include "base/text.h"

namespace kumoyomi {

void RecordingSound::ReleaseWaves() {
  waves = {};
  if (calls) calls->push_back("ReleaseWaves");
}

void RecordingSound::LoadWave(int channel, const std::u16string& path) {
  if (channel >= 0 && channel < kSoundEffectCount) waves[static_cast<size_t>(channel)] = path;
  if (calls) calls->push_back("LoadWave " + std::to_string(channel) + " " + Utf16ToUtf8(path));
}

void RecordingSound::Play(int channel) {
  if (channel >= 0 && channel < kSoundEffectCount) ++plays[static_cast<size_t>(channel)];
  if (calls) calls->push_back("Play " + std::to_string(channel));
}

}  // namespace kumoyomi
