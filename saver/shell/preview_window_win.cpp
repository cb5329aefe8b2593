#include "saver/shell/preview_window_win.h"

#include "platform/app_loop_win.h"
#include "platform/dialog_window_win.h"
#include "saver/shell/preview_picture_win.h"
#include "saver/shell/run_mode.h"
#include "saver/show/show_window_win.h"

namespace kumoyomi {

PreviewWindow::PreviewWindow() { LoadPreviewPicture(picture_); }

HWND PreviewWindow::Create(HINSTANCE instance, HWND parent, int width, int height) {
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

LRESULT CALLBACK PreviewWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = WindowObject<PreviewWindow>(hwnd, msg, lp);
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

namespace {

// Today's still picture, until the pane goes.
int RunStill(HINSTANCE instance, HWND parent) {
  RECT rect{};
  GetWindowRect(parent, &rect);
  PreviewWindow preview;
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

bool ShowRunning() {
  HANDLE show = OpenMutexW(SYNCHRONIZE, FALSE, kShowMutexName);
  if (!show) return false;
  CloseHandle(show);
  return true;
}

}  // namespace

int RunPreview(HINSTANCE instance, HWND app_window, uint64_t parent_handle) {
  ShowWindow(app_window, SW_HIDE);
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(parent_handle));
  ShowWindow(parent, SW_SHOW);
  if (!IsWindow(parent)) return 0;
  // The show plays in the pane; where it cannot, the still picture as it always was. The
  // show mode starting ends the preview, so that nothing of it stands in the show's way.
  Image still;
  LoadPreviewPicture(still);
  return RunShowInPane(
      instance, app_window, parent, [parent] { return !IsWindow(parent) || ShowRunning(); },
      [instance, parent](HWND live) {
        if (live) ShowWindow(live, SW_HIDE);
        ExitProcess(static_cast<UINT>(RunStill(instance, parent)));
      },
      [&still](HDC dc, const RECT& rect) { DrawPreviewPicture(dc, rect, still); });
}

}  // namespace kumoyomi
