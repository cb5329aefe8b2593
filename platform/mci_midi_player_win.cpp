/*
 * Drives one MCI device by command messages. Open stores the device id that the later calls
 * address; while that id is 0 they return without sending anything, and Close sets it back to 0.
 * Each command sent leaves its result in last_error_, and a call skipped for want of a device
 * leaves the earlier result standing.
 */
#include "platform/mci_midi_player_win.h"

#include <iterator>

#include "base/text.h"
#include "base/wide_text_win.h"

namespace kumoyomi {

std::string DescribeMciError(DWORD code) {
  wchar_t text[256] = {};
  std::string described = "MCI error " + std::to_string(code);
  // When MCI has no text for the code, the answer stays at the bare number.
  if (mciGetErrorStringW(code, text, static_cast<UINT>(std::size(text))) && text[0]) {
    const std::u16string t = U16(std::wstring_view(text, wcsnlen(text, std::size(text))));
    described += ": " + Utf16ToUtf8(t);
  }
  return described;
}

bool MciMidiPlayer::Open(const std::u16string& path, std::string& error) {
  MCI_OPEN_PARMSW open{};
  open.lpstrElementName = W(path);
  last_error_ = mciSendCommandW(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open));
  if (last_error_ != 0) {
    error = DescribeMciError(last_error_);
    return false;
  }
  // Replaces the id held before, so the caller must have closed that device first.
  device_ = open.wDeviceID;
  return true;
}

// Stop, close, seek, play and status report failures only through last_error: the show
// plays on whatever they answer.
void MciMidiPlayer::Play() {
  if (!device_) return;
  MCI_PLAY_PARMS play{};
  play.dwCallback = reinterpret_cast<DWORD_PTR>(window_);
  // Sent without MCI_WAIT, so the call returns while the piece plays; MCI_NOTIFY has MM_MCINOTIFY
  // posted to the window in dwCallback.
  last_error_ = mciSendCommandW(device_, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
}

void MciMidiPlayer::Stop() {
  if (!device_) return;
  MCI_GENERIC_PARMS stop{};
  last_error_ = mciSendCommandW(device_, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&stop));
}

void MciMidiPlayer::Close() {
  if (!device_) return;
  MCI_GENERIC_PARMS close{};
  last_error_ = mciSendCommandW(device_, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
  // Cleared whatever MCI answered, so a second Close, or the destructor's, sends nothing.
  device_ = 0;
}

void MciMidiPlayer::Rewind() {
  if (!device_) return;
  MCI_SEEK_PARMS seek{};
  last_error_ =
      mciSendCommandW(device_, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek));
}

void MciMidiPlayer::Pause() {
  if (!device_) return;
  MCI_GENERIC_PARMS pause{};
  last_error_ = mciSendCommandW(device_, MCI_PAUSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&pause));
}

MediaMode MciMidiPlayer::Mode() {
  if (!device_) return MediaMode::kNotReady;
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_MODE;
  last_error_ =
      mciSendCommandW(device_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status));
  // After a failed query dwReturn holds no mode to translate.
  if (last_error_ != 0) return MediaMode::kNotReady;
  switch (status.dwReturn) {
    case MCI_MODE_STOP: return MediaMode::kStopped;
    case MCI_MODE_PLAY: return MediaMode::kPlaying;
    case MCI_MODE_RECORD: return MediaMode::kRecording;
    case MCI_MODE_SEEK: return MediaMode::kSeeking;
    case MCI_MODE_PAUSE: return MediaMode::kPaused;
    case MCI_MODE_OPEN: return MediaMode::kOpen;
    default: return MediaMode::kNotReady;
  }
}

}  // namespace kumoyomi
