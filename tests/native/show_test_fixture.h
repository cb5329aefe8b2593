#pragma once
// A headless show for tests: the real show object on the recording graphics, sound and host,
// with stand-in pictures in the archive and a fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "tools/standin/stand_in_assets.h"
#include "platform/recording_graphics.h"
#include "platform/recording_host.h"
#include "platform/recording_sound.h"
#include "platform/recording_text_writer.h"
#include "saver/show/show.h"
#include "saver/show/show_impl.h"

namespace kumoyomi::testing {

class CollectTrace : public ShowTrace {
 public:
  void Line(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

inline constexpr char16_t kDataFolder[] = u"C:\\WINDOWS\\KumoyomiSaverData\\";
inline constexpr char16_t kSettingsFile[] = u"C:\\MarlinBenchWorks\\KumoyomiSaverData\\settei.ini";
inline constexpr char16_t kIdiomFile[] = u"C:\\MarlinBenchWorks\\KumoyomiSaverData\\追加問題.txt";
inline constexpr uint64_t kClockStart = 100000;

// Bytes of a settings file written as the dialog writes it (code page 932, CR LF).
inline std::vector<uint8_t> Sjis(const std::u16string& text) {
  const std::string bytes = Utf16ToSjis(text);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class ShowFixture : public ::testing::Test {
 protected:
  ShowFixture() {
    host.now_ms = kClockStart;
    PutStandInData(host, host.exe_dir);
    services.host = &host;
    services.graphics = &graphics;
    services.sound = &sound;
    services.trace = &trace;
    services.seed = 7;
  }

  KumoyomiShowImpl& Create() {
    show = std::make_unique<KumoyomiShow>(services);
    show->FormCreate();
    return show->impl();
  }
  KumoyomiShowImpl& impl() { return show->impl(); }

  // Calls the idle handler the way the message loop does, letting the clock run on by 1 ms
  // whenever a call does nothing, until n more frames have been presented.
  void RunFrames(uint64_t n) {
    const uint64_t target = graphics.presents + n;
    while (graphics.presents < target && !host.terminated) {
      const uint64_t before = graphics.presents;
      bool done = true;
      show->ApplicationEvents1Idle(done);
      ASSERT_FALSE(done);
      if (graphics.presents == before) host.Advance(1);
    }
  }

  // Runs frames until pred holds after a frame (at most max_frames).
  template <typename Pred>
  bool RunUntil(Pred pred, uint64_t max_frames) {
    for (uint64_t f = 0; f < max_frames; ++f) {
      RunFrames(1);
      if (pred()) return true;
    }
    return false;
  }

  std::string Name(const QueuedSprite& s) { return impl().TextureName(s.texture_id); }
  std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const QueuedSprite& s : graphics.last_scene) names.push_back(Name(s));
    return names;
  }
  // The sprites of the last scene drawn with the named texture, in order.
  std::vector<QueuedSprite> Drawn(const std::string& name) {
    std::vector<QueuedSprite> found;
    for (const QueuedSprite& s : graphics.last_scene)
      if (Name(s) == name) found.push_back(s);
    return found;
  }

  // A game of the given three idioms, with ball j carrying character j of their join
  // and every ball parked in a row at the bottom of the pool, still.
  void SetGame(const std::u16string& a, const std::u16string& b, const std::u16string& c) {
    KumoyomiShowImpl& s = impl();
    s.Draw->GameIdioms = {a, b, c};
    const std::u16string all = a + b + c;
    for (int j = 0; j < 12; ++j) s.Draw->BallChars[j] = all.substr(static_cast<size_t>(j), 1);
    for (int j = 0; j < 12; ++j) s.Balls[j] = {60 + 31 * (j % 6), 380 + 31 * (j / 6), 1, 1, true};
    s.CurrentRow = -1;
    s.BallFlying = false;
    s.IdiomDone = {0, 0, 0};
    for (auto& row : s.Kaitoran)
      for (TKaitoran& k : row) k.Text.clear();
  }

  FakeHost host;
  RecordingGraphics graphics;
  RecordingSound sound;
  CollectTrace trace;
  ShowServices services;
  std::unique_ptr<KumoyomiShow> show;
};

}  // namespace kumoyomi::testing
