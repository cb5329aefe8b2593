/*
 * Answers requests for time, screen, cursor, fonts and files with Win32 calls, handing folder
 * listing and message handling to helpers. NowMs carries state from call to call through clock_.
 * File reading keeps a missing file (nullopt) apart from one that exists but cannot be read (an
 * empty vector).
 */
#include "platform/win_host_win.h"

#include <algorithm>
#include <filesystem>

#include "base/system_dirs.h"
#include "base/wide_text_win.h"
#include "platform/app_loop_win.h"
#include "platform/folder_listing_win.h"

namespace kumoyomi {
namespace {

// The enumeration reports a face once per character set and style, so the search keeps just the
// first occurrence. param carries the address of the caller's list; returning nonzero asks for the
// next font.
int CALLBACK CollectFont(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
  auto* names = reinterpret_cast<std::vector<std::u16string>*>(param);
  std::u16string name = U16(std::wstring_view(font->lfFaceName, wcsnlen(font->lfFaceName, LF_FACESIZE)));
  if (std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
  return 1;
}

}  // namespace

uint64_t WinHost::NowMs() { return clock_(timeGetTime()); }
void WinHost::Sleep(uint32_t ms) { ::Sleep(ms); }
Host::TimeOfDay WinHost::LocalTimeOfDay() {
  SYSTEMTIME t{};
  GetLocalTime(&t);  // cannot fail
  return {t.wHour, t.wMinute, t.wSecond};
}
int WinHost::ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int WinHost::ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }
// Win32 keeps a display counter, not a switch: two hides need two shows before the cursor is back.
void WinHost::ShowCursor(bool show) { ::ShowCursor(show ? TRUE : FALSE); }
// Each call must be matched by a TimeEndPeriod with the same period, 1 ms.
void WinHost::TimeBeginPeriod() { timeBeginPeriod(1); }
void WinHost::TimeEndPeriod() { timeEndPeriod(1); }
void WinHost::ProcessMessages() { kumoyomi::ProcessMessages(); }
// The show window wraps this host and closes itself; nothing else asks this one to close.
void WinHost::Close() {}
// Only queues WM_QUIT; the program goes on until its message loop retrieves it.
void WinHost::Terminate() { PostQuitMessage(0); }

std::u16string WinHost::ExeDir() { return ProgramFolder(); }
std::u16string WinHost::WindowsDir() { return WindowsDirectory(); }

std::vector<std::u16string> WinHost::ScreenFontNames() {
  std::vector<std::u16string> names;
  HDC dc = GetDC(nullptr);
  if (!dc) return names;
  LOGFONTW filter{};
  // With the face name left empty by the zeroed filter, this character set asks for all faces in
  // all character sets.
  filter.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &filter, CollectFont, reinterpret_cast<LPARAM>(&names), 0);
  ReleaseDC(nullptr, dc);
  return names;
}

bool WinHost::FileExists(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(W(path));
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::vector<uint8_t>> WinHost::ReadFile(const std::u16string& path) {
  // Other programs may hold the file for writing, and the settings dialog replaces settei.ini
  // by renaming a new file over it: share everything, so neither side fails for the other.
  HANDLE file = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Held exclusively, or no right to read it: the file exists, its contents are unknown.
    if (FileExists(path)) return std::vector<uint8_t>{};
    return std::nullopt;
  }
  // From here on the file is known to exist, so a failed or oversized read returns this empty
  // vector, not nullopt.
  std::optional<std::vector<uint8_t>> result = std::vector<uint8_t>{};
  LARGE_INTEGER size{};
  // Files of 2 GiB or more are not read.
  if (GetFileSizeEx(file, &size) && size.QuadPart < (int64_t{1} << 31)) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
      DWORD got = 0;
      // Reads at most 16 MiB at a time: a 40 MiB file takes requests of 16, 16 and 8.
      DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
      // A successful read of 0 bytes means the file ended before the size asked for; without this
      // test the loop would never finish.
      if (!::ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0) {
        ok = false;
        break;
      }
      done += got;
    }
    if (ok) result = std::move(bytes);
  }
  CloseHandle(file);
  return result;
}

FileRead WinHost::ReadSettingsFile(const std::u16string& path) {
  return ReadWholeFile(std::filesystem::path(W(path)), kSharingRetryMs);
}

// The low bit is the toggle state; the high bit would tell whether the key is held down.
bool WinHost::CapsLockOn() { return (GetKeyState(VK_CAPITAL) & 1) != 0; }

bool WinHost::FolderExists(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(W(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<Host::FolderEntry> WinHost::ListFolder(const std::u16string& folder) { return ListFolderWin(folder); }

std::optional<FolderId> WinHost::IdentifyFolder(const std::u16string& folder) { return IdentifyFolderWin(folder); }

}  // namespace kumoyomi
