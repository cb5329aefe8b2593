/*
 * Declares the Win32 host, whose one data member is the clock that widens the system's millisecond
 * counter.
 */
#pragma once
// Host on Win32: timeGetTime, Sleep, the screen, the cursor, files and fonts.
#include <windows.h>
#include <mmsystem.h>


#include "platform/host.h"

namespace kumoyomi {

class WinHost final : public Host {
 public:
  uint64_t NowMs() override;
  void Sleep(uint32_t ms) override;
  TimeOfDay LocalTimeOfDay() override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  void ShowCursor(bool show) override;
  void TimeBeginPeriod() override;
  void TimeEndPeriod() override;
  void ProcessMessages() override;
  void Close() override;
  void Terminate() override;
  std::u16string ExeDir() override;
  std::u16string WindowsDir() override;
  std::vector<std::u16string> ScreenFontNames() override;
  bool FileExists(const std::u16string& path) override;
  std::optional<std::vector<uint8_t>> ReadFile(const std::u16string& path) override;
  FileRead ReadSettingsFile(const std::u16string& path) override;
  bool FolderExists(const std::u16string& path) override;
  bool CapsLockOn() override;
  std::vector<FolderEntry> ListFolder(const std::u16string& folder) override;
  std::optional<FolderId> IdentifyFolder(const std::u16string& folder) override;

  // Widens a 32-bit millisecond counter that wraps every 49.7 days into a 64-bit one.
  class Widener {
   public:
    uint64_t operator()(uint32_t now) {
      // A smaller reading than the last is taken as one wrap: 5 after 0xFFFFFFF0 gives
      // 0x100000005. Readings must therefore come in order and less than 49.7 days apart, or a
      // wrap goes unnoticed.
      if (started_ && now < last_) high_ += uint64_t{1} << 32;
      started_ = true;
      last_ = now;
      // The low 32 bits of high_ are always zero, so the OR equals an addition.
      return high_ | now;
    }
   private:
    bool started_ = false;
    uint32_t last_ = 0;
    uint64_t high_ = 0;
  };

 private:
  // Lives as long as the host because a fresh one would forget the wraps already counted.
  Widener clock_;
};

}  // namespace kumoyomi
