/*
 * Pumps the thread's window messages in two ways: RunMessageLoop runs until WM_QUIT and calls the
 * idle handler whenever the queue is empty, while ProcessMessages empties the queue once and
 * returns. Both go through Dispatch, whose false means WM_QUIT.
 */
#include "platform/app_loop_win.h"

namespace kumoyomi {

HWND CreateApplicationWindow(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"TApplication";
  RegisterClassW(&wc);
  // Hidden, like the framework's application window; it owns the forms.
  return CreateWindowExW(0, L"TApplication", kApplicationTitle, WS_POPUP, 0, 0, 0, 0, nullptr,
                         nullptr, instance, nullptr);
}

static bool Dispatch(MSG& msg) {
  if (msg.message == WM_QUIT) return false;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return true;
}

bool ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!Dispatch(msg)) {
      // PM_REMOVE has already taken WM_QUIT off the queue, so it goes back with the same exit
      // code.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
  }
  return true;
}

int RunMessageLoop(const std::function<void(bool& done)>& on_idle) {
  MSG msg;
  for (;;) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!Dispatch(msg)) return static_cast<int>(msg.wParam);
    }
    // Set afresh on each pass, so without a handler the loop sleeps.
    bool done = true;
    if (on_idle) on_idle(done);
    if (done) WaitMessage();
  }
}

}  // namespace kumoyomi
