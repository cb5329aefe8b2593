#pragma once
// What the installer asks of Windows besides files: messages, the removal's question, the
// registry, starting things as the signed-in user, the silent run's log.
#include <windows.h>

#include <string>

#include "setup/setup_form.h"

namespace kumoyomi::setup {

class Win32System : public SetupSystem {
 public:
  // hwnd: the installer's window once it exists (owner of the messages), else null.
  Win32System(HWND& hwnd, std::u16string_view caption) : hwnd_(hwnd), caption_(caption) {}

  std::u16string WindowsDirectory() override;
  std::u16string SelfPath() override;
  void ShowMessage(const std::u16string& text) override;
  bool ShowInstalledMessage(const std::u16string& text) override;
  RemovalAnswer ConfirmRemoval() override;
  void OpenDocument(const std::u16string& path) override;
  void RunAsUser(const std::u16string& program, const std::u16string& parameters) override;
  void CloseWindow() override;
  bool WriteUninstallEntry(const std::vector<RegistryValue>& values) override;
  std::optional<uint32_t> ReadUninstallNumber(const std::u16string& name) override;
  bool DeleteUninstallEntry() override;
  std::u16string CurrentScreenSaver() override;
  bool ClearScreenSaver() override;
  void WriteLog(const std::vector<std::u16string>& lines) override;

 private:
  HWND& hwnd_;
  std::u16string caption_;
};

// The installer's icon, for its window and its messages.
HICON SetupIcon();

// The form's texts break lines at a lone CR; Windows controls want CR LF.
std::wstring WindowsLines(std::u16string_view s);

}  // namespace kumoyomi::setup
