// A VBMP3.dll made only to the library's original interface, as another program may have
// installed one: five calls, the path as a zero-terminated ANSI string, no pause or restart.
// It opens the file with the ANSI call, answers its size in bytes as the playing time, and
// keeps the bytes of the last path it was given for the test to read.
#include <windows.h>

#include <cstring>

namespace {
char g_last_path[1024];
}

extern "C" {

__declspec(dllexport) BOOL WINAPI vbmp3_init(void) { return TRUE; }

__declspec(dllexport) BOOL WINAPI vbmp3_open(const char* path, void* info) {
  lstrcpynA(g_last_path, path ? path : "", sizeof g_last_path);
  if (info) std::memset(info, 0, 272);
  HANDLE h = CreateFileA(g_last_path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  const DWORD size = GetFileSize(h, nullptr);
  CloseHandle(h);
  if (info) std::memcpy(static_cast<char*>(info) + 268, &size, sizeof size);
  return TRUE;
}

__declspec(dllexport) BOOL WINAPI vbmp3_play(void) { return TRUE; }
__declspec(dllexport) BOOL WINAPI vbmp3_close(void) { return TRUE; }
__declspec(dllexport) BOOL WINAPI vbmp3_free(void) { return TRUE; }

__declspec(dllexport) const char* WINAPI standin_last_path(void) { return g_last_path; }

}  // extern "C"
