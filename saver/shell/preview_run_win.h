#pragma once
#include <windows.h>

#include <cstdint>

namespace kumoyomi {

// Preview mode: shows the pane and plays the show in it, silent, until the pane goes or the
// show mode starts; where Direct3D cannot draw there, the still picture over the pane's window
// rectangle until the window goes (with its pane). Ends at once when the pane is no window.
int RunPreview(HINSTANCE instance, HWND app_window, uint64_t parent_handle);

}  // namespace kumoyomi
