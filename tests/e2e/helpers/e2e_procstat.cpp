// Resource use of another process, for the long run (scripts/soak):
//   e2e_procstat PID
// prints one line "private <bytes> working <bytes> handles <n> gdi <n> user <n>", or
// "error <what> <code>" and exit code 1 when the process cannot be asked.
#define PSAPI_VERSION 2  // GetProcessMemoryInfo from kernel32, no psapi.dll
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_procstat PID\n");
    return 2;
  }
  const DWORD pid = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) {
    std::printf("error OpenProcess %lu\n", GetLastError());
    return 1;
  }
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (!GetProcessMemoryInfo(process, &memory, sizeof memory)) {
    std::printf("error GetProcessMemoryInfo %lu\n", GetLastError());
    CloseHandle(process);
    return 1;
  }
  DWORD handles = 0;
  if (!GetProcessHandleCount(process, &handles)) {
    std::printf("error GetProcessHandleCount %lu\n", GetLastError());
    CloseHandle(process);
    return 1;
  }
  // Zero is also a valid count: the calls fail only on a bad handle.
  const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
  // Private bytes are the commit charge, PagefileUsage: Windows gives PrivateUsage the same
  // figure, Wine 8 leaves PrivateUsage 0.
  std::printf("private %llu working %llu handles %lu gdi %lu user %lu\n",
              static_cast<unsigned long long>(memory.PagefileUsage),
              static_cast<unsigned long long>(memory.WorkingSetSize), handles, gdi, user);
  CloseHandle(process);
  return 0;
}
