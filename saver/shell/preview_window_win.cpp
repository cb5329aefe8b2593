#include "saver/shell/preview_window_win.h"

#include "platform/app_loop_win.h"
#include "saver/shell/preview_picture_win.h"

namespace kumoyomi {
namespace {

struct PreviewState {
  Image picture;
  BITMAPINFO info{};
};

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<PreviewState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
      break;
    case WM_SIZE:  // FormResize: the picture always fills the form
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      if (state && state->picture.width > 0) {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchDIBits(dc, 0, 0, rc.right, rc.bottom, 0, 0, state->picture.width, state->picture.height,
                      state->picture.argb.data(), &state->info, DIB_RGB_COLORS, SRCCOPY);
      } else {
        FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int RunPreview(HINSTANCE instance, HWND app_window, uint64_t parent_handle) {
  ShowWindow(app_window, SW_HIDE);
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(parent_handle));
  ShowWindow(parent, SW_SHOW);
  RECT rect{};
  GetWindowRect(parent, &rect);

  PreviewState state;
  LoadPreviewPicture(state.picture);
  state.info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  state.info.bmiHeader.biWidth = state.picture.width;
  state.info.bmiHeader.biHeight = -state.picture.height;  // top-down rows
  state.info.bmiHeader.biPlanes = 1;
  state.info.bmiHeader.biBitCount = 32;
  state.info.bmiHeader.biCompression = BI_RGB;

  WNDCLASSW wc{};
  wc.lpfnWndProc = PreviewProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"TPrvForm";
  RegisterClassW(&wc);
  // A child of the pane from the moment it exists, at (0, 0) with the pane's size.
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"PrvForm", WS_CHILD | WS_VISIBLE, 0, 0,
                              rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance,
                              &state);
  if (!hwnd) return 0;
  return RunMessageLoop();
}

}  // namespace kumoyomi
