// kumoyomi simulate: the real show object on a fake clock and the recording graphics, sound
// and host. One line per event; the draw lists of chosen frames; optional invariant checks
// over long runs.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "platform/recording_assets.h"
#include "platform/recording_graphics.h"
#include "platform/recording_host.h"
#include "platform/recording_sound.h"
#include "saver/show/show.h"
#include "saver/show/show_impl.h"
#include "tools/kumoyomi/commands.h"

namespace kumoyomi::tool {
namespace {

namespace fs = std::filesystem;

struct Options {
  uint64_t seed = 1;
  uint64_t frames = 0;
  std::optional<fs::path> settings, idioms, data;
  bool standin = false;
  std::set<uint64_t> draw;
  bool check = false;
  bool quiet = false;
  bool trace_frames = false;
};

// Bounds of --check.
constexpr uint64_t kLongestGameMs = 30 * 60 * 1000;  // show time from deal to last idiom
constexpr int kOutsideSlackPx = 15;                    // beyond the rim a bite may push a ball
constexpr uint64_t kOutsideFrames = 200;  // frames a free ball may stay out (balls jammed at the rim push each other out for a while)
constexpr uint64_t kLongestFlightFrames = 80;          // a flight lasts at most 79 frames

int Fail(const std::string& message) {
  std::fprintf(stderr, "kumoyomi simulate: %s\n", message.c_str());
  return 2;
}

bool ParseCount(const std::string& text, uint64_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  out = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0;
}

std::optional<fs::path> DefaultDataFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const fs::path dir = exe.parent_path();
  for (const fs::path& candidate : {dir / "KumoyomiSaverData", dir / ".." / "win64" / "dist" / "KumoyomiSaverData"})
    if (fs::is_regular_file(candidate / "data.qda", ec)) return candidate;
  return std::nullopt;
}

class PrintTrace : public ShowTrace {
 public:
  explicit PrintTrace(bool quiet) : quiet_(quiet) {}
  void Line(const std::string& line) override {
    if (!quiet_) std::printf("%s\n", line.c_str());
  }

 private:
  bool quiet_;
};

// Invariants of a long run, checked after every frame.
class RunCheck {
 public:
  void AfterFrame(const KumoyomiShowImpl& show, uint64_t now) {
    if (show.GameOver && !was_over_) {
      const uint64_t length = show.GameOverTime - game_start_;
      longest_game_ = std::max(longest_game_, length);
      total_game_ += length;
      ++games_;
    }
    if (!show.GameOver && was_over_) game_start_ = now;
    was_over_ = show.GameOver;
    last_now_ = now;

    for (int i = 0; i < 12; ++i) {
      const TBall& b = show.Balls[i];
      flight_[i] = !b.Free && b.VX != 0 ? flight_[i] + 1 : 0;
      longest_flight_ = std::max(longest_flight_, flight_[i]);
      const int dx = b.X + kBallSize / 2 - kPoolCentre, dy = b.Y + kBallSize / 2 - kPoolCentre;
      const int limit = kRimRadius + kOutsideSlackPx;
      const bool outside = b.Free && dx * dx + dy * dy > limit * limit;
      outside_[i] = outside ? outside_[i] + 1 : 0;
      if (outside_[i] > longest_outside_) {
        longest_outside_ = outside_[i];
        longest_outside_at_ = now;
      }
      if (b.Free) {
        const int d2 = dx * dx + dy * dy;
        farthest2_ = std::max(farthest2_, d2);
        if (std::abs(b.VX) > 3 || std::abs(b.VY) > 3 || (b.VX == 0 && b.VY == 0)) ++bad_speeds_;
      }
    }
  }

  void Start(uint64_t now) { game_start_ = now; }

  bool Ok() const {
    return longest_game_ <= kLongestGameMs && OpenGame() <= kLongestGameMs && longest_flight_ < kLongestFlightFrames &&
           longest_outside_ <= kOutsideFrames && bad_speeds_ == 0;
  }

  void Print(uint64_t frames) const {
    int farthest = 0;
    while ((farthest + 1) * (farthest + 1) <= farthest2_) ++farthest;
    std::printf(
        "check frames=%" PRIu64 " games=%" PRIu64 " longest_game_ms=%" PRIu64 " mean_game_ms=%" PRIu64
        " open_game_ms=%" PRIu64 " longest_flight_frames=%" PRIu64 " longest_outside_frames=%" PRIu64
        " longest_outside_until_ms=%" PRIu64 " farthest_centre_px=%d bad_speeds=%" PRIu64 " result=%s\n",
        frames, games_, longest_game_, games_ ? total_game_ / games_ : 0, OpenGame(), longest_flight_,
        longest_outside_, longest_outside_at_, farthest, bad_speeds_, Ok() ? "ok" : "FAILED");
  }

