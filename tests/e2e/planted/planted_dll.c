/* A stand-in for a system library, planted beside a program by the end-to-end tests: if the
   program ever loads it, DllMain writes the library's name to the file named by
   KUMOYOMI_PLANTED_LOG. Every export of the real library is this one stub (see CMakeLists). */
#include <windows.h>

__declspec(dllexport) int PlantedStub(void) { return 0; }

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t log[MAX_PATH], name[MAX_PATH];
  if (!GetEnvironmentVariableW(L"KUMOYOMI_PLANTED_LOG", log, MAX_PATH)) return TRUE;
  DWORD n = GetModuleFileNameW(self, name, MAX_PATH);
  HANDLE f = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, NULL);
  if (f == INVALID_HANDLE_VALUE) return TRUE;
  char line[MAX_PATH * 3];
  int bytes = WideCharToMultiByte(CP_UTF8, 0, name, (int)n, line, sizeof line - 2, NULL, NULL);
  line[bytes++] = '\n';
  DWORD written;
  WriteFile(f, line, (DWORD)bytes, &written, NULL);
  CloseHandle(f);
  return TRUE;
}
