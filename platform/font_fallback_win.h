#pragma once
// The faces installed on this system that can draw Japanese, for JapaneseFaceFor.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/font_fallback.h"

namespace kumoyomi {

// The faces with the Shift_JIS character set, as dc (or the screen, without one) lists them.
std::vector<std::u16string> JapaneseFaces(HDC dc = nullptr);

// The same faces with their pitch.
std::vector<JapaneseFaceInfo> JapaneseFaceInfos(HDC dc = nullptr);

// The face to draw Japanese with for wanted on this system (JapaneseFaceFor over the screen's
// faces and their pitch): wanted itself on a Japanese Windows.
std::u16string JapaneseFace(const std::u16string& wanted);

}  // namespace kumoyomi
