// What the exit password's check costs on this machine, through CNG: the count registering
// would choose here, the time of one check at that count, and what a check costs the frames
// of a 25 ms loop (Sleep-paced, 1 ms timer resolution, as the show paces itself) that hands
// the typed password to the checker as the show does and takes the outcome once a frame.
// Writes:
//   iterations=<n> check_ms=<min> <median> <max>            (five checks, each timed alone)
//   check=<k> frames_to_outcome=<n> longest_interval_ms=<x>  (one line per check in the loop)
//   worst_interval_ms=<x> away_max_ms=<x>
// "longest interval" is the longest time between two frame starts from the frame that hands
// the check over until its outcome is taken; away_max is the longest of the other intervals.
//   password_check.exe <result file> [checks]
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "saver/settings/password.h"
#include "saver/settings/password_check.h"
#include "saver/settings/profile_text.h"
#include "tools/bench/qpc_ms.h"

using namespace kumoyomi;

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  FILE* out = _wfopen(argv[1], L"w");
  if (!out) return 2;
  const int checks = argc > 2 ? _wtoi(argv[2]) : 5;

  ProfileText ini("[PassWord]\r\nUse=1\r\n");
  const std::array<uint8_t, 16> salt{1, 2, 3};
  const uint32_t iterations = CalibratePassWordIterations();
  StorePassWord(ini, "kumo7", salt, iterations);
  const TPassWordEntry entry = LoadPassWord(ini);
  std::vector<double> alone;
  for (int i = 0; i < 5; ++i) {
    const double t = QpcMs();
    VerifyPassWord(entry, "kumo7");
    alone.push_back(QpcMs() - t);
  }
  std::sort(alone.begin(), alone.end());
  std::fprintf(out, "iterations=%u check_ms=%.1f %.1f %.1f\n", iterations, alone.front(), alone[2], alone.back());

  timeBeginPeriod(1);
  double worst = 0, away = 0;
  for (int k = 1; k <= checks; ++k) {
    PassWordChecker checker(entry);
    double last = QpcMs(), longest = 0;
    bool waiting = false;
    for (int frame = 0; frame < 80; ++frame) {
      const double start = QpcMs();
      const double interval = start - last;
      last = start;
      if (waiting) longest = std::max(longest, interval);
      else if (frame > 1) away = std::max(away, interval);
      if (frame == 20) {
        checker.Submit("kumo7");
        waiting = true;
      }
      if (waiting && checker.Take() == PassWordCheckOutcome::kMatched) {
        std::fprintf(out, "check=%d frames_to_outcome=%d longest_interval_ms=%.1f\n", k, frame - 20, longest);
        worst = std::max(worst, longest);
        waiting = false;
        break;
      }
      const double used = QpcMs() - start;
      if (used < 25) Sleep(static_cast<DWORD>(25 - used));
    }
  }
  timeEndPeriod(1);
  std::fprintf(out, "worst_interval_ms=%.1f away_max_ms=%.1f\n", worst, away);
  std::fclose(out);
  return 0;
}
