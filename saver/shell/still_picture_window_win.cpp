#include "saver/shell/still_picture_window_win.h"

#include "platform/app_loop_win.h"
#include "platform/dialog_window_win.h"
#include "saver/shell/preview_picture_win.h"

namespace kumoyomi {

StillPictureWindow::StillPictureWindow() { LoadPreviewPicture(picture_); }

HWND StillPictureWindow::Create(HINSTANCE instance, HWND parent, int width, int height) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"TPrvForm";
  RegisterClassW(&wc);  // fails harmlessly when already registered
  // A child of the pane from the moment it exists.
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"PrvForm", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                              parent, nullptr, instance, this);
  return hwnd;
}

LRESULT CALLBACK StillPictureWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = WindowObject<StillPictureWindow>(hwnd, msg, lp);
  switch (msg) {
    case WM_SIZE:  // the picture always fills the form
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      if (self) DrawPreviewPicture(dc, rc, self->picture_);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

int RunStillPicture(HINSTANCE instance, HWND parent) {
  RECT rect{};
  GetWindowRect(parent, &rect);
  StillPictureWindow preview;
  HWND hwnd = preview.Create(instance, parent, rect.right - rect.left, rect.bottom - rect.top);
  if (!hwnd) return 0;
  // When the pane's process ends, the pane and our window can vanish without a message to
  // us: look once a second, and end with them.
  for (;;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
    if (!ProcessMessages()) return 0;
    if (!IsWindow(hwnd) || !IsWindow(parent)) return 0;
  }
}

}  // namespace kumoyomi
