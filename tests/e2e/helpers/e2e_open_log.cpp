// Stands in for the program the shell opens text files with: appends the file it was asked
// to open (its first argument) as a UTF-8 line to the file named by KUMOYOMI_OPEN_LOG.
// A GUI program, as an editor is: a console program started by the shell gets a console
// window, which would take the focus from whatever the test does next.
#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 2;
  wchar_t log[1024];
  if (!GetEnvironmentVariableW(L"KUMOYOMI_OPEN_LOG", log, 1024)) return 2;
  std::wstring line = argc > 1 ? argv[1] : L"";
  line += L"\n";
  int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), bytes.data(), n, nullptr, nullptr);
  HANDLE f = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok ? 0 : 1;
}
