#include "saver/shell/preview_run_win.h"

#include "saver/shell/preview_picture_win.h"
#include "saver/shell/run_mode.h"
#include "saver/shell/show_run_win.h"
#include "saver/shell/still_picture_window_win.h"

namespace kumoyomi {
namespace {

bool ShowRunning() {
  HANDLE show = OpenMutexW(SYNCHRONIZE, FALSE, kShowMutexName);
  if (!show) return false;
  CloseHandle(show);
  return true;
}

}  // namespace

int RunPreview(HINSTANCE instance, HWND app_window, uint64_t parent_handle) {
  ShowWindow(app_window, SW_HIDE);
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(parent_handle));
  ShowWindow(parent, SW_SHOW);
  if (!IsWindow(parent)) return 0;
  // The show plays in the pane; where it cannot, the still picture as it always was. The
  // show mode starting ends the preview, so that nothing of it stands in the show's way.
  Image still;
  LoadPreviewPicture(still);
  return RunShowInPane(
      instance, app_window, parent, [parent] { return !IsWindow(parent) || ShowRunning(); },
      [instance, parent](HWND live) {
        if (live) ShowWindow(live, SW_HIDE);
        ExitProcess(static_cast<UINT>(RunStillPicture(instance, parent)));
      },
      [&still](HDC dc, const RECT& rect) { DrawPreviewPicture(dc, rect, still); });
}

}  // namespace kumoyomi
