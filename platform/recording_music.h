#pragma once
// Music players that record their calls, for headless runs. The MIDI player answers
// "playing" after Play until a test says the piece has ended; files can be made to fail
// to open; the MP3 player reports a playing time chosen per file.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/music_players.h"
#include "platform/music_worker.h"

namespace kumoyomi {

class RecordingMidi final : public MidiPlayer {
 public:
  bool Open(const std::u16string& path, std::string& error) override;
  void Play() override;
  void Stop() override;
  void Close() override;
  void Rewind() override;
  void Pause() override;
  MediaMode Mode() override;

  // Ends the playing piece: Mode answers "stopped" from now on.
  void EndPiece() { mode = MediaMode::kStopped; }

  std::map<std::u16string, std::string> open_errors;  // path -> MCI error text
  MediaMode mode = MediaMode::kNotReady;
  bool is_open = false;
  std::u16string open_path;
  uint64_t mode_calls = 0;
  std::vector<std::string> log;               // this player's calls
  std::vector<std::string>* calls = nullptr;  // optional call log shared with the other fakes

 private:
  void Call(const std::string& what);
};

class RecordingMp3 final : public Mp3Player {
 public:
  void Init() override;
  bool Open(const std::u16string& path, Mp3Info& info) override;
  void Play() override;
  bool Pause() override;
  void Restart() override;
  void Close() override;
  void Free() override;
  std::string LibraryNote() override { return library_note; }
  void Refresh(Mp3Info& info) override;

  bool can_pause = true;  // false: a library without the pause calls
  std::set<std::u16string> open_fails;  // paths the library cannot open
  bool is_open = false;                 // a file is open (vbmp3_pause answers true)
  std::string library_note;             // what LibraryNote answers
  std::map<std::u16string, int32_t> seconds;  // playing time per path; others leave info alone
  // The exact playing time Refresh gives once counted (Open gives `seconds`, an estimate).
  std::map<std::u16string, int32_t> counted_seconds;
  std::u16string open_path;
  std::vector<std::string> log;
  std::vector<std::string>* calls = nullptr;

 private:
  void Call(const std::string& what);
};

// A worker whose reads never answer until the test says so: a job waits until Release runs
// it (on the caller's thread), so frames, input and closing can be tried while it "reads".
class HeldMusicWorker final : public MusicWorker {
 public:
  bool Start(std::function<void()> job) override;
  bool Done() override { return !waiting_; }
  // Runs the waiting job, if any; true when there was one.
  bool Release();
  bool Waiting() const { return static_cast<bool>(waiting_); }
  int started = 0;  // jobs handed over
  // When false, Start runs each job at once (the worker answers in no time).
  bool hold = true;

 private:
  std::function<void()> waiting_;
};

}  // namespace kumoyomi
