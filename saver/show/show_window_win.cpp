// The full-screen show window: owns the device, sound and host services, drives the show
// object from the message loop's idle handler, waits between frames and forwards input to it.
#include "saver/show/show_window_win.h"

#include <imm.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_loop_win.h"
#include "platform/d3d9_graphics_win.h"
#include "platform/dsound_channels_win.h"
#include "platform/frame_wait_plan.h"
#include "platform/mci_midi_player_win.h"
#include "platform/music_worker.h"
#include "platform/pausable_clock.h"
#include "platform/vbmp3_player_win.h"
#include "platform/graphics_log_win.h"
#include "platform/layout_scale.h"
#include "platform/win_host_win.h"
#include "saver/settings/settings_dir.h"
#include "saver/settings/show_settings.h"
#include "saver/show/picture_loads.h"
#include "saver/show/picture_sources.h"
#include "saver/show/show_impl.h"

namespace kumoyomi {
namespace {

constexpr wchar_t kClassName[] = L"TKumoyomiSaverForm";

// The show takes typed characters, never an input method's composition: with the IME on, a
// password would be typed into a composition window nobody sees. Whatever full-width forms
// still come (a keyboard layout that makes them) are folded to ASCII by the show.
void TakeNoInputMethod(HWND hwnd) { ImmAssociateContext(hwnd, nullptr); }
constexpr wchar_t kCaption[] = L"KumoyomiSaverForm";

// The show's event lines, one per line and flushed at once so that a reader can follow a
// running show.
class FileTrace final : public ShowTrace {
 public:
  explicit FileTrace(FILE* file) : file_(file) {}
  ~FileTrace() override { std::fclose(file_); }
  void Line(const std::string& line) override {
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }

 private:
  FILE* file_;
};

std::unique_ptr<FileTrace> OpenTraceFromEnvironment() {
  wchar_t path[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(L"KUMOYOMI_TRACE", path, static_cast<DWORD>(std::size(path)));
  if (n == 0 || n >= std::size(path)) return nullptr;
  FILE* file = _wfopen(path, L"wb");
  return file ? std::make_unique<FileTrace>(file) : nullptr;
}

// KUMOYOMI_SEED (decimal) replaces the clock seed, so that a run can be repeated: a test, or
// `kumoyomi simulate --seed N` beside the real program.
std::optional<uint64_t> SeedFromEnvironment() {
  wchar_t text[32];
  DWORD n = GetEnvironmentVariableW(L"KUMOYOMI_SEED", text, static_cast<DWORD>(std::size(text)));
  if (n == 0 || n >= std::size(text)) return std::nullopt;
  uint64_t seed = 0;
  for (DWORD i = 0; i < n; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
    seed = seed * 10 + uint64_t(text[i] - L'0');
  }
  return seed;
}

// The console display state (GUID_CONSOLE_DISPLAY_STATE): 0 off, 1 on, 2 dimmed.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

constexpr wchar_t kCoverClassName[] = L"TKumoyomiSaverCover";
constexpr UINT_PTR kPreviewCheckTimer = 1;

LRESULT CALLBACK ShowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK CoverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Waits until ms have passed or input or a message arrives, whichever comes first; true when
// the time ran out. The timeout is as fine as the timer resolution (1 ms while the show runs).
bool WaitForMessagesOr(uint32_t ms) {
  if (ms == 0) return true;
  const DWORD r = MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (r == WAIT_FAILED) ::Sleep(ms);
  return r != WAIT_OBJECT_0;
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002  // Windows 10 1803 and later
#endif

// Waits for the next frame: a high-resolution waitable timer aimed by the plan, which input
// cuts short, then yields for what is left of the last millisecond.
class FrameWaiter {
 public:
  FrameWaiter() {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer_) timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    QueryPerformanceFrequency(&frequency_);
  }
  ~FrameWaiter() {
    if (timer_) CloseHandle(timer_);
  }
  FrameWaiter(const FrameWaiter&) = delete;
  FrameWaiter& operator=(const FrameWaiter&) = delete;

  // Returns once the clock `now` reaches `due`, or at once when input or a message arrives.
  template <typename Clock>
  void Wait(uint64_t due, Clock now) {
    uint64_t t = now();
    if (t >= due) return;
    const double start = Fine();
    // However the clock behaves, no longer than the time left and a little more.
    const double give_up = start + double(due - t) + 2;
    const double wait = plan_.TimedWait(t, due, start);
    if (wait > 0 && !WaitFor(wait)) return;
    bool yielded = false;
    for (;;) {
      t = now();
      if (t >= due) break;
      if (Fine() > give_up) {
        plan_.Forget();
        return;
      }
      yielded = due - t < 2;
      if (yielded) {
        SwitchToThread();
      } else {
        ::Sleep(1);  // woke well before the time: the plan had no tick to aim by
      }
    }
    if (yielded && t == due) {
      plan_.TickSeen(due, Fine());  // the yield loop saw the millisecond begin
    } else if (t > due) {
      plan_.Forget();  // a whole millisecond late: the clocks have moved apart
    }
  }

  void Forget() { plan_.Forget(); }

 private:
  double Fine() const {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) * 1000.0 / double(frequency_.QuadPart);
  }

  // False when input or a message came first.
  bool WaitFor(double ms) {
    if (!timer_) return WaitForMessagesOr(static_cast<uint32_t>(ms));
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(ms * 10000.0);  // relative, in 100 ns units
    if (!SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE))
      return WaitForMessagesOr(static_cast<uint32_t>(ms));
    // The timeout only guards against a timer that never fires.
    const DWORD r = MsgWaitForMultipleObjectsEx(1, &timer_, static_cast<DWORD>(ms) + 50, QS_ALLINPUT,
                                                MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0 + 1) {
      CancelWaitableTimer(timer_);
      return false;
    }
    if (r == WAIT_FAILED) ::Sleep(static_cast<DWORD>(ms));
    return true;
  }

