#include "platform/vbmp3_player_win.h"

#include <cstddef>

#include "vbmp3/vbmp3.h"

namespace kumoyomi {

static_assert(kMp3InfoSize == VBMP3_INFO_SIZE);
static_assert(kMp3SecondsOffset == offsetof(Vbmp3Info, seconds));

bool Vbmp3Player::Load() {
  if (tried_) return module_ != nullptr;
  tried_ = true;
  // No error box for a file that is not a DLL or a dependency that is missing.
  DWORD old_mode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode);
  // Our own library by its full path beside the saver; what it imports comes from System32
  // only, never from the saver's folder (an unzipped copy may lie where anyone can write).
  const wchar_t* path = reinterpret_cast<const wchar_t*>(dll_path_.c_str());
  HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER)  // Windows 7 without KB2533623
    module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetThreadErrorMode(old_mode, nullptr);
  if (!module) return false;
  init_ = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, "vbmp3_init")));
  open_ = reinterpret_cast<OpenCall>(reinterpret_cast<void*>(GetProcAddress(module, "vbmp3_open")));
  play_ = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, "vbmp3_play")));
  close_ = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, "vbmp3_close")));
  free_ = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, "vbmp3_free")));
  pause_ = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, "vbmp3_pause")));
  restart_ = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, "vbmp3_restart")));
  if (!pause_ || !restart_) pause_ = restart_ = nullptr;
  if (!init_ || !open_ || !play_ || !close_ || !free_) {
    FreeLibrary(module);
    init_ = play_ = close_ = free_ = pause_ = restart_ = nullptr;
    open_ = nullptr;
    return false;
  }
  module_ = module;
  return true;
}

// The results of the calls are not used: a piece the library cannot play is silent.
void Vbmp3Player::Init() {
  if (Load()) init_();
}

void Vbmp3Player::Open(const std::u16string& path, Mp3Info& info) {
  if (module_) open_(reinterpret_cast<const wchar_t*>(path.c_str()), info.data());
}

void Vbmp3Player::Play() {
  if (module_) play_();
}

bool Vbmp3Player::Pause() {
  if (!module_ || !pause_) return false;
  pause_();
  return true;
}

void Vbmp3Player::Restart() {
  if (module_ && restart_) restart_();
}

void Vbmp3Player::Close() {
  if (module_) close_();
}

void Vbmp3Player::Free() {
  if (module_) free_();
}

}  // namespace kumoyomi
