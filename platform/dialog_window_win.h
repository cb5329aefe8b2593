#pragma once
// What the settings dialog and the installer's window share: the DPI of a window, sizes
// scaled from the 96-DPI design, fonts for Japanese text, centring, the painted push button,
// the window's object and the modal message loop.
#include <windows.h>

#include "platform/window_object_win.h"

#include <string>

namespace kumoyomi {

// The DPI of the monitor hwnd is on (the system's DPI without a window, or on a Windows
// older than 10 version 1607).
int WindowDpi(HWND hwnd);

// The window size that gives a client area of width × height (at 96 DPI) at dpi.
SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD ex_style, int dpi);

// A font of a character height given at 96 DPI, scaled to dpi, with the Shift_JIS character set.
HFONT CreateDialogFont(const std::u16string& face, int height, int dpi, bool bold, bool underline = false,
                       BYTE quality = CLEARTYPE_QUALITY);

// The face for Japanese dialog text: wanted itself where installed, else the closest
// Japanese face this system has (JapaneseFace), looked up once per face.
const std::u16string& DialogFace(const std::u16string& wanted);

// How a painted push button looks this time.
struct PushButtonLook {
  bool pressed = false, hot = false, disabled = false;
  bool defaulted = false;  // drawn as the button that Enter presses
  bool focus_cue = false;  // the focus rectangle
  HFONT font = nullptr;
  COLORREF colour = 0;  // the caption's while enabled; a disabled one is etched grey
};

// A push button of the dialog's look in rect of dc: the button the theme (or the classic look)
// draws, with the button's own caption in look's font and colour.
void PaintPushButton(HWND button, HDC dc, RECT rect, const PushButtonLook& look);

// Moves window (keeping its size) to the middle of monitor's work area: the screen without
// the task bar.
void CentreOnWorkArea(HWND window, HMONITOR monitor);

// Runs the messages of a window until WM_QUIT: Tab, the arrow keys and Esc move through and
// leave dialog's controls. Returns WM_QUIT's code (1 when the loop itself fails).
int RunDialogLoop(HWND dialog);

}  // namespace kumoyomi
