#pragma once
// The VBMP3 library, loaded at run time from one full path (the program's folder), never
// through the DLL search path. Without it, or with a file that does not load or lacks one
// of the five calls it cannot do without, every call does nothing: MP3 pieces are silent and
// the show runs on.
// The saver's own library takes UTF-16 paths and has vbmp3_pause and vbmp3_restart; a
// library another program installed has only the five calls and takes a path in the
// system's ANSI code page.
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
  bool Open(const std::u16string& path, Mp3Info& info) override;
  void Play() override;
  bool Pause() override;
  void Restart() override;
  void Close() override;
  void Free() override;
  std::string LibraryNote() override { return note_; }
  void Refresh(Mp3Info& info) override;

  bool loaded() const { return module_ != nullptr; }
  // The library is the saver's own (UTF-16 paths, pause and restart).
  bool ours() const { return module_ != nullptr && pause_ != nullptr; }

 private:
  bool Load();

  // The library's ABI (vbmp3/vbmp3.h); another library reads the path as char*.
  using Call = BOOL(WINAPI*)();
  using OpenCall = BOOL(WINAPI*)(const void*, void*);
  std::u16string dll_path_;
  bool tried_ = false;
  std::string note_;
  // Kept loaded to the end of the process: the library's own thread may outlive vbmp3_free.
  HMODULE module_ = nullptr;
  Call init_ = nullptr, play_ = nullptr, close_ = nullptr, free_ = nullptr;
  Call pause_ = nullptr, restart_ = nullptr;  // only in ours
  OpenCall open_ = nullptr;
  using InfoCall = BOOL(WINAPI*)(void*);
  InfoCall info_ = nullptr;  // ours: the record once the frames are counted
  bool counting_ = false;    // the open file's record is an estimate still being counted
};

// path in the system's ANSI code page, for a library that takes char*. A path with
// characters the code page lacks is given by its short (8.3) form when the volume has one.
std::string AnsiPathForLibrary(const std::u16string& path);

}  // namespace kumoyomi
