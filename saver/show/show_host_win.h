/*
 * Stands between the show and the system: clock, sleeping and closing go through the window's
 * shared state, while files, fonts and folders pass straight to the system host. Screen size
 * depends on the display path, and cursor and timer changes on whether a preview pane exists. Both
 * objects are held by reference and must outlive this one.
 */
#pragma once
#include <windows.h>

#include "platform/app_loop_win.h"
#include "platform/frame_waiter_win.h"
#include "platform/host.h"
#include "platform/layout_scale.h"
#include "saver/show/show_form_state_win.h"

namespace kumoyomi {

// The host the show sees: the window's clock, waiting and messages; the rest from the system.
class ShowHost final : public Host {
 public:
  ShowHost(ShowForm::State& form, Host& system) : form_(form), system_(system) {}

  uint64_t NowMs() override { return form_.Now(); }
  void Sleep(uint32_t ms) override {
    // With kWait pacing the wait also ends when a message arrives, so a caller may get control
    // back before ms has passed.
    if (form_.pacing == FramePacing::kWait) {
      WaitForMessagesOr(ms);
    } else {
      ::Sleep(ms);
    }
  }
  TimeOfDay LocalTimeOfDay() override { return system_.LocalTimeOfDay(); }
  // The window path's screen is the 640x480 back buffer, whatever the monitor measures.
  int ScreenWidth() override { return WindowPath() ? kPictureWidth : system_.ScreenWidth(); }
  int ScreenHeight() override { return WindowPath() ? kPictureHeight : system_.ScreenHeight(); }
  // The preview leaves the cursor and the machine's timer resolution alone.
  void ShowCursor(bool show) override {
    if (!form_.pane) system_.ShowCursor(show);
  }
  void TimeBeginPeriod() override {
    // Each begin needs a matching end, so pane must not change between the two calls.
    if (!form_.pane) timeBeginPeriod(1);
  }
  void TimeEndPeriod() override {
    if (!form_.pane) timeEndPeriod(1);
  }
  // The qualified name reaches the free function; unqualified, this method would call itself.
  void ProcessMessages() override { kumoyomi::ProcessMessages(); }
  // Only sets a flag: the window is destroyed later, from Idle, so the caller can finish its
  // frame.
  void Close() override { form_.RequestClose(); }
  void Terminate() override { PostQuitMessage(0); }
  std::u16string ExeDir() override { return system_.ExeDir(); }
  std::u16string WindowsDir() override { return system_.WindowsDir(); }
  std::vector<std::u16string> ScreenFontNames() override { return system_.ScreenFontNames(); }
  bool FileExists(const std::u16string& path) override { return system_.FileExists(path); }
  std::optional<std::vector<uint8_t>> ReadFile(const std::u16string& path) override {
    return system_.ReadFile(path);
  }
  FileRead ReadSettingsFile(const std::u16string& path) override { return system_.ReadSettingsFile(path); }
  bool FolderExists(const std::u16string& path) override { return system_.FolderExists(path); }
  bool CapsLockOn() override { return system_.CapsLockOn(); }
  std::vector<FolderEntry> ListFolder(const std::u16string& folder) override { return system_.ListFolder(folder); }
  std::optional<FolderId> IdentifyFolder(const std::u16string& folder) override { return system_.IdentifyFolder(folder); }

 private:
  // Until the device is made graphics is null, and the sizes are the system's.
  bool WindowPath() const { return form_.graphics && form_.graphics->Path() == DisplayPath::kWindow; }

  ShowForm::State& form_;
  Host& system_;
};

}  // namespace kumoyomi
