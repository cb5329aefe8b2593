#pragma once
#include <windows.h>

namespace kumoyomi {

// Creates the full-screen show window (class "TKumoyomiSaverForm") and runs the message
// loop until it closes. Returns the program's exit code.
int RunShow(HINSTANCE instance, HWND app_window);

}  // namespace kumoyomi
