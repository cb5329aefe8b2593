#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "platform/host.h"
#include "saver/show/show.h"

namespace kumoyomi {

// How the loop spends the time until the next frame is due.
enum class FramePacing {
  kWait,  // waits for the due time or for input, whichever comes first
  kPoll,  // the framework's way: Sleep, then idle calls until the frame is due (for comparison)
};

// The show's window and message loop around any graphics: the product runs it on Direct3D,
// the Windows tests and the pacing benchmark on the recording graphics. The window provides
// the show's time (a clock that stands still while the display sleeps), waiting, message
// processing and closing; everything else the show asks of its host comes from `system`.
// It also covers every other monitor with a black window while the show runs.
//
// With a preview pane the same show plays inside it instead: a child window over the pane's
// client area, no covers, no focus taken, input left to the pane, no cursor or timer
// resolution changes; it ends with the pane, or when `preview_ends` says so (checked four
// times a second).
class ShowForm {
 public:
  ShowForm(HINSTANCE instance, HWND owner, HWND preview_pane = nullptr);
  ~ShowForm();
  ShowForm(const ShowForm&) = delete;
  ShowForm& operator=(const ShowForm&) = delete;

  // Null when the window could not be made.
  HWND hwnd() const;

  // Runs the show made from services (their host is replaced by the window's own, which
  // forwards to system) until its window closes or the application terminates.
  int Run(ShowServices services, Host& system);

  FramePacing pacing = FramePacing::kWait;
  // Runs after every idle call (tests and the benchmark watch the show through it).
  std::function<void(KumoyomiShow&)> after_idle;
  std::function<bool()> preview_ends;
  // In the pane: paints its client area until the first live frame is there.
  std::function<void(HDC, const RECT&)> paint_still;
  // Paints the pane with paint_still now, before the device and the show's start.
  void ShowStill();

  // The display is off: no frames, the show's clock stands still.
  bool display_off() const;
  // The black windows over the other monitors, in monitor order.
  std::vector<HWND> cover_windows() const;

  struct State;

 private:
  std::unique_ptr<State> form_;
};

}  // namespace kumoyomi
