#pragma once
// The one kind of device-independent bitmap the program makes: 32 bits a pixel, rows from the
// top, each pixel laid out as Image's 0xAARRGGBB.
#include <windows.h>

namespace kumoyomi {

inline BITMAPINFO TopDownDib(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace kumoyomi
