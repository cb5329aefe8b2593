// The floor under the show's frame loop: the same full-screen 640x480 Direct3D 9 device,
// cleared and presented every 25 ms with the same pacing (Sleep until 3 ms before the
// frame is due, then poll), nothing else. Writes "<ms since start> frame <n> busy=<ms>" per
// frame, busy being the time the frame's clear and present took.
//   d3d9_baseline.exe <log file> [seconds]
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "platform/d3d9_graphics_win.h"

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const int argc = __argc;
  wchar_t** argv = __wargv;
  if (!argv || argc < 2) return 2;
  FILE* log = _wfopen(argv[1], L"wb");
  if (!log) return 2;
  const DWORD seconds = argc >= 3 ? static_cast<DWORD>(_wtoi(argv[2])) : 0;

  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"D3D9Baseline";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"d3d9 baseline", WS_POPUP, 0, 0,
                              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                              instance, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  timeBeginPeriod(1);
  {
    kumoyomi::D3D9Graphics graphics(hwnd);
    const DWORD start = timeGetTime();
    DWORD last = start - 25;
    unsigned frame = 0;
    MSG msg;
    for (;;) {
      bool quit = false;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) quit = true;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (quit) break;
      if (timeGetTime() - last < 25) continue;
      last = timeGetTime();
      if (seconds && last - start >= seconds * 1000) break;
      if (!graphics.TestCooperativeLevel()) break;
      graphics.BeginScene();
      graphics.Clear(0xFF000000u);
      graphics.RenderScene();
      graphics.EndScene();
      graphics.Present();
      // The frame's start, and how long clearing and presenting took.
      std::fprintf(log, "%lu frame %u busy=%lu\n", static_cast<unsigned long>(last - start), frame++,
                   static_cast<unsigned long>(timeGetTime() - last));
      std::fflush(log);
      const long remaining = static_cast<long>(last + 25 - timeGetTime());
      if (remaining > 3) Sleep(static_cast<DWORD>(remaining - 3));
    }
  }
  timeEndPeriod(1);
  std::fclose(log);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return 0;
}
