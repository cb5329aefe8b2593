#pragma once
#include <windows.h>
#include <imm.h>

namespace kumoyomi {

// The show takes typed characters, never an input method's composition: with the IME on, a
// password would be typed into a composition window nobody sees. Whatever full-width forms
// still come (a keyboard layout that makes them) are folded to ASCII by the show.
inline void TakeNoInputMethod(HWND hwnd) { ImmAssociateContext(hwnd, nullptr); }

}  // namespace kumoyomi
