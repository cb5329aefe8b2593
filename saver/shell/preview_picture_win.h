#pragma once
#include <windows.h>

#include <cstdint>
#include <span>

#include "codec/image.h"

namespace kumoyomi {

// Decodes a baseline JPEG with libjpeg into an opaque ARGB picture; false when the data is
// not a JPEG libjpeg can read.
bool DecodeJpeg(std::span<const uint8_t> jpeg, Image& out);

// The preview picture compiled into the program (resource RCDATA 1), decoded.
bool LoadPreviewPicture(Image& out);

// Stretches picture over rect of dc (black when there is no picture).
void DrawPreviewPicture(HDC dc, const RECT& rect, const Image& picture);

}  // namespace kumoyomi
