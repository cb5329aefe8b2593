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

#include "tools/standin/stand_in_assets.h"
#include "platform/recording_graphics.h"
#include "platform/recording_host.h"
#include "platform/recording_sound.h"
#include "saver/show/show.h"
#include "saver/show/run_check.h"
#include "saver/show/show_impl.h"
#include "tools/kumoyomi/commands.h"

namespace kumoyomi::tool {
namespace {

namespace fs = std::filesystem;

// An empty path means that the option was not given. frames counts presented frames, not turns of
// the loop, and draw holds frame numbers counted from 0, where repeats collapse.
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

// Returns the exit code for a bad option or a missing input file, so that callers can write
// "return Fail(...)". Failures of the run itself give 1.
int Fail(const std::string& message) {
  std::fprintf(stderr, "kumoyomi simulate: %s\n", message.c_str());
  return 2;
}

// The digit test comes first because strtoull accepts signs and leading blanks: "-1" would wrap
// round to 18446744073709551615. errno is cleared beforehand since strtoull sets it on overflow
// but does not reset it on success; 18446744073709551616 is thus refused.
bool ParseCount(const std::string& text, uint64_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  out = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0;
}

// Looks beside the program first, then in the build tree relative to it, and takes the first
// folder that holds data.qda. The error_code overloads turn a failed lookup into "not found"
// instead of an exception.
std::optional<fs::path> DefaultDataFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const fs::path dir = exe.parent_path();
  for (const fs::path& candidate : {dir / "KumoyomiSaverData", dir / ".." / "win64" / "dist" / "KumoyomiSaverData"})
    if (fs::is_regular_file(candidate / "data.qda", ec)) return candidate;
  return std::nullopt;
}

// Quiet silences the trace lines alone; draw lists, the fatal line and the check summary are
// printed directly and still appear.
class PrintTrace : public ShowTrace {
 public:
  explicit PrintTrace(bool quiet) : quiet_(quiet) {}
  void Line(const std::string& line) override {
    if (!quiet_) std::printf("%s\n", line.c_str());
  }

 private:
  bool quiet_;
};

}  // namespace

int SimulateCommand(const Args& args) {
  Options o;
  bool have_frames = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps i onto the value, so the loop does not read it again as an option. The next argument
    // is taken whatever it looks like: "--settings --quiet" makes "--quiet" the path. Null means
    // that the list has ended.
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--seed" || a == "--frames") {
      const std::string* v = value();
      uint64_t n = 0;
      if (!v || !ParseCount(*v, n)) return Fail(a + " needs a number");
      (a == "--seed" ? o.seed : o.frames) = n;
      // Kept apart from the number so that "--frames 0" counts as given; it creates and destroys
      // the show without running a frame.
      if (a == "--frames") have_frames = true;
    } else if (a == "--settings" || a == "--idioms" || a == "--data") {
      const std::string* v = value();
      if (!v) return Fail(a + " needs a path");
      (a == "--settings" ? o.settings : a == "--idioms" ? o.idioms : o.data) = fs::path(*v);
    } else if (a == "--draw") {
      const std::string* v = value();
      if (!v) return Fail("--draw needs frame numbers");
      size_t start = 0;
      // With <= an empty last piece is still parsed and refused, as in "0,100," or an empty list.
      // For "0,100" (size 5) start goes 0, 2, 6, and 6 ends the loop.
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
    PutStandInData(host, host.exe_dir);
  } else {
    // The default is looked up only without --data; with --standin neither is used.
    if (!o.data) o.data = DefaultDataFolder();
    if (!o.data)
      return Fail("no data folder found (data.qda, hit.wav, seikai.wav): pass --data DIR, or --standin for stand-in pictures");
    if (!fs::is_regular_file(*o.data / "data.qda")) return Fail("no data.qda in " + o.data->string());
    host.MapFolder(data_folder, *o.data);
  }
  // Both user files are mapped into the folder derived from the fake host's Windows directory.
  // Each is tested first, so a mistyped path ends the command rather than starting a run without
  // it.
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
  // The services hold plain pointers to the locals above. The show is declared after them and so
  // is destroyed before them; keep that order.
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
      // Relies on scenes_rendered already including the scene being drawn: the first gives 1 - 1 =
      // 0, which "--draw 0" selects.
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
    // The show may terminate or close the host early, so a run can end with fewer frames than
    // asked for.
    while (drawn < o.frames && !host.terminated && !host.closed) {
      bool done = true;
      show.ApplicationEvents1Idle(done);
      // A rise in presents is the sign that this idle call drew a frame; done is not consulted.
      if (graphics.presents > drawn) {
        drawn = graphics.presents;
        if (o.check) check.AfterFrame(show.impl(), host.NowMs());
      } else {
        // No frame was due, so the fake clock moves on 1 ms and the handler is asked again. A
        // frame due in 25 ms comes after 25 such turns, with no real waiting.
        host.Advance(1);
      }
    }
    show.FormDestroy();
  } catch (const GraphicsFatal& e) {
    // A fatal graphics error skips FormDestroy and the check summary.
    std::printf("fatal %s\n", e.line.c_str());
    return 1;
  }
  if (o.check) {
    std::printf("%s\n", check.Summary(graphics.presents).c_str());
    return check.Ok() ? 0 : 1;
  }
  return 0;
}

}  // namespace kumoyomi::tool
