// What starting an MP3 piece costs the show's frames: a 25 ms frame loop on the main thread
// (timeGetTime, Sleep, 1 ms timer resolution, as the show paces itself) that starts the piece
// the way the show does (vbmp3_close, vbmp3_open, vbmp3_play) every few seconds, through the
// VBMP3.dll given. Writes one line per start and a summary:
//   start=<k> open_ms=<x> longest_interval_ms=<x> seconds=<n>
//   starts=<n> worst_interval_ms=<x> worst_open_ms=<x> median_interval_ms=<x> away_max_ms=<x>
// "longest interval" is the longest time between two frame starts from two frames before the
// piece start to 40 frames after it (the first second of play); away_max is the longest of the
// other intervals, what the machine's load alone does to the loop.
//   vbmp3_piece_start.exe <result file> <VBMP3.dll> <file.mp3> [starts]
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "tools/bench/qpc_ms.h"

namespace {

using Call = BOOL(WINAPI*)();
using OpenCall = BOOL(WINAPI*)(const wchar_t*, void*);

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  FILE* out = _wfopen(argv[1], L"w");
  if (!out) return 2;
  const int starts = argc > 4 ? _wtoi(argv[4]) : 5;
  HMODULE dll = LoadLibraryExW(argv[2], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!dll) {
    std::fprintf(out, "error=cannot load the library\n");
    return 1;
  }
  auto get = [dll](const char* name) { return reinterpret_cast<void*>(GetProcAddress(dll, name)); };
  const auto init = reinterpret_cast<Call>(get("vbmp3_init"));
  const auto open = reinterpret_cast<OpenCall>(get("vbmp3_open"));
  const auto play = reinterpret_cast<Call>(get("vbmp3_play"));
  const auto close = reinterpret_cast<Call>(get("vbmp3_close"));
  const auto free = reinterpret_cast<Call>(get("vbmp3_free"));
  if (!init || !open || !play || !close || !free) return 1;

  timeBeginPeriod(1);
  init();
  constexpr int kFramesBetweenStarts = 120;  // 3 s
  constexpr int kFirstStart = 40;
  const int frames = kFirstStart + starts * kFramesBetweenStarts;
  std::vector<double> frame_start;
  std::vector<double> open_ms;
  std::vector<int> start_frame;
  std::vector<int32_t> seconds;
  DWORD last = timeGetTime();
  for (int f = 0; f < frames;) {
    const DWORD now = timeGetTime();
    if (now - last < 25) {
      continue;  // the last up to 3 ms are polled, as the show does
    }
    last = now;
    frame_start.push_back(QpcMs());
    if (f >= kFirstStart && (f - kFirstStart) % kFramesBetweenStarts == 0) {
      alignas(8) unsigned char info[272] = {};
      const double t0 = QpcMs();
      close();
      open(argv[3], info);
      play();
      open_ms.push_back(QpcMs() - t0);
      int32_t s = 0;
      std::memcpy(&s, info + 268, sizeof s);
      seconds.push_back(s);
      start_frame.push_back(f);
    }
    ++f;
    const long remaining = long(last + 25) - long(timeGetTime());
    if (remaining > 3) Sleep(DWORD(remaining - 3));
  }
  free();
  timeEndPeriod(1);

  std::vector<double> intervals;
  for (size_t i = 1; i < frame_start.size(); ++i) intervals.push_back(frame_start[i] - frame_start[i - 1]);
  double worst = 0, worst_open = 0, away = 0;
  std::vector<bool> around(frame_start.size(), false);
  for (size_t k = 0; k < start_frame.size(); ++k) {
    double longest = 0;
    const int from = std::max(1, start_frame[k] - 2);
    const int to = std::min<int>(int(frame_start.size()) - 1, start_frame[k] + 40);
    for (int i = from; i <= to; ++i) {
      longest = std::max(longest, frame_start[i] - frame_start[i - 1]);
      around[i] = true;
    }
    worst = std::max(worst, longest);
    worst_open = std::max(worst_open, open_ms[k]);
    std::fprintf(out, "start=%zu open_ms=%.1f longest_interval_ms=%.1f seconds=%d\n", k + 1, open_ms[k], longest,
                 seconds[k]);
  }
  for (size_t i = 1; i < frame_start.size(); ++i)
    if (!around[i]) away = std::max(away, frame_start[i] - frame_start[i - 1]);
  std::vector<double> sorted = intervals;
  std::sort(sorted.begin(), sorted.end());
  std::fprintf(out, "starts=%zu worst_interval_ms=%.1f worst_open_ms=%.1f median_interval_ms=%.1f away_max_ms=%.1f\n",
               start_frame.size(), worst, worst_open, sorted.empty() ? 0.0 : sorted[sorted.size() / 2], away);
  std::fclose(out);
  return 0;
}
