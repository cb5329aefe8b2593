// The saver's entry point: the first parameter picks the one window of this run.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "base/library_search_win.h"
#include "platform/app_loop_win.h"
#include "saver/settings/settings_dialog_win.h"
#include "saver/shell/preview_window_win.h"
#include "saver/shell/run_mode.h"
#include "saver/show/show_window_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace kumoyomi;
  LoadLibrariesFromSystemOnly();
  std::vector<std::u16string> args;
  int argc = 0;
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    LocalFree(argv);
  }
  const RunRequest request = ParseRunMode(args);
  if (request.mode == RunMode::kNone) return 0;

  // One show per session: a second "/s" (Windows starting the saver again while the first
  // still runs) would take the screen from the first. It leaves at once, before any window.
  // The handle stays open for the life of the process; the system frees it at exit.
  if (request.mode == RunMode::kShow) {
    HANDLE show_lock = CreateMutexW(nullptr, FALSE, kShowMutexName);
    if (show_lock && GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  }

  HWND app_window = CreateApplicationWindow(instance);
  switch (request.mode) {
    case RunMode::kShow:
      return RunShow(instance, app_window);
    case RunMode::kPreview:
      if (!request.preview_parent) return 0;
      return RunPreview(instance, app_window, *request.preview_parent);
    case RunMode::kSettings:
    case RunMode::kSettingsShown:
      return RunSettingsDialog(instance, app_window);
    case RunMode::kNone:
      break;
  }
  return 0;
}
