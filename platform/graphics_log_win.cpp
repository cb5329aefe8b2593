/*
 * Writes failure lines to the first log file that accepts them and turns HRESULTs into text for
 * those lines. GraphicsFatal logs first and then ends the process, whether or not the line could
 * be written.
 */
#include "platform/graphics_log_win.h"

#include <cstdio>

#include "base/system_dirs.h"
#include "base/text.h"
#include "base/wide_text_win.h"

namespace kumoyomi {

std::wstring DefaultGraphicsLogPath() {
  const std::u16string folder = ProgramFolder();
  // Nothing is put between the two, so the folder has to end in a separator.
  return Wide(folder) + kGraphicsLogName;
}

void AppendGraphicsLog(const std::vector<std::wstring>& paths, const std::string& line_utf8) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u/%02u/%02u %02u:%02u:%02u ", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
  std::string text = stamp + Utf16ToSjis(Utf8ToUtf16(line_utf8)) + "\r\n";
  for (const std::wstring& path : paths) {
    // Append access without general write access makes the data land at the file's end, and
    // OPEN_ALWAYS creates a file that does not exist yet.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    // A short write counts as a failure too: the next file then gets the whole line.
    if (ok) return;
  }
}

std::string DescribeFailure(const char* call, HRESULT hr) {
  const char* name = nullptr;
  // HRESULT is signed and failure codes are negative, so the cast lets them match the unsigned
  // constants.
  switch (static_cast<unsigned long>(hr)) {
    case 0x8876086CUL: name = "D3DERR_INVALIDCALL"; break;
    case 0x88760868UL: name = "D3DERR_DEVICELOST"; break;
    case 0x88760869UL: name = "D3DERR_DEVICENOTRESET"; break;
    case 0x8876017CUL: name = "D3DERR_OUTOFVIDEOMEMORY"; break;
    case 0x8876086AUL: name = "D3DERR_NOTAVAILABLE"; break;
    case 0x8876086DUL: name = "D3DERR_DRIVERINTERNALERROR"; break;
    case 0x8007000EUL: name = "E_OUTOFMEMORY"; break;
    case 0x80070057UL: name = "E_INVALIDARG"; break;
    case 0x80004005UL: name = "E_FAIL"; break;
  }
  char buf[160];
  // An unknown code leaves the line ending after the hex digits; an overlong one is cut to fit.
  std::snprintf(buf, sizeof buf, "%s failed: hr=0x%08lX%s%s", call, static_cast<unsigned long>(hr),
                name ? " " : "", name ? name : "");
  return buf;
}

void GraphicsFatal(const std::vector<std::wstring>& paths, const std::string& line_utf8) {
  AppendGraphicsLog(paths, line_utf8);
  ExitProcess(3);
}

}  // namespace kumoyomi
