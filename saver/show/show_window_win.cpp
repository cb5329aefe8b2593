// Until the show is built: a full-screen window of the show's class that closes on a key
// or on a mouse move of more than 10 pixels.
#include "saver/show/show_window_win.h"

#include <cstdlib>

#include "platform/app_loop_win.h"

namespace kumoyomi {
namespace {

POINT g_mouse_start = {-1, -1};

LRESULT CALLBACK ShowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      DestroyWindow(hwnd);
      return 0;
    case WM_MOUSEMOVE: {
      int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
      if (g_mouse_start.x < 0) {
        g_mouse_start = {x, y};
      } else if (std::abs(x - g_mouse_start.x) > 10 || std::abs(y - g_mouse_start.y) > 10) {
        DestroyWindow(hwnd);
      }
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int RunShow(HINSTANCE instance, HWND app_window) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ShowProc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = L"TKumoyomiSaverForm";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"KumoyomiSaverForm", WS_POPUP, 0, 0,
                              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), app_window,
                              nullptr, instance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOW);
  return RunMessageLoop();
}

}  // namespace kumoyomi
