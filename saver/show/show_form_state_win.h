#pragma once
// The show window's state, shared by its window procedure and the host it gives the show.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "platform/display_plan.h"
#include "platform/frame_waiter_win.h"
#include "platform/layout_scale.h"
#include "platform/pausable_clock.h"
#include "platform/win_host_win.h"
#include "saver/show/monitor_covers_win.h"
#include "saver/show/show_impl.h"
#include "saver/show/show_window_win.h"

namespace kumoyomi {

// Called `form` wherever it is used: the window's user data, the host's `form_`, ShowForm's own.
struct ShowForm::State {
  HINSTANCE instance = nullptr;
  HWND owner = nullptr;
  HWND hwnd = nullptr;
  HWND pane = nullptr;  // the preview pane, when the show plays in it
  std::function<bool()>* preview_ends = nullptr;
  std::function<void(HDC, const RECT&)>* paint_still = nullptr;
  bool live_frame_shown = false;  // the pane holds a frame of the show, not the still
  uint64_t next_preview_check = 0;
  KumoyomiShow* show = nullptr;
  Graphics* graphics = nullptr;  // set once the device is made
  bool close_pending = false;
  bool destroyed = false;
  FramePacing pacing = FramePacing::kWait;
  std::function<void(KumoyomiShow&)>* after_idle = nullptr;
  MonitorCovers covers;
  bool covering = false;  // the show runs: keep the other monitors covered
  bool refit_pending = false;  // the display changed: fit the frames to it before the next one
  bool looping = false;   // the message loop runs: closing the window ends it
  HPOWERNOTIFY power_notify = nullptr;

  // The show's clock: timeGetTime widened to 64 bits, standing still while the display is off.
  WinHost::Widener widen;
  PausableClock clock;
  FrameWaiter waiter;
  uint64_t Real() { return widen(timeGetTime()); }
  uint64_t Now() { return clock.Now(Real()); }

  // Closing from an input handler: the window goes once the current frame is finished, so
  // that FormDestroy never runs in the middle of a frame.
  void RequestClose() { close_pending = true; }

  void CloseIfRequested() {
    if (close_pending && !destroyed && hwnd) DestroyWindow(hwnd);
  }

  // The preview ends with its pane or when asked. A pane whose process died takes our window
  // with it without a message to us: then the show is released here.
  void CheckPreviewEnd(bool now) {
    if (!pane || destroyed) return;
    const uint64_t t = Real();
    if (!now && t < next_preview_check) return;
    next_preview_check = t + 250;
    if (!IsWindow(hwnd)) {
      destroyed = true;
      if (show) show->FormDestroy();
      if (looping) PostQuitMessage(0);
    } else if (preview_ends && *preview_ends && (*preview_ends)()) {
      RequestClose();
    }
  }

  void Idle(bool& done) {
    CheckPreviewEnd(false);
    if (destroyed || !show) return;
    CloseIfRequested();
    if (destroyed) return;
    Refit();
    // Display off: no frames; the loop sleeps until a message (the display coming back,
    // input) arrives.
    if (clock.paused()) return;
    show->ApplicationEvents1Idle(done);
    if (show->impl().FrameCount > 0) live_frame_shown = true;
    CloseIfRequested();
    if (after_idle && *after_idle && show && !destroyed) (*after_idle)(*show);
    if (!done && !destroyed && !close_pending && pacing == FramePacing::kWait) WaitForFrame();
  }

  // Instead of idle calls until the next frame is due: a wait that input cuts short.
  void WaitForFrame() {
    if (clock.paused()) return;  // the display went off during this frame
    waiter.Wait(show->impl().LastFrameTime + kFrameIntervalMs, [this] { return Now(); });
  }

  void SetDisplayOn(bool on) {
    if (on == !clock.paused()) return;
    waiter.Forget();
    if (on) {
      clock.Resume(Real());
    } else {
      clock.Pause(Real());
    }
    if (show && !destroyed) show->impl().MusicPause(!on);
  }


  // The other monitors covered, made again when the monitors change.
  void CoverOtherMonitors() { covers.Cover(instance, owner, hwnd); }
  void RemoveCovers() { covers.Remove(); }

  // The window path: the show window follows the primary monitor, the frames its new
  // centred rectangle. In full screen the device owns the window and the mode.
  // The frames follow between two frames (Refit): the message may come in the middle of one.
  void FollowPrimaryMonitor() {
    if (!graphics || graphics->Path() != DisplayPath::kWindow) return;
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, w, h, SWP_NOACTIVATE);
    refit_pending = true;
  }

  // The picture at the window's new size, drawn at its scale: when that changed, the show
  // makes its pictures and texts again and plays on.
  void Refit() {
    if (!refit_pending || !graphics || destroyed) return;
    refit_pending = false;
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool rescaled = graphics->DisplayChanged(client.right, client.bottom);
    if (show) {
      KumoyomiShowImpl& impl = show->impl();
      impl.Trace("display", DescribeDisplay(graphics->Path(), graphics->PictureRect(), client.right, client.bottom));
      impl.Trace("scale", DescribeScale(graphics->Path(), graphics->PictureRect()));
      if (rescaled) impl.ScaleChanged();
    }
    InvalidateRect(hwnd, nullptr, TRUE);
  }

  // The pane's still picture while the show starts; false once a live frame is there.
  bool PaintStill(HDC dc) {
    if (!pane || live_frame_shown || !paint_still || !*paint_still) return false;
    RECT client{};
    GetClientRect(hwnd, &client);
    (*paint_still)(dc, client);
    return true;
  }

  // Black where the frames do not go: everything before the device exists, the bars beside
  // the picture in the window path, nothing in full screen.
  void PaintBars(HDC dc) {
    if (graphics && graphics->Path() == DisplayPath::kFullScreen) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    HRGN bars = CreateRectRgn(0, 0, client.right, client.bottom);
    if (!bars) return;
    if (graphics) {
      const PixelRect p = graphics->PictureRect();
      if (HRGN picture = CreateRectRgn(p.left, p.top, p.right, p.bottom)) {
        CombineRgn(bars, bars, picture, RGN_DIFF);
        DeleteObject(picture);
      }
    }
    FillRgn(dc, bars, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(bars);
  }
};

}  // namespace kumoyomi
