#pragma once
// The two ways the saver runs the show on the real devices: full screen (Direct3D, DirectSound,
// MCI and MP3 music) and silent in the settings window's preview pane.
#include <windows.h>

#include <functional>

namespace kumoyomi {

// Creates the full-screen show window (class "TKumoyomiSaverForm") and runs the message
// loop until it closes. Returns the program's exit code.
int RunShow(HINSTANCE instance, HWND app_window);

// The same show, silent, in the preview pane (a child window over its client area) until the
// pane goes or `ends` answers true. Where no device can be made, or a graphics call fails,
// `still` is called with the live window (null when none); it must not return. Until the
// first live frame is in the pane, `paint_still` paints the pane (the show's start takes a
// second, which would otherwise be black).
int RunShowInPane(HINSTANCE instance, HWND app_window, HWND pane, std::function<bool()> ends,
                  const std::function<void(HWND)>& still, std::function<void(HDC, const RECT&)> paint_still);

}  // namespace kumoyomi
