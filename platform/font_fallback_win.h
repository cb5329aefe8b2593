#pragma once
// The faces installed on this system that can draw Japanese, for JapaneseFaceFor.
#include <windows.h>

#include <string>
#include <vector>

namespace kumoyomi {

// The faces with the Shift_JIS character set, as dc (or the screen, without one) lists them.
std::vector<std::u16string> JapaneseFaces(HDC dc = nullptr);

}  // namespace kumoyomi
