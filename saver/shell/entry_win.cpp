// The saver's entry point: the first parameter picks the one window of this run.
#include <windows.h>

#include "base/command_line_win.h"
#include "base/library_search_win.h"
#include "platform/app_loop_win.h"
#include "saver/settings/settings_dialog_win.h"
#include "saver/shell/preview_run_win.h"
#include "saver/shell/run_mode.h"
#include "saver/shell/show_run_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace kumoyomi;
  LoadLibrariesFromSystemOnly();
  const RunRequest request = ParseRunMode(CommandLineArgs());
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
