// The fine clock the benchmark programs time frames with.
#pragma once

#include <windows.h>

// Milliseconds of the performance counter.
inline double QpcMs() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) * 1000.0 / frequency;
}
