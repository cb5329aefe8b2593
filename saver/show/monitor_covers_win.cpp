#include "saver/show/monitor_covers_win.h"

#include "platform/window_object_win.h"
#include "saver/show/input_method_win.h"

namespace kumoyomi {
namespace {

constexpr wchar_t kCoverClassName[] = L"TKumoyomiSaverCover";

}  // namespace

bool MonitorCovers::Register(HINSTANCE instance) {
  WNDCLASSW cover{};
  cover.lpfnWndProc = Proc;
  cover.hInstance = instance;
  cover.hCursor = nullptr;  // no cursor over the covers
  cover.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  cover.lpszClassName = kCoverClassName;
  WNDCLASSW existing{};
  return GetClassInfoW(instance, kCoverClassName, &existing) || RegisterClassW(&cover);
}

void MonitorCovers::Cover(HINSTANCE instance, HWND owner, HWND show) {
  Remove();
  show_ = show;
  struct Monitors {
    RECT primary{};
    std::vector<RECT> others;
  } monitors;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM param) -> BOOL {
        auto* found = reinterpret_cast<Monitors*>(param);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(monitor, &info)) return TRUE;
        if (info.dwFlags & MONITORINFOF_PRIMARY) {
          found->primary = info.rcMonitor;
        } else {
          found->others.push_back(info.rcMonitor);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  for (const RECT& r : monitors.others) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kCoverClassName, L"",
                                 WS_POPUP, r.left, r.top, w, h, owner, nullptr, instance, this);
    if (!cover) continue;  // that monitor shows the desktop; the show goes on
    covers_.push_back(cover);
    TakeNoInputMethod(cover);
    // Monitors that overlap the primary one (mirrored, or a virtual display that puts
    // every head at the origin) leave the show's part uncovered.
    HRGN shape = CreateRectRgn(0, 0, w, h);
    HRGN show_part = CreateRectRgn(monitors.primary.left - r.left, monitors.primary.top - r.top,
                                   monitors.primary.right - r.left, monitors.primary.bottom - r.top);
    if (shape && show_part && CombineRgn(shape, shape, show_part, RGN_DIFF) != ERROR &&
        SetWindowRgn(cover, shape, FALSE)) {
      shape = nullptr;  // the window owns it now
    }
    if (shape) DeleteObject(shape);
    if (show_part) DeleteObject(show_part);
    ::ShowWindow(cover, SW_SHOWNOACTIVATE);
    SetWindowPos(cover, show, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void MonitorCovers::Remove() {
  std::vector<HWND> old;
  old.swap(covers_);
  for (HWND cover : old) DestroyWindow(cover);
  show_ = nullptr;
}

// Input over a cover is input to the show: the mouse in the show's client coordinates.
LRESULT MonitorCovers::FromCover(HWND cover, UINT msg, WPARAM wp, LPARAM lp) {
  if (!show_) return 0;
  if (msg == WM_MOUSEMOVE) {
    POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    ClientToScreen(cover, &p);
    ScreenToClient(show_, &p);
    lp = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
  }
  return SendMessageW(show_, msg, wp, lp);
}

LRESULT CALLBACK MonitorCovers::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* covers = WindowObject<MonitorCovers>(hwnd, msg, lp);
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return TRUE;
    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
      return covers ? covers->FromCover(hwnd, msg, wp, lp) : 0;
    case WM_CLOSE:
      return 0;  // the covers go with the show, not on their own
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace kumoyomi
