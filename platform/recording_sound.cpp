/*
 * Remembers the last path loaded and the number of plays per effect.
 */
#include "platform/recording_sound.h"

#include "base/text.h"

namespace kumoyomi {

void RecordingSound::ReleaseWaves() {
  waves = {};
  if (calls) calls->push_back("ReleaseWaves");
}

void RecordingSound::LoadWave(SoundEffect effect, const std::u16string& path) {
  // The check keeps an unknown number from indexing past the array; the call is still logged.
  if (IsSoundEffect(effect)) waves[static_cast<size_t>(effect)] = path;
  if (calls) calls->push_back("LoadWave " + std::to_string(effect) + " " + Utf16ToUtf8(path));
}

void RecordingSound::Play(SoundEffect effect) {
  if (IsSoundEffect(effect)) ++plays[static_cast<size_t>(effect)];
  if (calls) calls->push_back("Play " + std::to_string(effect));
}

}  // namespace kumoyomi
