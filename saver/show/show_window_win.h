#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "platform/host.h"
#include "saver/show/show.h"

namespace kumoyomi {

// Creates the full-screen show window (class "TKumoyomiSaverForm") and runs the message
// loop until it closes. Returns the program's exit code.
int RunShow(HINSTANCE instance, HWND app_window);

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
class ShowForm {
 public:
  ShowForm(HINSTANCE instance, HWND owner);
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

  // The display is off: no frames, the show's clock stands still.
  bool display_off() const;
  // The black windows over the other monitors, in monitor order.
  std::vector<HWND> cover_windows() const;

  struct State;

 private:
  std::unique_ptr<State> form_;
};

}  // namespace kumoyomi
