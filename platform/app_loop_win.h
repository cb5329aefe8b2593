#pragma once
// The application's message loop, the way the window framework runs it: messages first;
// when the queue is empty the idle handler runs, and the loop waits for the next message
// only when the handler says it is done.
#include <windows.h>

#include <functional>
#include <string>

namespace kumoyomi {

inline constexpr wchar_t kApplicationTitle[] = L"くもよみセーバー";

// The application's own hidden window, which carries the title (class "TApplication").
HWND CreateApplicationWindow(HINSTANCE instance);

// Runs until WM_QUIT. on_idle gets done = true and may set it to false to be called again.
int RunMessageLoop(const std::function<void(bool& done)>& on_idle = {});

// Handles every pending message and returns; false once WM_QUIT has been seen (it is
// posted again so that the main loop ends too).
bool ProcessMessages();

}  // namespace kumoyomi
