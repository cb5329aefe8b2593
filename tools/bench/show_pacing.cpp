// What the show's frame loop itself costs between frames: the real show window, message loop
// and clock, paced in real time, drawing on the recording graphics (so that no renderer hides
// the loop) with the stand-in data. Runs for the given seconds and writes one line:
//   pacing=<wait|poll> frames=<n> median_ms=<x> p99_ms=<x> max_ms=<x> loop_cpu_s_per_min=<x>
// Intervals are between presents; loop_cpu is the main thread's CPU time from the first frame to
// the end, per minute.
//   show_pacing.exe <result file> <seconds> [wait|poll]
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "tools/bench/qpc_ms.h"
#include "tools/standin/stand_in_assets.h"
#include "platform/recording_graphics.h"
#include "platform/recording_host.h"
#include "platform/recording_sound.h"
#include "saver/show/show_impl.h"
#include "saver/show/show_window_win.h"

namespace {

double ThreadCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return -1;
  auto s = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7; };
  return s(kernel) + s(user);
}

// The recording graphics, with the time of each Present: when a frame would reach the screen.
class TimedGraphics final : public kumoyomi::Graphics {
 public:
  kumoyomi::RecordingGraphics inner;
  std::vector<double> presents;  // QpcMs of each Present

  kumoyomi::Texture* CreateTexture() override { return inner.CreateTexture(); }
  kumoyomi::TextWriter* CreateTextWriter(const kumoyomi::FontSpec& font) override {
    return inner.CreateTextWriter(font);
  }
  kumoyomi::Bitmap* CreateBitmap(int width, int height) override { return inner.CreateBitmap(width, height); }
  void LoadTextureFromBitmap(kumoyomi::Texture& texture, kumoyomi::Bitmap& bitmap) override {
    inner.LoadTextureFromBitmap(texture, bitmap);
  }
  void ReleaseResources() override { inner.ReleaseResources(); }
  int MaxTextureWidth() override { return inner.MaxTextureWidth(); }
  void QueueSprite(const kumoyomi::Texture& texture, int x, int y, int w, int h, uint32_t argb) override {
    inner.QueueSprite(texture, x, y, w, h, argb);
  }
  bool TestCooperativeLevel() override { return inner.TestCooperativeLevel(); }
  void BeginScene() override { inner.BeginScene(); }
  void Clear(uint32_t argb) override { inner.Clear(argb); }
  void RenderScene() override { inner.RenderScene(); }
  void EndScene() override { inner.EndScene(); }
  void Present() override {
    inner.Present();
    presents.push_back(QpcMs());
  }
  kumoyomi::DisplayPath Path() const override { return inner.Path(); }
  kumoyomi::PixelRect PictureRect() const override { return inner.PictureRect(); }
  double Scale() const override { return inner.Scale(); }
  bool DisplayChanged(int width, int height) override { return inner.DisplayChanged(width, height); }
  void Log(const std::string& line_utf8) override { inner.Log(line_utf8); }
  [[noreturn]] void Fatal(const std::string& line_utf8) override { inner.Fatal(line_utf8); }
};

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, size_t(p / 100 * double(sorted.size() - 1) + 0.5))];
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace kumoyomi;
  if (__argc < 3) return 2;
  const wchar_t* result_path = __wargv[1];
  const double seconds = _wtof(__wargv[2]);
  const bool poll = __argc >= 4 && !wcscmp(__wargv[3], L"poll");

  TimedGraphics graphics;
  RecordingSound sound;
  FakeHost system;
  PutStandInData(system, system.exe_dir);

  ShowForm window(instance, nullptr);
  if (!window.hwnd()) return 1;
  window.pacing = poll ? FramePacing::kPoll : FramePacing::kWait;

  // Frames are timed by their presents; CPU is counted from the first one.
  const std::vector<double>& presents = graphics.presents;
  double cpu_at_first = -1;
  bool closing = false;
  window.after_idle = [&](KumoyomiShow&) {
    if (presents.empty() || closing) return;
    if (cpu_at_first < 0) cpu_at_first = ThreadCpuSeconds();
    if (presents.back() - presents.front() >= seconds * 1000) {
      closing = true;
      PostMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    }
  };

  ShowServices services;
  services.graphics = &graphics;
  services.sound = &sound;
  services.seed = 1;
  window.Run(services, system);
  const double cpu = ThreadCpuSeconds() - cpu_at_first;

  // Intervals between presents, when frames would reach the screen: the work after a
  // present (sounds, music, input) varies from frame to frame and is no part of the pacing.
  std::vector<double> intervals;
  for (size_t i = 1; i < presents.size(); ++i) intervals.push_back(presents[i] - presents[i - 1]);
  std::sort(intervals.begin(), intervals.end());
  const double span_s = presents.empty() ? 0 : (presents.back() - presents.front()) / 1000;
  FILE* out = _wfopen(result_path, L"wb");
  if (!out) return 2;
  std::fprintf(out, "pacing=%s frames=%zu median_ms=%.2f p99_ms=%.2f max_ms=%.2f loop_cpu_s_per_min=%.3f\n",
               poll ? "poll" : "wait", presents.size(), Percentile(intervals, 50), Percentile(intervals, 99),
               intervals.empty() ? 0 : intervals.back(), span_s > 0 ? cpu * 60 / span_s : 0);
  std::fclose(out);
  return 0;
}
