// Lists windows for the end-to-end tests, one per line, tab-separated UTF-8:
// hwnd pid parent owner visible x y w h class title
// Top-level windows and, below each, its children (parent column non-zero).
//   e2e_windows              list
//   e2e_windows close CLASS  post WM_CLOSE to every top-level window of that class
//   e2e_windows watch SECONDS EXE [ARGS...]
//                            starts EXE and, while it runs, looks for its windows without
//                            pause: prints "window <class>" for each class it sees (top-level
//                            windows and their children), then "exit <code>" or "still-running"
//   e2e_windows keep         holds the desktop until the prefix's server ends (one a desktop):
//                            Wine closes a desktop, and its explorer, a second after the last
//                            program on it ends, and a program started as it closes can find
//                            its windows on a desktop that nobody else sees
//   e2e_windows codepage     the system's ANSI code page
//   e2e_windows monitors     the monitors as the system reports them: x y w h primary
//   e2e_windows foreground   the foreground window and the extended style of each window
//                            of CLASS: "foreground HWND" then "HWND EXSTYLE" (hex)
//   e2e_windows resources PATH
//                            what Windows shows of a program file: "icons COUNT" (the icons
//                            Explorer and the installed-apps list can take from it), "icon N W H"
//                            for the first icon asked at N pixels, and "version KEY VALUE" for
//                            the version resource's texts
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

std::string Utf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

void Print(HWND hwnd) {
  wchar_t cls[256] = L"", title[512] = L"";
  GetClassNameW(hwnd, cls, 256);
  InternalGetWindowText(hwnd, title, 512);  // sends no message: a busy window cannot stall us
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  RECT r{};
  GetWindowRect(hwnd, &r);
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  if (parent == GetDesktopWindow()) parent = nullptr;
  char head[256];
  std::snprintf(head, sizeof head, "%llu\t%lu\t%llu\t%llu\t%d\t%ld\t%ld\t%ld\t%ld\t",
                (unsigned long long)(uintptr_t)hwnd, pid, (unsigned long long)(uintptr_t)parent,
                (unsigned long long)(uintptr_t)GetWindow(hwnd, GW_OWNER), IsWindowVisible(hwnd) ? 1 : 0,
                r.left, r.top, r.right - r.left, r.bottom - r.top);
  // Raw UTF-8 bytes: the C runtime's text mode would translate them in a Japanese locale.
  std::string line = head + Utf8(cls) + "\t" + Utf8(title) + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, nullptr);
}

BOOL CALLBACK Child(HWND hwnd, LPARAM) {
  Print(hwnd);
  return TRUE;
}

BOOL CALLBACK Top(HWND hwnd, LPARAM) {
  Print(hwnd);
  EnumChildWindows(hwnd, Child, 0);
  return TRUE;
}

}  // namespace

BOOL CALLBACK CloseClass(HWND hwnd, LPARAM cls) {
  wchar_t name[256] = L"";
  GetClassNameW(hwnd, name, 256);
  if (!lstrcmpW(name, reinterpret_cast<const wchar_t*>(cls))) PostMessageW(hwnd, WM_CLOSE, 0, 0);
  return TRUE;
}

struct Watch {
  DWORD pid;
  std::set<std::wstring> seen;
};

BOOL CALLBACK WatchOne(HWND hwnd, LPARAM param) {
  auto* watch = reinterpret_cast<Watch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != watch->pid) return TRUE;
  wchar_t cls[256] = L"";
  if (!GetClassNameW(hwnd, cls, 256)) return TRUE;  // gone since it was listed
  if (watch->seen.insert(cls).second) {
    const std::string line = "window " + Utf8(cls) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, nullptr);
  }
  return TRUE;
}

BOOL CALLBACK WatchTop(HWND hwnd, LPARAM param) {
  WatchOne(hwnd, param);
  EnumChildWindows(hwnd, WatchOne, param);
  return TRUE;
}

