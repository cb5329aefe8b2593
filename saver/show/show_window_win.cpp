// The show window: drives the show object from the message loop's idle handler, waits between
// frames and forwards input to it.
#include "saver/show/show_window_win.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/app_loop_win.h"
#include "platform/window_object_win.h"
#include "saver/show/input_method_win.h"
#include "saver/show/show_form_state_win.h"
#include "saver/show/show_host_win.h"

namespace kumoyomi {
namespace {

constexpr wchar_t kClassName[] = L"TKumoyomiSaverForm";
constexpr wchar_t kCaption[] = L"KumoyomiSaverForm";

// The console display state (GUID_CONSOLE_DISPLAY_STATE): 0 off, 1 on, 2 dimmed.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

constexpr UINT_PTR kPreviewCheckTimer = 1;

LRESULT CALLBACK ShowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* form = WindowObject<ShowForm::State>(hwnd, msg, lp);
  KumoyomiShow* show = form && !form->destroyed ? form->show : nullptr;
  // In the pane, input is the settings window's, not the show's.
  if (form && form->pane) {
    switch (msg) {
      case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_CHAR: case WM_SYSCHAR: case WM_MOUSEMOVE:
        return DefWindowProcW(hwnd, msg, wp, lp);
      case WM_TIMER:
        if (wp == kPreviewCheckTimer) form->CheckPreviewEnd(true);
        // While the display is off no idle call closes the window.
        if (form->close_pending && form->clock.paused()) form->CloseIfRequested();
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
      if (form) form->RequestClose();
      return 0;
    case WM_ERASEBKGND:
      if (form && !form->PaintStill(reinterpret_cast<HDC>(wp))) form->PaintBars(reinterpret_cast<HDC>(wp));
      return 1;
    case WM_POWERBROADCAST:
      if (form && wp == PBT_POWERSETTINGCHANGE && lp) {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lp);
        if (IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) && setting->DataLength >= sizeof(DWORD)) {
          DWORD state = 0;
          std::memcpy(&state, setting->Data, sizeof state);
          form->SetDisplayOn(state != 0);
        }
      }
      return TRUE;
    case WM_DISPLAYCHANGE:
      // The resolution changed or monitors came or went: follow the primary one, cover the
      // ones there are now.
      if (form && !form->destroyed && form->covering) {
        form->FollowPrimaryMonitor();
        form->CoverOtherMonitors();
      }
      break;
    case WM_DPICHANGED:
      // Not the suggested rectangle: the show keeps covering the primary monitor, its texts
      // at the layout's size times the scale whatever the DPI.
      if (form && !form->destroyed && form->covering) form->FollowPrimaryMonitor();
      return 0;
    case WM_DESTROY:
      if (form && !form->destroyed) {
        form->destroyed = true;
        form->covering = false;
        form->RemoveCovers();
        if (form->show) form->show->FormDestroy();
      }
      if (form && form->looping) PostQuitMessage(0);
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
  WNDCLASSW existing{};
  const bool show_ok = GetClassInfoW(instance, kClassName, &existing) || RegisterClassW(&wc);
  const bool cover_ok = MonitorCovers::Register(instance);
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
std::vector<HWND> ShowForm::cover_windows() const { return form_->covers.windows(); }

int ShowForm::Run(ShowServices services, Host& system) {
  State& form = *form_;
  if (!form.hwnd || form.destroyed) return 1;
  form.pacing = pacing;
  form.after_idle = &after_idle;
  form.graphics = services.graphics;
  InvalidateRect(form.hwnd, nullptr, TRUE);  // the bars, now that the picture has its place
  ShowHost host(form, system);
  services.host = &host;
  // After the device has taken the primary monitor, so that the rectangles are final.
  form.covering = !form.pane;
  if (form.covering) form.CoverOtherMonitors();

  int code = 0;
  {
    KumoyomiShow show(services);
    form.show = &show;
    show.FormCreate();
    form.looping = true;
    code = RunMessageLoop([&form](bool& done) { form.Idle(done); });
    form.looping = false;
    // Terminated (device lost) rather than closed: the window still has to go.
    if (!form.destroyed) DestroyWindow(form.hwnd);
    form.show = nullptr;
  }
  form.RemoveCovers();
  form.after_idle = nullptr;
  form.graphics = nullptr;
  return code;
}

}  // namespace kumoyomi
