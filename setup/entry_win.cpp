// KumoyomiSaverSetUp.exe: copies the saver and its files into place (no switch, or /S without
// a window), removes them (/uninstall, /uninstall /S).
#include <windows.h>
#include <objbase.h>

#include "base/command_line_win.h"
#include "base/library_search_win.h"
#include "base/system_dirs.h"
#include "setup/setup_file_system_win.h"
#include "setup/setup_form.h"
#include "setup/shipped_digests.h"
#include "setup/setup_system_win.h"
#include "setup/setup_window_win.h"

namespace kumoyomi::setup {
namespace {

bool IsRemoval(SetupMode mode) { return mode == SetupMode::kUninstall || mode == SetupMode::kUninstallSilent; }

int RunWithoutWindow(const SetupRequest& request, HANDLE self) {
  HWND no_window = nullptr;
  Win32System system(no_window, IsRemoval(request.mode) ? kRemovalCaption : kSetupCaption, self);
  WinSetupFileSystem files;
  SetupForm form(files, system, ShippedDigests());
  form.FormCreate(ProgramFolder());
  switch (request.mode) {
    case SetupMode::kInstallSilent:
      return form.InstallSilently();
    case SetupMode::kUninstall:
    case SetupMode::kUninstallSilent:
      return form.Uninstall(request.silent);
    default:
      return form.Usage(request.silent);
  }
}

}  // namespace
}  // namespace kumoyomi::setup

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace kumoyomi::setup;
  kumoyomi::LoadLibrariesFromSystemOnly();
  const SetupRequest request = ParseSetupArgs(kumoyomi::CommandLineArgs());
  // Held from the start: the file this program runs from can then be neither renamed nor
  // replaced, and the uninstaller is copied from it. Not for removal, which moves its own
  // running copy aside.
  HANDLE self = IsRemoval(request.mode) ? INVALID_HANDLE_VALUE : OpenOwnFile();
  // The shell's open of the help text and the desktop's shell use COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const int code =
      request.mode == SetupMode::kWindow ? RunSetupWindow(instance, self, ShippedDigests()) : RunWithoutWindow(request, self);
  if (SUCCEEDED(com)) CoUninitialize();
  if (self != INVALID_HANDLE_VALUE) CloseHandle(self);
  return code;
}
