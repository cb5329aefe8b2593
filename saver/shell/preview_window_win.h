#pragma once
#include <windows.h>

#include <cstdint>

namespace kumoyomi {

// The preview: a borderless child of the preview pane, sized to the pane's window
// rectangle, with the preview picture stretched over all of it. Runs until the window
// goes (with its parent). Returns the exit code; ends at once without a window when the
// parent cannot take one.
int RunPreview(HINSTANCE instance, HWND app_window, uint64_t parent_handle);

}  // namespace kumoyomi
