#pragma once
// The installer's one window: shows a SetupForm and forwards its two buttons.
#include <windows.h>

#include <span>

#include "setup/setup_form.h"

namespace kumoyomi::setup {

// Creates and shows the window, runs the message loop until it closes; returns the exit code.
// self: the program's own file, held since the start; shipped: the digests it was built with.
int RunSetupWindow(HINSTANCE instance, HANDLE self, std::span<const ShippedDigest> shipped);

}  // namespace kumoyomi::setup
