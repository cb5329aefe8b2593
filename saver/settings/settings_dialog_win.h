#pragma once
#include <windows.h>

namespace kumoyomi {

// Creates the settings dialog (class "TKumoyomiSaverSetteiForm") and runs the message loop
// until it closes. Returns the program's exit code.
int RunSettingsDialog(HINSTANCE instance, HWND app_window);

}  // namespace kumoyomi
