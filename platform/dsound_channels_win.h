#pragma once
// SoundChannels on DirectSound: one secondary buffer per effect, filled once from its wave
// file. Without a sound device every call does nothing; a wave DirectSound cannot take, or a
// buffer it cannot make, leaves that effect silent with one log line.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace kumoyomi {

class DSoundChannels final : public SoundChannels {
 public:
  // read_file returns the whole file or nothing; window is the cooperative-level window.
  using ReadFileFn = std::function<std::optional<std::vector<uint8_t>>(const std::u16string&)>;
  using LogFn = std::function<void(const std::string& line_utf8)>;
  DSoundChannels(HWND window, ReadFileFn read_file, LogFn log = {});
  ~DSoundChannels() override;
  DSoundChannels(const DSoundChannels&) = delete;
  DSoundChannels& operator=(const DSoundChannels&) = delete;

  void LoadWave(SoundEffect effect, const std::u16string& path) override;
  void Play(SoundEffect effect) override;
  void ReleaseWaves() override;

  bool available() const { return sound_ != nullptr; }
  bool loaded(SoundEffect effect) const;

 private:
  void Check(HRESULT hr);
  HRESULT Fill(SoundEffect effect);

  ReadFileFn read_file_;
  LogFn log_;
  IDirectSound8* sound_ = nullptr;
  std::array<IDirectSoundBuffer*, kSoundEffectCount> buffers_{};
  std::array<std::vector<uint8_t>, kSoundEffectCount> samples_;  // kept to refill a lost buffer
};

}  // namespace kumoyomi
