#pragma once
// The installer's one window: shows a SetupForm and forwards its two buttons.
#include <windows.h>

namespace kumoyomi::setup {

// Creates and shows the window, runs the message loop until it closes; returns the exit code.
int RunSetupWindow(HINSTANCE instance);

}  // namespace kumoyomi::setup
