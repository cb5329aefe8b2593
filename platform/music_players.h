#pragma once
// The two background-music players of the show: MIDI through MCI on the show window, MP3
// through the VBMP3 library. Paths are Windows paths in UTF-16.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kumoyomi {

// The answers of MidiPlayer::Mode, numbered as the media player component numbers them.
enum class MediaMode : int32_t {
  kNotReady = 0,
  kStopped = 1,
  kPlaying = 2,
  kRecording = 3,
  kSeeking = 4,
  kPaused = 5,
  kOpen = 6,
};

class MidiPlayer {
 public:
  virtual ~MidiPlayer() = default;
  // Opens the file on the device MCI picks for it (closing any open one first is the
  // caller's business). False when MCI refuses it; error then holds MCI's code and text.
  virtual bool Open(const std::u16string& path, std::string& error) = 0;
  // Plays from the current position; the end is notified to the show window.
  virtual void Play() = 0;
  virtual void Stop() = 0;
  // Nothing happens when no device is open.
  virtual void Close() = 0;
  // Back to position 0.
  virtual void Rewind() = 0;
  // Holds the piece where it is; Play goes on from there.
  virtual void Pause() = 0;
  virtual MediaMode Mode() = 0;
};

// The information record of vbmp3_open: 272 bytes, the playing time in whole seconds as a
// 32-bit integer at byte offset 268.
inline constexpr size_t kMp3InfoSize = 272;
inline constexpr size_t kMp3SecondsOffset = 268;
using Mp3Info = std::array<uint8_t, kMp3InfoSize>;

inline int32_t Mp3Seconds(const Mp3Info& info) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t{info[kMp3SecondsOffset + i]} << (8 * i);
  return static_cast<int32_t>(v);
}

inline void SetMp3Seconds(Mp3Info& info, int32_t seconds) {
  const uint32_t v = static_cast<uint32_t>(seconds);
  for (size_t i = 0; i < 4; ++i) info[kMp3SecondsOffset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The calls of the VBMP3 library. A piece that does not play is silent; Open and Pause say
// whether the library took the call.
class Mp3Player {
 public:
  virtual ~Mp3Player() = default;
  virtual void Init() = 0;
  // False when the library cannot open the file (or there is no library).
  virtual bool Open(const std::u16string& path, Mp3Info& info) = 0;
  // Once, without looping.
  virtual void Play() = 0;
  // Holds the piece where it is, or plays on from there. Pause answers what the library
  // answered: false when it cannot (no file open, or a library without the two calls), and
  // the piece then plays on.
  virtual bool Pause() = 0;
  virtual void Restart() = 0;
  virtual void Close() = 0;
  virtual void Free() = 0;
  // The library may finish measuring the open file after Open returned (ours counts the
  // frames of a file without a length header on a thread of its own): info then becomes the
  // exact record. Cheap; asked every frame while an MP3 piece plays.
  virtual void Refresh(Mp3Info& /*info*/) {}
  // After Init: a line for the log when the library found is not the one shipped with the
  // saver (another program's, or none that can be used); empty otherwise.
  virtual std::string LibraryNote() { return {}; }
};

// Players that play nothing, for runs without sound (the MIDI one opens every file and
// plays it for ever).
std::unique_ptr<MidiPlayer> MakeSilentMidiPlayer();
std::unique_ptr<Mp3Player> MakeSilentMp3Player();

}  // namespace kumoyomi
