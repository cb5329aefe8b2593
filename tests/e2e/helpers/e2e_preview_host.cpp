// Plays the display control panel for the preview: opens a magenta window of W x H at (X, Y)
// with a border and a caption (so that its window and client rectangles differ), starts
// "SAVER /p <its handle>", reports the preview child it gets, keeps it for SECONDS, then
// destroys the pane and reports how the saver ended.
//   e2e_preview_host X Y W H SECONDS SAVER
// Output lines: "parent <hwnd>", "client <w> <h>" (the pane's client area),
// "child <class> <x> <y> <w> <h> <pid>" (relative to the pane's client area),
// "app <visible> <title>" for each top-level window of the saver, "ready", then
// "gone-after <ms>" (from the pane's end to the saver's) and "exit <code>", or
// "still-running".
// With "input" after SAVER it then presses keys and moves the mouse over the pane as a user
// does and reports "after-input <child still a window> <saver still running>".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

DWORD g_saver_pid = 0;

BOOL CALLBACK SaverTopWindow(HWND hwnd, LPARAM) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[256] = L"", title[256] = L"";
  GetClassNameW(hwnd, cls, 256);
  if (pid == g_saver_pid && !lstrcmpW(cls, L"TApplication")) {
    InternalGetWindowText(hwnd, title, 256);
    char utf8[1024] = "";
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::string line = std::string("app ") + (IsWindowVisible(hwnd) ? "1 " : "0 ") + utf8 + "\n";
    DWORD written = 0;
    std::fflush(stdout);
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, nullptr);
  }
  return TRUE;
}

LRESULT CALLBACK PaneProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void Pump(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  while (GetTickCount() < end) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(20);
  }
}

// A key press and a mouse move over the middle of the pane, as the user makes them.
void InputOverPane(HWND pane) {
  RECT r{};
  GetWindowRect(pane, &r);
  SetForegroundWindow(pane);
  SetCursorPos((r.left + r.right) / 2 - 10, (r.top + r.bottom) / 2);
  Pump(100);
  // A mouse move, then space and Ctrl (the keys that end the show and show its clock).
  INPUT in[5] = {};
  in[0].type = INPUT_MOUSE;
  in[0].mi.dx = 20;
  in[0].mi.dy = 5;
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE;
  for (int i = 1; i < 5; ++i) in[i].type = INPUT_KEYBOARD;
  in[1].ki.wVk = in[2].ki.wVk = VK_SPACE;
  in[3].ki.wVk = in[4].ki.wVk = VK_CONTROL;
  in[2].ki.dwFlags = in[4].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(5, in, sizeof(INPUT));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: e2e_preview_host X Y W H SECONDS SAVER\n");
    return 2;
  }
  int x = _wtoi(argv[1]), y = _wtoi(argv[2]), w = _wtoi(argv[3]), h = _wtoi(argv[4]);
  int seconds = _wtoi(argv[5]);
  WNDCLASSW wc{};
  wc.lpfnWndProc = PaneProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
  wc.lpszClassName = L"E2EPreviewPane";
  RegisterClassW(&wc);
  HWND pane = CreateWindowExW(0, wc.lpszClassName, L"pane",
                              WS_POPUP | WS_CAPTION | WS_BORDER | WS_VISIBLE | WS_CLIPCHILDREN, x, y,
                              w, h, nullptr, nullptr, wc.hInstance, nullptr);
  if (!pane) return 3;
  std::printf("parent %llu\n", (unsigned long long)(uintptr_t)pane);
  RECT client{};
  GetClientRect(pane, &client);
  std::printf("client %ld %ld\n", client.right, client.bottom);
  std::fflush(stdout);
  Pump(300);

  std::wstring cmd = L"\"" + std::wstring(argv[6]) + L"\" /p " +
                     std::to_wstring((unsigned long long)(uintptr_t)pane);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::printf("start-failed %lu\n", GetLastError());
    return 4;
  }
  HWND child = nullptr;
  for (int i = 0; i < 150 && !child; ++i) {
    Pump(100);
    child = GetWindow(pane, GW_CHILD);
  }
  if (child) {
    Pump(1000);  // let it paint
    // The window it shows now (a preview may give way to another).
    for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (IsWindowVisible(c)) {
        child = c;
        break;
      }
    }
    wchar_t cls[256] = L"";
    GetClassNameW(child, cls, 256);
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&r), 2);
    DWORD pid = 0;
    GetWindowThreadProcessId(child, &pid);
    std::printf("child %ls %ld %ld %ld %ld %lu\n", cls, r.left, r.top, r.right - r.left, r.bottom - r.top, pid);
    g_saver_pid = pid;
    EnumWindows(SaverTopWindow, 0);
  } else {
    std::printf("no-child\n");
  }
  if (argc > 7 && !lstrcmpW(argv[7], L"input")) {
    InputOverPane(pane);
    Pump(500);
    std::printf("after-input %d %d\n", child && IsWindow(child) ? 1 : 0,
                WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT ? 1 : 0);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  Pump(DWORD(seconds) * 1000);
  // Timed from DestroyWindow's return: Wine without a window manager spends 2 s in it
  // waiting for the X window to be withdrawn, before the saver can see anything.
  DestroyWindow(pane);
  FILETIME destroyed_at;
  GetSystemTimeAsFileTime(&destroyed_at);
  Pump(200);
  if (WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0) {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(pi.hProcess, &created, &exited, &kernel, &user);
    const auto ms = [](const FILETIME& t) {  // from 100 ns units
      return static_cast<long long>((ULONGLONG{t.dwHighDateTime} << 32 | t.dwLowDateTime) / 10000);
    };
    // 0 when the saver saw the pane go and ended while DestroyWindow was still waiting.
    std::printf("gone-after %lld\n", std::max(0LL, ms(exited) - ms(destroyed_at)));
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    std::printf("exit %lu\n", code);
  } else {
    std::printf("still-running\n");
    TerminateProcess(pi.hProcess, 9);
  }
  std::fflush(stdout);
  return 0;
}