// A window that lives for a moment is still seen: the program starts suspended, so the
// watch is running before its first instruction, and it looks again as soon as it has looked.
int WatchProgram(int seconds, int argc, wchar_t** argv) {
  std::wstring cmd;
  for (int i = 0; i < argc; ++i) cmd += (i ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                      nullptr, &si, &pi)) {
    std::printf("start-failed %lu\n", GetLastError());
    return 4;
  }
  Watch watch{pi.dwProcessId, {}};
  ResumeThread(pi.hThread);
  const DWORD end = GetTickCount() + DWORD(seconds) * 1000;
  bool ended = false;
  while (!ended && GetTickCount() < end) {
    ended = WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
    EnumWindows(WatchTop, reinterpret_cast<LPARAM>(&watch));
    // Yield, but do not sleep: a sleep of 1 ms lasts 10 ms and more on a loaded machine, long
    // enough to miss a window that lives for a moment.
    Sleep(0);
  }
  DWORD code = 0;
  if (ended && GetExitCodeProcess(pi.hProcess, &code)) {
    std::printf("exit %lu\n", code);
  } else {
    std::printf("still-running\n");
    TerminateProcess(pi.hProcess, 9);
  }
  std::fflush(stdout);
  return 0;
}

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  std::printf("%ld\t%ld\t%ld\t%ld\t%d\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
              (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0);
  return TRUE;
}

BOOL CALLBACK PrintStyle(HWND hwnd, LPARAM cls) {
  wchar_t name[256] = L"";
  GetClassNameW(hwnd, name, 256);
  if (!lstrcmpW(name, reinterpret_cast<const wchar_t*>(cls)))
    std::printf("%llu\t%lx\n", (unsigned long long)(uintptr_t)hwnd,
                static_cast<unsigned long>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  return TRUE;
}

int PrintResources(const wchar_t* path) {
  std::printf("icons\t%u\n", ExtractIconExW(path, -1, nullptr, nullptr, 0));
  for (int size : {16, 32, 48, 256}) {
    HICON icon = nullptr;
    UINT id = 0;
    if (PrivateExtractIconsW(path, 0, size, size, &icon, &id, 1, 0) != 1 || !icon) continue;
    ICONINFO info{};
    BITMAP bm{};
    if (GetIconInfo(icon, &info)) {
      GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
      std::printf("icon\t%d\t%ld\t%ld\n", size, bm.bmWidth, bm.bmHeight);
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    DestroyIcon(icon);
  }
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (!size) return 0;
  std::string data(size, '\0');
  if (!GetFileVersionInfoW(path, 0, size, data.data())) return 1;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT n = 0;
  if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &n) && fixed)
    std::printf("version\tFixed\t%lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF,
                fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF);
  for (const wchar_t* key : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
                             L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
    wchar_t* value = nullptr;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + key;
    if (VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &n) && value)
      std::printf("version\t%s\t%s\n", Utf8(key).c_str(), Utf8(value).c_str());
  }
  return 0;
}

int KeepDesktop() {
  // One for each desktop: a desktop that closed all the same (its explorer ended with a killed
  // program) is followed by one with a window of its own.
  const std::wstring name =
      L"Local\\KumoyomiE2EDesktopKeeper-" + std::to_wstring(reinterpret_cast<uintptr_t>(GetDesktopWindow()));
  CreateMutexW(nullptr, FALSE, name.c_str());
  if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  // A window of its own makes this process a user of the desktop, as any program with windows is.
  if (!CreateWindowExW(0, L"STATIC", L"e2e desktop keeper", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr))
    return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && !lstrcmpW(argv[1], L"keep")) return KeepDesktop();
  if (argc == 3 && !lstrcmpW(argv[1], L"resources")) return PrintResources(argv[2]);
  if (argc >= 4 && !lstrcmpW(argv[1], L"watch")) return WatchProgram(_wtoi(argv[2]), argc - 3, argv + 3);
  if (argc == 2 && !lstrcmpW(argv[1], L"codepage")) {
    std::printf("%u\n", GetACP());
    return 0;
  }
  if (argc == 2 && !lstrcmpW(argv[1], L"monitors")) {
    EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0);
    return 0;
  }
  if (argc == 3 && !lstrcmpW(argv[1], L"foreground")) {
    std::printf("foreground\t%llu\n", (unsigned long long)(uintptr_t)GetForegroundWindow());
    EnumWindows(PrintStyle, reinterpret_cast<LPARAM>(argv[2]));
    return 0;
  }
  if (argc == 3 && !lstrcmpW(argv[1], L"close")) {
    EnumWindows(CloseClass, reinterpret_cast<LPARAM>(argv[2]));
    return 0;
  }
  EnumWindows(Top, 0);
  return 0;
}
