#include "platform/vbmp3_player_win.h"

#include <cstddef>
#include <vector>

#include "base/text.h"
#include "base/wide_text_win.h"
#include "vbmp3/vbmp3.h"

namespace kumoyomi {

static_assert(kMp3InfoSize == VBMP3_INFO_SIZE);
static_assert(kMp3SecondsOffset == offsetof(Vbmp3Info, seconds));

namespace {

// The ANSI form of a UTF-16 string; lossy is set when a character had no code (no best fit:
// "é" made "e" would name another file).
std::string ToAnsi(const std::u16string& text, bool& lossy) {
  BOOL used_default = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, W(text), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, &used_default);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, W(text), static_cast<int>(text.size()), out.data(), n, nullptr,
                        &used_default);
  lossy = used_default != FALSE || (n <= 0 && !text.empty());
  return out;
}

}  // namespace

std::string AnsiPathForLibrary(const std::u16string& path) {
  bool lossy = false;
  std::string ansi = ToAnsi(path, lossy);
  if (!lossy) return ansi;
  const DWORD n = GetShortPathNameW(W(path), nullptr, 0);
  if (n == 0) return ansi;
  std::vector<wchar_t> buffer(n);
  const DWORD got = GetShortPathNameW(W(path), buffer.data(), n);
  if (got == 0 || got >= n) return ansi;
  bool short_lossy = false;
  std::string short_ansi = ToAnsi(U16(std::wstring_view(buffer.data(), got)), short_lossy);
  return short_lossy ? ansi : short_ansi;
}

bool Vbmp3Player::Load() {
  if (tried_) return module_ != nullptr;
  tried_ = true;
  const std::string where = Utf16ToUtf8(dll_path_);
  // No error box for a file that is not a DLL or a dependency that is missing.
  DWORD old_mode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode);
  // Our own library by its full path beside the saver; what it imports comes from System32
  // only, never from the saver's folder (an unzipped copy may lie where anyone can write).
  HMODULE module = LoadLibraryExW(W(dll_path_), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER)  // Windows 7 without KB2533623
    module = LoadLibraryExW(W(dll_path_), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD error = GetLastError();
  SetThreadErrorMode(old_mode, nullptr);
  if (!module) {
    note_ = "MP3 ライブラリ " + where + " を読み込めません (error " + std::to_string(error) + "): MP3 は鳴りません";
    return false;
  }
  auto get = [module](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
  init_ = reinterpret_cast<Call>(get("vbmp3_init"));
  open_ = reinterpret_cast<OpenCall>(get("vbmp3_open"));
  play_ = reinterpret_cast<Call>(get("vbmp3_play"));
  close_ = reinterpret_cast<Call>(get("vbmp3_close"));
  free_ = reinterpret_cast<Call>(get("vbmp3_free"));
  pause_ = reinterpret_cast<Call>(get("vbmp3_pause"));
  restart_ = reinterpret_cast<Call>(get("vbmp3_restart"));
  info_ = reinterpret_cast<InfoCall>(get("vbmp3_info"));
  if (!init_ || !open_ || !play_ || !close_ || !free_) {
    FreeLibrary(module);
    init_ = play_ = close_ = free_ = pause_ = restart_ = nullptr;
    open_ = nullptr;
    info_ = nullptr;
    note_ = "MP3 ライブラリ " + where + " に必要な関数がありません: MP3 は鳴りません";
    return false;
  }
  // Ours has both calls; a library with only the five is another program's.
  if (!pause_ || !restart_) {
    pause_ = restart_ = nullptr;
    info_ = nullptr;
    note_ = "MP3 ライブラリ " + where + " はほかのプログラムのものです: パスを ANSI で渡し、一時停止はしません";
  }
  module_ = module;
  return true;
}

// Only the results of open and pause are used: a piece the library cannot play is silent.
void Vbmp3Player::Init() {
  if (Load()) init_();
}

bool Vbmp3Player::Open(const std::u16string& path, Mp3Info& info) {
  counting_ = false;
  if (!module_) return false;
  if (ours()) {
    const bool opened = open_(W(path), info.data()) != FALSE;
    counting_ = opened && info_ && (info[offsetof(Vbmp3Info, flags)] & VBMP3_FLAG_ESTIMATED);
    return opened;
  }
  const std::string ansi = AnsiPathForLibrary(path);
  return open_(ansi.c_str(), info.data()) != FALSE;
}

void Vbmp3Player::Refresh(Mp3Info& info) {
  if (!counting_) return;
  Mp3Info now{};
  if (info_(now.data()) == FALSE) return;
  info = now;
  counting_ = false;
}

void Vbmp3Player::Play() {
  if (module_) play_();
}

bool Vbmp3Player::Pause() { return ours() && pause_() != FALSE; }

void Vbmp3Player::Restart() {
  if (ours()) restart_();
}

void Vbmp3Player::Close() {
  counting_ = false;
  if (module_) close_();
}

void Vbmp3Player::Free() {
  counting_ = false;
  if (module_) free_();
}

}  // namespace kumoyomi
