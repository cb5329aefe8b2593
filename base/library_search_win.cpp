#include "base/library_search_win.h"

#include <windows.h>
#include <delayimp.h>

#include <cstring>
#include <string>

namespace kumoyomi {
namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32 needs Windows 8, or Windows 7 with KB2533623; without it the
// library is named by its full path in the system folder.
HMODULE LoadSystemLibrary(const char* name) {
  std::wstring wide(name, name + strlen(name));
  if (HMODULE m = LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return m;
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  wchar_t system[MAX_PATH] = L"";
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryExW((std::wstring(system) + L"\\" + wide).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC WINAPI DelayLoadHook(unsigned notification, PDelayLoadInfo info) {
  if (notification == dliNotePreLoadLibrary) return reinterpret_cast<FARPROC>(LoadSystemLibrary(info->szDll));
  return nullptr;
}

}  // namespace

void LoadLibrariesFromSystemOnly() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (!set_default || !set_default(LOAD_LIBRARY_SEARCH_SYSTEM32))
    SetDllDirectoryW(L"");  // at least not the current folder
}

}  // namespace kumoyomi

// The delay-load helper asks this hook before it loads a library.
PfnDliHook __pfnDliNotifyHook2 = kumoyomi::DelayLoadHook;
