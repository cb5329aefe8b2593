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
  // self: the program's own file as OpenOwnFile opened it at the start (or
  // INVALID_HANDLE_VALUE); not closed here.
  Win32System(HWND& hwnd, std::u16string_view caption, HANDLE self = INVALID_HANDLE_VALUE)
      : hwnd_(hwnd), caption_(caption), self_(self) {}

  std::u16string WindowsDirectory() override;
  std::u16string SelfPath() override;
  std::unique_ptr<ReadableFile> OpenSelf() override;
  void ShowMessage(const std::u16string& text) override;
  bool ShowError(const std::u16string& text, bool retry) override;
  bool ShowInstalledMessage(const std::u16string& text) override;
  RemovalAnswer ConfirmRemoval() override;
  bool OpenDocument(const std::u16string& path) override;
  bool RunAsUser(const std::u16string& program, const std::u16string& parameters) override;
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
  HANDLE self_;
};

// The running program's own file, opened with read sharing only, so that it can be neither
// renamed nor replaced while the program runs; INVALID_HANDLE_VALUE when it cannot be opened.
// Called first thing, before the path can have changed.
HANDLE OpenOwnFile();

// True when both handles hold the same file (volume serial number and file index).
bool SameFile(HANDLE a, HANDLE b);

// The installer's icon, for its window and its messages.
HICON SetupIcon();

// The form's texts break lines at a lone CR; Windows controls want CR LF.
std::wstring WindowsLines(std::u16string_view s);

}  // namespace kumoyomi::setup
