/*
 * A logged call is turned into text before it acts on the player's state, so a test can compare
 * both the order of calls and the state they leave. Each player keeps its own log and, when one is
 * set, also appends to a shared list that shows how its calls interleave with the others'. The
 * worker runs a job inside Start or holds it back for Release.
 */
#include "platform/recording_music.h"

#include "base/text.h"

namespace kumoyomi {

void RecordingMidi::Call(const std::string& what) {
  log.push_back(what);
  if (calls) calls->push_back(what);
}

bool RecordingMidi::Open(const std::u16string& path, std::string& error) {
  Call("midi open " + Utf16ToUtf8(path));
  // A failed open changes neither is_open, open_path nor mode: a piece opened earlier still counts
  // as open.
  if (auto it = open_errors.find(path); it != open_errors.end()) {
    error = it->second;
    return false;
  }
  is_open = true;
  open_path = path;
  mode = MediaMode::kStopped;
  return true;
}

void RecordingMidi::Play() {
  Call("midi play");
  if (is_open) mode = MediaMode::kPlaying;
}

void RecordingMidi::Stop() {
  Call("midi stop");
  if (is_open) mode = MediaMode::kStopped;
}

void RecordingMidi::Close() {
  Call("midi close");
  is_open = false;
  open_path.clear();
  mode = MediaMode::kNotReady;
}

void RecordingMidi::Rewind() { Call("midi rewind"); }

void RecordingMidi::Pause() {
  Call("midi pause");
  if (is_open && mode == MediaMode::kPlaying) mode = MediaMode::kPaused;
}

MediaMode RecordingMidi::Mode() {
  ++mode_calls;
  Call("midi mode");
  return mode;
}

void RecordingMp3::Call(const std::string& what) {
  log.push_back(what);
  if (calls) calls->push_back(what);
}

void RecordingMp3::Init() { Call("vbmp3_init"); }

bool RecordingMp3::Open(const std::u16string& path, Mp3Info& info) {
  Call("vbmp3_open " + Utf16ToUtf8(path));
  // Unlike the MIDI player, a failed open here clears is_open; open_path keeps the earlier path,
  // which Refresh then ignores.
  is_open = !open_fails.count(path);
  if (!is_open) {
    info.fill(0);  // as the library leaves the record of a file it cannot open
    return false;
  }
  open_path = path;
  if (auto it = seconds.find(path); it != seconds.end()) SetMp3Seconds(info, it->second);
  return true;
}

// Not logged: the show asks every frame.
void RecordingMp3::Refresh(Mp3Info& info) {
  if (!is_open) return;
  if (auto it = counted_seconds.find(open_path); it != counted_seconds.end()) SetMp3Seconds(info, it->second);
}

void RecordingMp3::Play() { Call("vbmp3_play"); }

bool RecordingMp3::Pause() {
  if (!can_pause) return false;
  Call("vbmp3_pause");
  return is_open;
}

void RecordingMp3::Restart() {
  if (can_pause) Call("vbmp3_restart");
}
void RecordingMp3::Close() {
  Call("vbmp3_close");
  is_open = false;
}
void RecordingMp3::Free() {
  Call("vbmp3_free");
  is_open = false;
}

bool HeldMusicWorker::Start(std::function<void()> job) {
  // One job at a time: while one waits, another is refused and not counted.
  if (waiting_) return false;
  ++started;
  if (hold)
    waiting_ = std::move(job);
  else
    job();
  return true;
}

bool HeldMusicWorker::Release() {
  if (!waiting_) return false;
  std::function<void()> job = std::move(waiting_);
  // A moved-from std::function is left in an unspecified state, so this assignment is what makes
  // Done true. It precedes the run so that the job itself can Start another.
  waiting_ = nullptr;
  job();
  return true;
}

}  // namespace kumoyomi
