// What the show's frame loop itself costs between frames: the real show window, message loop
// and clock, paced in real time, drawing on the recording graphics (so that no renderer hides
// the loop) with the stand-in data. Runs for the given seconds and writes one line:
//   pacing=<wait|poll> frames=<n> median_ms=<x> p99_ms=<x> max_ms=<x> loop_cpu_s_per_min=<x>
// loop_cpu is the main thread's CPU time from the first frame to the end, per minute.
//   show_pacing.exe <result file> <seconds> [wait|poll]
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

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

  RecordingGraphics graphics;
  RecordingSound sound;
  FakeHost system;
  const std::u16string data = system.exe_dir + u"KumoyomiSaverData\\";
  system.PutFile(data + u"data.qda", StandInArchive());
  system.PutFile(data + u"hit.wav", StandInWave());
  system.PutFile(data + u"seikai.wav", StandInWave());

  ShowForm window(instance, nullptr);
  if (!window.hwnd()) return 1;
  window.pacing = poll ? FramePacing::kPoll : FramePacing::kWait;

  LARGE_INTEGER frequency, first{};
  QueryPerformanceFrequency(&frequency);
  std::vector<double> frame_ms;  // ms since the first frame, per frame
  frame_ms.reserve(size_t(seconds * 50) + 100);
  uint64_t last_frame = UINT64_MAX;
  double cpu_at_first = 0;
  window.after_idle = [&](KumoyomiShow& show) {
    const uint64_t frame = show.impl().FrameCount;
    if (frame == last_frame) return;
    last_frame = frame;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (frame_ms.empty()) {
      first = now;
      cpu_at_first = ThreadCpuSeconds();
    }
    frame_ms.push_back(double(now.QuadPart - first.QuadPart) * 1000.0 / double(frequency.QuadPart));
    if (frame_ms.back() >= seconds * 1000) PostMessageW(window.hwnd(), WM_CLOSE, 0, 0);
  };

  ShowServices services;
  services.graphics = &graphics;
  services.sound = &sound;
  services.seed = 1;
  window.Run(services, system);
  const double cpu = ThreadCpuSeconds() - cpu_at_first;

  std::vector<double> intervals;
  for (size_t i = 1; i < frame_ms.size(); ++i) intervals.push_back(frame_ms[i] - frame_ms[i - 1]);
  std::sort(intervals.begin(), intervals.end());
  const double span_s = frame_ms.empty() ? 0 : frame_ms.back() / 1000;
  FILE* out = _wfopen(result_path, L"wb");
  if (!out) return 2;
  std::fprintf(out, "pacing=%s frames=%zu median_ms=%.2f p99_ms=%.2f max_ms=%.2f loop_cpu_s_per_min=%.3f\n",
               poll ? "poll" : "wait", frame_ms.size(), Percentile(intervals, 50), Percentile(intervals, 99),
               intervals.empty() ? 0 : intervals.back(), span_s > 0 ? cpu * 60 / span_s : 0);
  std::fclose(out);
  return 0;
}