 private:
  // How long the game still running at the end has run.
  uint64_t OpenGame() const { return was_over_ ? 0 : last_now_ - game_start_; }

  bool was_over_ = false;
  uint64_t game_start_ = 0, last_now_ = 0, games_ = 0, longest_game_ = 0, total_game_ = 0;
  uint64_t flight_[12] = {}, longest_flight_ = 0, longest_outside_ = 0, longest_outside_at_ = 0, bad_speeds_ = 0;
  uint64_t outside_[12] = {};
  int farthest2_ = 0;
};

}  // namespace

int SimulateCommand(const Args& args) {
  Options o;
  bool have_frames = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--seed" || a == "--frames") {
      const std::string* v = value();
      uint64_t n = 0;
      if (!v || !ParseCount(*v, n)) return Fail(a + " needs a number");
      (a == "--seed" ? o.seed : o.frames) = n;
      if (a == "--frames") have_frames = true;
    } else if (a == "--settings" || a == "--idioms" || a == "--data") {
      const std::string* v = value();
      if (!v) return Fail(a + " needs a path");
      (a == "--settings" ? o.settings : a == "--idioms" ? o.idioms : o.data) = fs::path(*v);
    } else if (a == "--draw") {
      const std::string* v = value();
      if (!v) return Fail("--draw needs frame numbers");
      size_t start = 0;
      while (start <= v->size()) {
        size_t end = v->find(',', start);
        if (end == std::string::npos) end = v->size();
        uint64_t n = 0;
        if (!ParseCount(v->substr(start, end - start), n)) return Fail("--draw takes frame numbers like 0,100");
        o.draw.insert(n);
        start = end + 1;
      }
    } else if (a == "--standin") {
      o.standin = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--trace-frames") {
      o.trace_frames = true;
    } else {
      return Fail("unknown option '" + a + "' (see kumoyomi --help)");
    }
  }
  if (!have_frames) return Fail("--frames N is required");

  FakeHost host;
  RecordingGraphics graphics;
  RecordingSound sound;
  const std::u16string data_folder = host.exe_dir + u"KumoyomiSaverData\\";
  if (o.standin) {
    host.PutFile(data_folder + u"data.qda", StandInArchive());
    host.PutFile(data_folder + u"hit.wav", StandInWave());
    host.PutFile(data_folder + u"seikai.wav", StandInWave());
  } else {
    if (!o.data) o.data = DefaultDataFolder();
    if (!o.data)
      return Fail("no data folder found (data.qda, hit.wav, seikai.wav): pass --data DIR, or --standin for stand-in pictures");
    if (!fs::is_regular_file(*o.data / "data.qda")) return Fail("no data.qda in " + o.data->string());
    host.MapFolder(data_folder, *o.data);
  }
  const std::u16string settings_dir = SettingsDirFromWindowsDir(host.windows_dir);
  if (o.settings) {
    if (!fs::is_regular_file(*o.settings)) return Fail("cannot read " + o.settings->string());
    host.MapFile(settings_dir + u"\\settei.ini", *o.settings);
  }
  if (o.idioms) {
    if (!fs::is_regular_file(*o.idioms)) return Fail("cannot read " + o.idioms->string());
    host.MapFile(settings_dir + u"\\追加問題.txt", *o.idioms);
  }

  PrintTrace trace(o.quiet);
  ShowServices services;
  services.host = &host;
  services.graphics = &graphics;
  services.sound = &sound;
  services.trace = &trace;
  services.trace_frames = o.trace_frames;
  services.seed = o.seed;
  KumoyomiShow show(services);

  if (!o.draw.empty()) {
    graphics.on_render = [&](const std::vector<QueuedSprite>& sprites) {
      const uint64_t frame = graphics.scenes_rendered - 1;
      if (!o.draw.count(frame)) return;
      for (const QueuedSprite& s : sprites)
        std::printf("draw %" PRIu64 " %s %d %d %d %d %08X\n", frame, show.impl().TextureName(s.texture_id).c_str(), s.x,
                    s.y, s.w, s.h, s.argb);
    };
  }
  RunCheck check;
  try {
    show.FormCreate();
    check.Start(host.NowMs());
    uint64_t drawn = 0;
    while (drawn < o.frames && !host.terminated && !host.closed) {
      bool done = true;
      show.ApplicationEvents1Idle(done);
      if (graphics.presents > drawn) {
        drawn = graphics.presents;
        if (o.check) check.AfterFrame(show.impl(), host.NowMs());
      } else {
        host.Advance(1);
      }
    }
    show.FormDestroy();
  } catch (const GraphicsFatal& e) {
    std::printf("fatal %s\n", e.line.c_str());
    return 1;
  }
  if (o.check) {
    check.Print(graphics.presents);
    return check.Ok() ? 0 : 1;
  }
  return 0;
}

}  // namespace kumoyomi::tool