  HANDLE timer_ = nullptr;
  LARGE_INTEGER frequency_{};
  FrameWaitPlan plan_;
};

}  // namespace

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
  std::vector<HWND> covers;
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

  // One black window on every monitor but the primary, just below the show: topmost, never
  // active, no cursor. Made again when the monitors change.
  void CoverOtherMonitors() {
    RemoveCovers();
    struct Monitors {
      RECT primary{};
      std::vector<RECT> others;
    } monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM param) -> BOOL {
          auto* found = reinterpret_cast<Monitors*>(param);
          MONITORINFO info{};
          info.cbSize = sizeof info;
          if (!GetMonitorInfoW(monitor, &info)) return TRUE;
          if (info.dwFlags & MONITORINFOF_PRIMARY) {
            found->primary = info.rcMonitor;
          } else {
            found->others.push_back(info.rcMonitor);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    for (const RECT& r : monitors.others) {
      const int w = r.right - r.left, h = r.bottom - r.top;
      HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kCoverClassName, L"",
                                   WS_POPUP, r.left, r.top, w, h, owner, nullptr, instance, this);
      if (!cover) continue;  // that monitor shows the desktop; the show goes on
      covers.push_back(cover);
      TakeNoInputMethod(cover);
      // Monitors that overlap the primary one (mirrored, or a virtual display that puts
      // every head at the origin) leave the show's part uncovered.
      HRGN shape = CreateRectRgn(0, 0, w, h);
      HRGN show_part = CreateRectRgn(monitors.primary.left - r.left, monitors.primary.top - r.top,
                                     monitors.primary.right - r.left, monitors.primary.bottom - r.top);
      if (shape && show_part && CombineRgn(shape, shape, show_part, RGN_DIFF) != ERROR &&
          SetWindowRgn(cover, shape, FALSE)) {
        shape = nullptr;  // the window owns it now
      }
      if (shape) DeleteObject(shape);
      if (show_part) DeleteObject(show_part);
      ::ShowWindow(cover, SW_SHOWNOACTIVATE);
      SetWindowPos(cover, hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }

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

  void RemoveCovers() {
    std::vector<HWND> old;
    old.swap(covers);
    for (HWND cover : old) DestroyWindow(cover);
  }

  // Input over a cover is input to the show: the mouse in the show's client coordinates.
  LRESULT FromCover(HWND cover, UINT msg, WPARAM wp, LPARAM lp) {
    if (destroyed || !hwnd) return 0;
    if (msg == WM_MOUSEMOVE) {
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      ClientToScreen(cover, &p);
      ScreenToClient(hwnd, &p);
      lp = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    return SendMessageW(hwnd, msg, wp, lp);
  }
};

namespace {

LRESULT CALLBACK CoverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<ShowForm::State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return TRUE;
    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
      return form ? form->FromCover(hwnd, msg, wp, lp) : 0;
    case WM_CLOSE:
      return 0;  // the covers go with the show, not on their own
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// The host the show sees: the window's clock, waiting and messages; the rest from the system.
class ShowHost final : public Host {
 public:
  ShowHost(ShowForm::State& form, Host& system) : form_(form), system_(system) {}

  uint64_t NowMs() override { return form_.Now(); }
  void Sleep(uint32_t ms) override {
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
    if (!form_.pane) timeBeginPeriod(1);
  }
  void TimeEndPeriod() override {
    if (!form_.pane) timeEndPeriod(1);
  }
  void ProcessMessages() override { kumoyomi::ProcessMessages(); }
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
  bool WindowPath() const { return form_.graphics && form_.graphics->Path() == DisplayPath::kWindow; }

  ShowForm::State& form_;
  Host& system_;
};

LRESULT CALLBACK ShowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ShowForm::State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  KumoyomiShow* show = self && !self->destroyed ? self->show : nullptr;
  // In the pane, input is the settings window's, not the show's.
  if (self && self->pane) {
    switch (msg) {
      case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_CHAR: case WM_SYSCHAR: case WM_MOUSEMOVE:
        return DefWindowProcW(hwnd, msg, wp, lp);
      case WM_TIMER:
        if (wp == kPreviewCheckTimer) self->CheckPreviewEnd(true);
        // While the display is off no idle call closes the window.
        if (self->close_pending && self->clock.paused()) self->CloseIfRequested();
        return 0;
    }
  }
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (show) show->FormKeyDown(static_cast<uint16_t>(wp), GetKeyState(VK_CONTROL) < 0);
      // Not to the default handler: Alt+F4 would close the show past its exit password.
      return 0;
    case WM_SYSCHAR:
      return 0;
    case WM_CHAR:
      if (show) show->FormKeyPress(static_cast<char16_t>(wp));
      return 0;
    case WM_MOUSEMOVE:
      if (show) show->FormMouseMove(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
      return 0;
    case WM_CLOSE:
      if (self) self->RequestClose();
      return 0;
    case WM_ERASEBKGND:
      if (self && !self->PaintStill(reinterpret_cast<HDC>(wp))) self->PaintBars(reinterpret_cast<HDC>(wp));
      return 1;
    case WM_POWERBROADCAST:
      if (self && wp == PBT_POWERSETTINGCHANGE && lp) {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lp);
        if (IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) && setting->DataLength >= sizeof(DWORD)) {
          DWORD state = 0;
          std::memcpy(&state, setting->Data, sizeof state);
          self->SetDisplayOn(state != 0);
        }
      }
      return TRUE;
    case WM_DISPLAYCHANGE:
      // The resolution changed or monitors came or went: follow the primary one, cover the
      // ones there are now.
      if (self && !self->destroyed && self->covering) {
        self->FollowPrimaryMonitor();
        self->CoverOtherMonitors();
      }
      break;
    case WM_DPICHANGED:
      // Not the suggested rectangle: the show keeps covering the primary monitor, its texts
      // at the layout's size times the scale whatever the DPI.
      if (self && !self->destroyed && self->covering) self->FollowPrimaryMonitor();
      return 0;
    case WM_DESTROY:
      if (self && !self->destroyed) {
        self->destroyed = true;
        self->covering = false;
        self->RemoveCovers();
        if (self->show) self->show->FormDestroy();
      }
      if (self && self->looping) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

bool RegisterClasses(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ShowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  WNDCLASSW cover{};
  cover.lpfnWndProc = CoverProc;
  cover.hInstance = instance;
  cover.hCursor = nullptr;  // no cursor over the covers
  cover.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  cover.lpszClassName = kCoverClassName;
  WNDCLASSW existing{};
  const bool show_ok = GetClassInfoW(instance, kClassName, &existing) || RegisterClassW(&wc);
  const bool cover_ok = GetClassInfoW(instance, kCoverClassName, &existing) || RegisterClassW(&cover);
  return show_ok && cover_ok;
}

}  // namespace

ShowForm::ShowForm(HINSTANCE instance, HWND owner, HWND preview_pane) : form_(std::make_unique<State>()) {
  form_->instance = instance;
  form_->owner = owner;
  form_->pane = preview_pane;
  form_->preview_ends = &preview_ends;
  form_->paint_still = &paint_still;
  if (!RegisterClasses(instance)) return;
  if (preview_pane) {
    RECT pane{};
    GetClientRect(preview_pane, &pane);
    form_->hwnd = CreateWindowExW(0, kClassName, kCaption, WS_CHILD | WS_VISIBLE, 0, 0, pane.right, pane.bottom,
                                  preview_pane, nullptr, instance, form_.get());
    if (!form_->hwnd) return;
    SetTimer(form_->hwnd, kPreviewCheckTimer, 250, nullptr);
  } else {
    form_->hwnd = CreateWindowExW(WS_EX_TOPMOST, kClassName, kCaption, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                  GetSystemMetrics(SM_CYSCREEN), owner, nullptr, instance, form_.get());
    if (!form_->hwnd) return;
    TakeNoInputMethod(form_->hwnd);
    ::ShowWindow(form_->hwnd, SW_SHOW);
    UpdateWindow(form_->hwnd);
    SetForegroundWindow(form_->hwnd);
    SetFocus(form_->hwnd);
  }
  // Without the notification the show simply draws on while the display is off.
  form_->power_notify =
      RegisterPowerSettingNotification(form_->hwnd, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
}

ShowForm::~ShowForm() {
  if (form_->power_notify) UnregisterPowerSettingNotification(form_->power_notify);
  if (form_->hwnd && !form_->destroyed) DestroyWindow(form_->hwnd);
  form_->RemoveCovers();
}

HWND ShowForm::hwnd() const { return form_->hwnd; }

void ShowForm::ShowStill() {
  if (!form_->hwnd) return;
  RedrawWindow(form_->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // Wine puts a window's painting on the screen only when its thread looks at its messages.
  MSG m;
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
}

bool ShowForm::display_off() const { return form_->clock.paused(); }
std::vector<HWND> ShowForm::cover_windows() const { return form_->covers; }

int ShowForm::Run(ShowServices services, Host& system) {
  State& window = *form_;
  if (!window.hwnd || window.destroyed) return 1;
  window.pacing = pacing;
  window.after_idle = &after_idle;
  window.graphics = services.graphics;
  InvalidateRect(window.hwnd, nullptr, TRUE);  // the bars, now that the picture has its place
  ShowHost host(window, system);
  services.host = &host;
  // After the device has taken the primary monitor, so that the rectangles are final.
  window.covering = !window.pane;
  if (window.covering) window.CoverOtherMonitors();

  int code = 0;
  {
    KumoyomiShow show(services);
    window.show = &show;
    show.FormCreate();
    window.looping = true;
    code = RunMessageLoop([&window](bool& done) { window.Idle(done); });
    window.looping = false;
    // Terminated (device lost) rather than closed: the window still has to go.
    if (!window.destroyed) DestroyWindow(window.hwnd);
    window.show = nullptr;
  }
  window.RemoveCovers();
  window.after_idle = nullptr;
  window.graphics = nullptr;
  return code;
}

namespace {

// The graphics log beside the program, or where that cannot be written (the installed
// saver's folder is the Windows folder, not a user's to write) in the settings folder.
D3D9Options GraphicsOptions(WinHost& system) {
  const std::u16string settings = SettingsDirFromWindowsDir(system.WindowsDir());
  D3D9Options options;
  options.log_paths = {DefaultGraphicsLogPath(),
                       std::wstring(settings.begin(), settings.end()) + L"\\" + kGraphicsLogName};
  return options;
}

// The one setting read before the show exists, as the device opens first. A file that is
// missing or cannot be read asks for no switch.
DisplayChoice ChosenDisplay(WinHost& system) {
  FileRead settei = system.ReadSettingsFile(SetteiIniPath(SettingsDirFromWindowsDir(system.WindowsDir())));
  return ReadShowStartSettings(settei.status == FileReadStatus::kRead ? std::optional(std::move(settei.bytes))
                                                                      : std::nullopt)
      .Display;
}

std::string ClientSize(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return std::to_string(client.right) + "x" + std::to_string(client.bottom);
}

void TraceDisplay(FileTrace* trace, const Graphics& graphics, HWND hwnd) {
  if (!trace) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  trace->Line("0 display " + DescribeDisplay(graphics.Path(), graphics.PictureRect(), client.right, client.bottom));
  trace->Line("0 scale " + DescribeScale(graphics.Path(), graphics.PictureRect()));
}

// The services of a run, without music: the trace and seed from the environment.
ShowServices Services(Graphics& graphics, SoundChannels& sound, FileTrace* trace) {
  ShowServices services;
  services.graphics = &graphics;
  services.sound = &sound;
  services.trace = trace;
  services.trace_frames = trace != nullptr;
  services.seed = SeedFromEnvironment();
  return services;
}

// The start-up pictures begun before the device opens (which takes a quarter of a second here), at
// the scale the window path will draw the window's client area at: the show takes them in
// FormCreate. None for the switch to 640x480 or a picture drawn at the layout's size.
std::unique_ptr<EarlyPictures> StartEarlyPictures(WinHost& system, HWND hwnd, DisplayChoice choice) {
  if (choice != DisplayChoice::kDesktopWindow) return nullptr;
  RECT client{};
  GetClientRect(hwnd, &client);
  const double scale =
      ScaleFor(DisplayPath::kWindow, PictureRectFor(DisplayPath::kWindow, client.right, client.bottom));
  if (ChoosePictureFactor(scale) <= 1.0) return nullptr;
  const std::u16string data = system.ExeDir() + u"KumoyomiSaverData\\";
  std::optional<std::vector<uint8_t>> archive = system.ReadFile(data + u"data.qda");
  if (!archive) return nullptr;  // the show reads it again and says what is wrong
  return std::make_unique<EarlyPictures>(std::move(*archive), system.ReadFile(data + kLargePicturesArchive), scale);
}

class SilentSound final : public SoundChannels {
 public:
  void LoadWave(int, const std::u16string&) override {}
  void Play(int) override {}
  void ReleaseWaves() override {}
};

}  // namespace

namespace {

// The show is torn down (display mode, sound and window given back) but a music job still waits
// on a read that may never answer (a share asleep, a FIFO): the process ends around it rather
// than wait, and before anything the job may touch (players, file access) is freed.
void EndAroundStuckMusic(MusicWorker& worker, int code) {
  if (!worker.Done()) ExitProcess(static_cast<UINT>(code));
}

}  // namespace

int RunShow(HINSTANCE instance, HWND app_window) {
  ShowForm window(instance, app_window);
  if (!window.hwnd()) return 1;

  WinHost system;
  // The MIDI device still open is closed when the player goes, after FormDestroy.
  MciMidiPlayer midi(window.hwnd());
  Vbmp3Player mp3(system.ExeDir() + u"VBMP3.dll");
  const std::unique_ptr<MusicWorker> worker = MakeThreadMusicWorker();
  std::unique_ptr<FileTrace> trace = OpenTraceFromEnvironment();
  int code = 0;
  {
    // The window path over the desktop as it is, or, as the settings ask, the switch to
    // 640x480 where the display offers it; when neither works, the program ends.
    D3D9Options options = GraphicsOptions(system);
    options.display = ChosenDisplay(system);
    const std::unique_ptr<EarlyPictures> early = StartEarlyPictures(system, window.hwnd(), options.display);
    D3D9Graphics graphics(window.hwnd(), options);
    DSoundChannels sound(
        window.hwnd(), [&system](const std::u16string& path) { return system.ReadFile(path); },
        [&graphics](const std::string& line) { graphics.Log(line); });
    TraceDisplay(trace.get(), graphics, window.hwnd());

    ShowServices services = Services(graphics, sound, trace.get());
    services.midi = &midi;
    services.mp3 = &mp3;
    services.music_worker = worker.get();
    services.music_files = &system;
    services.early_pictures = early.get();
    code = window.Run(services, system);
  }
  EndAroundStuckMusic(*worker, code);
  return code;
}

int RunShowInPane(HINSTANCE instance, HWND app_window, HWND pane, std::function<bool()> ends,
                  const std::function<void(HWND)>& still, std::function<void(HDC, const RECT&)> paint_still) {
  ShowForm window(instance, app_window, pane);
  if (!window.hwnd()) still(nullptr);
  window.preview_ends = std::move(ends);
  window.paint_still = std::move(paint_still);
  window.ShowStill();
  WinHost system;
  // Silent, but the music folder is still scanned (the title shows): off the pane's thread too.
  const std::unique_ptr<MusicWorker> worker = MakeThreadMusicWorker();
  std::unique_ptr<FileTrace> trace = OpenTraceFromEnvironment();
  int code = 0;
  {
    D3D9Options options = GraphicsOptions(system);
    options.preview = true;
    options.on_fatal = [&](const std::string&) {
      if (trace) trace->Line("0 display still " + ClientSize(pane));
      still(window.hwnd());
    };
    D3D9Graphics graphics(window.hwnd(), options);
    TraceDisplay(trace.get(), graphics, window.hwnd());
    // Silent: no sound effects, and without players no music.
    SilentSound sound;
    ShowServices services = Services(graphics, sound, trace.get());
    services.music_worker = worker.get();
    services.music_files = &system;
    code = window.Run(services, system);
  }
  EndAroundStuckMusic(*worker, code);
  return code;
}

}  // namespace kumoyomi
