// The floor under the show's frame loop: the same Direct3D 9 device on the same path as the
// show's by default (a window over the desktop at its resolution, drawing at its picture's
// size), cleared and presented every 25 ms with the same pacing (a wait for the due time that
// input cuts short, at 1 ms timer resolution), drawing an opaque textured picture over the
// whole frame (as the show's background) and one alpha-blended quad, so that it fills as many
// pixels as the show's frame and its first frame pays the same pipeline set-up and upload, and
// nothing else. Writes "<ms since start> frame <n> busy=<ms>" per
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
    // A picture of the whole layout, in stripes, and a translucent 64x64 picture with an
    // opaque square in it, drawn over the cleared frame.
    kumoyomi::Texture* whole = graphics.CreateTexture();
    whole->set_clear_color(0xFF203040u);
    whole->SetSize(kumoyomi::kPictureWidth, kumoyomi::kPictureHeight);
    for (int x = 0; x < kumoyomi::kPictureWidth; x += 40) whole->FillRect(x, 0, x + 20, kumoyomi::kPictureHeight, 0xFF406080u);
    kumoyomi::Texture* quad = graphics.CreateTexture();
    quad->set_clear_color(0x80FF8000u);
    quad->SetSize(64, 64);
    quad->FillRect(16, 16, 48, 48, 0xFF0080FFu);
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
      const DWORD since = timeGetTime() - last;
      if (since < 25) {
        if (MsgWaitForMultipleObjectsEx(0, nullptr, 25 - since, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_FAILED)
          Sleep(1);
        continue;
      }
      last = timeGetTime();
      if (seconds && last - start >= seconds * 1000) break;
      if (!graphics.TestCooperativeLevel()) break;
      graphics.BeginScene();
      graphics.Clear(0xFF000000u);
      graphics.QueueSprite(*whole, 0, 0, kumoyomi::kPictureWidth, kumoyomi::kPictureHeight, 0xFFFFFFFFu);
      graphics.QueueSprite(*quad, 288, 208, 64, 64, 0xFFFFFFFFu);
      graphics.RenderScene();
      graphics.EndScene();
      graphics.Present();
      // The frame's start, and how long clearing and presenting took.
      std::fprintf(log, "%lu frame %u busy=%lu\n", static_cast<unsigned long>(last - start), frame++,
                   static_cast<unsigned long>(timeGetTime() - last));
      std::fflush(log);
    }
  }
  timeEndPeriod(1);
  std::fclose(log);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return 0;
}
