/*
 * Provides players whose calls do nothing and report success, so the show's music logic can run
 * without sound.
 */
#include "platform/music_players.h"

namespace kumoyomi {
namespace {

class SilentMidi final : public MidiPlayer {
 public:
  bool Open(const std::u16string&, std::string&) override { return true; }
  void Play() override {}
  void Stop() override {}
  void Close() override {}
  void Rewind() override {}
  void Pause() override {}
  // This holds even before Open and after Stop or Close, so a caller waiting for the end of a
  // piece never sees it.
  MediaMode Mode() override { return MediaMode::kPlaying; }
};

class SilentMp3 final : public Mp3Player {
 public:
  void Init() override {}
  // The info record is left as the caller passed it, so no playing time is filled in.
  bool Open(const std::u16string&, Mp3Info&) override { return true; }
  void Play() override {}
  bool Pause() override { return true; }
  void Restart() override {}
  void Close() override {}
  void Free() override {}
};

}  // namespace

std::unique_ptr<MidiPlayer> MakeSilentMidiPlayer() { return std::make_unique<SilentMidi>(); }
std::unique_ptr<Mp3Player> MakeSilentMp3Player() { return std::make_unique<SilentMp3>(); }

}  // namespace kumoyomi
