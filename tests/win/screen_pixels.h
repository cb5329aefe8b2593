#pragma once
// What the screen shows of a window, read through the screen's DC as a user's eye would.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/dib_win.h"

namespace kumoyomi {

// Runs this thread's messages for a moment: Wine puts what was drawn into a window on the
// screen from the message loop.
inline void PumpMessages() {
  for (int i = 0; i < 20; ++i) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(10);
  }
}

inline std::vector<uint32_t> ReadScreenPixels(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC dc = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(dc);
  const BITMAPINFO bi = TopDownDib(w, h);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, dc, r.left, r.top, SRCCOPY);
  std::vector<uint32_t> px(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(w) * size_t(h));
  for (uint32_t& p : px) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, dc);
  return px;
}

}  // namespace kumoyomi
