#pragma once
// What the show needs of the system besides graphics and sound: time, files, the window
// and the application. Paths are Windows paths in UTF-16.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/file_read.h"
#include "base/music_tree.h"

namespace kumoyomi {

class Host : public FolderLister {
 public:
  virtual ~Host() = default;

  // Milliseconds of a monotonic 64-bit clock (timeGetTime widened in the product).
  virtual uint64_t NowMs() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // The local time of day (the clock overlay's hands).
  struct TimeOfDay {
    int Hour = 0, Minute = 0, Second = 0;
  };
  virtual TimeOfDay LocalTimeOfDay() = 0;

  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual void TimeBeginPeriod() = 0;
  virtual void TimeEndPeriod() = 0;

  // Caps Lock is on (the exit password is case-sensitive: the hint says so).
  virtual bool CapsLockOn() = 0;

  // Runs the pending window messages (input handlers run inside it).
  virtual void ProcessMessages() = 0;
  // Closes the show window; the program ends once it is gone.
  virtual void Close() = 0;
  // Ends the application at the end of the current frame.
  virtual void Terminate() = 0;

  // Folder of the running program, with a trailing backslash.
  virtual std::u16string ExeDir() = 0;
  // The Windows directory as the system reports it.
  virtual std::u16string WindowsDir() = 0;
  virtual std::vector<std::u16string> ScreenFontNames() = 0;

  virtual bool FileExists(const std::u16string& path) = 0;
  // The whole file; nothing when it is missing; empty when it exists but cannot be read (held
  // exclusively by another program, no right to read it), so that readers take the defaults
  // of an existing file rather than of a missing one.
  virtual std::optional<std::vector<uint8_t>> ReadFile(const std::u16string& path) = 0;
  // The settings file, read before the first frame: a file held by another program is waited
  // for (up to kSharingRetryMs), and one that still cannot be read says so.
  virtual FileRead ReadSettingsFile(const std::u16string& path) = 0;

  // Folders, for the music folder scan (ListFolder and IdentifyFolder: FolderLister).
  using FolderEntry = kumoyomi::FolderEntry;
  virtual bool FolderExists(const std::u16string& path) = 0;
};

}  // namespace kumoyomi
