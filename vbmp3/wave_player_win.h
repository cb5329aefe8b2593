// Plays an MP3 file once through waveOut on a thread of its own.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

namespace vbmp3 {

class WavePlayer {
 public:
  WavePlayer() = default;
  ~WavePlayer();
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  // Starts path from its beginning (after stop); returns at once. False only when the
  // thread cannot be started. A file that cannot be decoded, or a machine without a wave
  // device, is silent.
  bool start(const std::wstring& path);
  // Tells the thread to stop the sound and end; returns at once with the thread's handle
  // (nullptr when none plays), for finish_thread once the library's lock is let go.
  [[nodiscard]] HANDLE stop();
  // Holds the sound where it is, or plays on; returns at once (the thread does it).
  void pause(bool on);

  struct Playback;

 private:
  std::shared_ptr<Playback> playback_;
  HANDLE thread_ = nullptr;
};

}  // namespace vbmp3
