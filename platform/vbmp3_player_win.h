#pragma once
// The VBMP3 library, loaded at run time from one full path (the program's folder), never
// through the DLL search path. Without it, or with a file that does not load or lacks one
// of the five calls it cannot do without, every call does nothing: MP3 pieces are silent and the show runs on.
#include <windows.h>

#include <string>

#include "platform/music_players.h"

namespace kumoyomi {

class Vbmp3Player final : public Mp3Player {
 public:
  explicit Vbmp3Player(std::u16string dll_path) : dll_path_(std::move(dll_path)) {}
  Vbmp3Player(const Vbmp3Player&) = delete;
  Vbmp3Player& operator=(const Vbmp3Player&) = delete;

  // Loads the library (first call only), then vbmp3_init.
  void Init() override;
  void Open(const std::u16string& path, Mp3Info& info) override;
  void Play() override;
  bool Pause() override;
  void Restart() override;
  void Close() override;
  void Free() override;

  bool loaded() const { return module_ != nullptr; }

 private:
  bool Load();

  // The library's ABI (vbmp3/vbmp3.h).
  using Call = BOOL(WINAPI*)();
  using OpenCall = BOOL(WINAPI*)(const wchar_t*, void*);
  std::u16string dll_path_;
  bool tried_ = false;
  // Kept loaded to the end of the process: the library's own thread may outlive vbmp3_free.
  HMODULE module_ = nullptr;
  Call init_ = nullptr, play_ = nullptr, close_ = nullptr, free_ = nullptr;
  Call pause_ = nullptr, restart_ = nullptr;  // optional: a library without them cannot pause
  OpenCall open_ = nullptr;
};

}  // namespace kumoyomi
