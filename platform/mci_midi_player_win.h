#pragma once
// MIDI through MCI, as the media player component on the show window plays it: the device
// is picked by MCI from the file, the end of play is notified to the window, and the device
// still open is closed when the player goes.
#include <windows.h>
#include <mmsystem.h>

#include "platform/music_players.h"

namespace kumoyomi {

class MciMidiPlayer final : public MidiPlayer {
 public:
  explicit MciMidiPlayer(HWND notify_window) : window_(notify_window) {}
  ~MciMidiPlayer() override { Close(); }
  MciMidiPlayer(const MciMidiPlayer&) = delete;
  MciMidiPlayer& operator=(const MciMidiPlayer&) = delete;

  bool Open(const std::u16string& path, std::string& error) override;
  void Play() override;
  void Stop() override;
  void Close() override;
  void Rewind() override;
  void Pause() override;
  MediaMode Mode() override;

  // The MCI error of the last call (0 when it succeeded); the show does not act on it.
  DWORD last_error() const { return last_error_; }

 private:
  HWND window_;
  MCIDEVICEID device_ = 0;
  DWORD last_error_ = 0;
};

// "MCI error <code>: <MCI's text>".
std::string DescribeMciError(DWORD code);

}  // namespace kumoyomi
