/*
 * Puts the installer's form on screen as a blue window that cannot be resized, with a text and two
 * buttons, and hands the clicks to SetupForm. RunSetupWindow builds the window object, has Create
 * make the window and its controls, then stays in the message loop. Messages come in through Proc,
 * which finds the object for the handle and passes them to Handle. Layout sets fonts, positions
 * and sizes for one DPI, and runs once at creation and again after each DPI change. The form, the
 * file system and the Win32System live inside the window object, and the system shares its window
 * handle.
 */
#include "setup/setup_window_win.h"

#include <commctrl.h>

#include <memory>
#include <string>

#include "base/system_dirs.h"
#include "base/wide_text_win.h"
#include "platform/dialog_window_win.h"
#include "saver/settings/setting_keys.h"
#include "setup/setup_file_system_win.h"
#include "setup/setup_form.h"
#include "setup/setup_system_win.h"

namespace kumoyomi::setup {
namespace {

constexpr wchar_t kClassName[] = L"TForm1";
constexpr int kButtonInstId = 101;
constexpr int kButtonCancelId = IDCANCEL;  // Esc cancels too
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);
// The layout at 96 DPI.
constexpr int kClientWidth = 337, kClientHeight = 122;
constexpr int kLabelLeft = 8, kLabelTop = 16, kLabelFont = 16;
constexpr int kButtonTop = 72, kButtonWidth = 81, kButtonHeight = 33, kButtonFont = 13;
constexpr int kButtonInstLeft = 48, kButtonCancelLeft = 160;

class SetupWindow {
 public:
  SetupWindow(HANDLE self, std::span<const ShippedDigest> shipped)
      : system_(hwnd_, kSetupCaption, self), form_(files_, system_, shipped) {}
  ~SetupWindow() { DeleteFonts(); if (blue_brush_) DeleteObject(blue_brush_); }

  bool Create(HINSTANCE instance) {
    // Made before the class is registered, because the class paints the window background with it;
    // the label and buttons use the same brush later.
    blue_brush_ = CreateSolidBrush(kBlue);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = SetupIcon();
    wc.hbrBackground = blue_brush_;
    wc.lpszClassName = kClassName;
    if (!blue_brush_ || !RegisterClassExW(&wc)) return false;
    // The size given here is provisional: the DPI is known only once the window exists, so Layout
    // sets the real one. Without WS_VISIBLE nothing shows until ShowWindow below.
    hwnd_ = CreateWindowExW(kExStyle, kClassName, Wide(kSetupCaption).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            kClientWidth, kClientHeight, nullptr, nullptr, instance, this);
    if (!hwnd_) return false;
    // Runs once hwnd_ is set, so that a message shown from here has an owner, and before the
    // label's caption is read.
    form_.FormCreate(ProgramFolder());
    label_ = CreateWindowExW(0, L"STATIC", WindowsLines(form_.Label1Caption()).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT,
                             0, 0, 0, 0, hwnd_, nullptr, instance, nullptr);
    inst_ = CreateWindowExW(0, L"BUTTON", Wide(kInstallButton).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd_,
                            reinterpret_cast<HMENU>(INT_PTR(kButtonInstId)), instance, nullptr);
    cancel_ = CreateWindowExW(0, L"BUTTON", Wide(kCancelButton).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd_,
                              reinterpret_cast<HMENU>(INT_PTR(kButtonCancelId)), instance, nullptr);
    if (!label_ || !inst_ || !cancel_) return false;
    Layout(WindowDpi(hwnd_), true);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    // The focused button is the one Enter presses, so Enter installs at first.
    SetFocus(inst_);
    return true;
  }

  HWND hwnd() const { return hwnd_; }

 private:
  // No sizing border and no maximize box, since the controls have fixed places. Layout computes
  // the outer size from these same styles, so creation and Layout must keep sharing them.
  static constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  static constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

  // Converts a 96 DPI length to the current DPI, rounding to the nearest pixel: at 144 DPI the
  // button width 81 gives 121.5, so 122.
  int Scale(int v) const { return MulDiv(v, dpi_, 96); }

  HFONT MakeFont(int pixels, bool bold) const {
    // A Windows in another language may lack the face: another Japanese one, never a Western one.
    return CreateDialogFont(DialogFace(std::u16string(kDefaultFontName)), pixels, dpi_, bold, false, DEFAULT_QUALITY);
  }

  void DeleteFonts() {
    if (label_font_) DeleteObject(label_font_);
    if (button_font_) DeleteObject(button_font_);
    // Cleared so that the next Layout or the destructor does not delete the same fonts twice.
    label_font_ = button_font_ = nullptr;
  }

  // Places everything for a DPI: at creation centred on the desktop, after a DPI change in
  // the rectangle the system suggests.
  void Layout(int dpi, bool centre, const RECT* suggested = nullptr) {
    // Set first, because Scale and MakeFont both read it.
    dpi_ = dpi;
    DeleteFonts();
    label_font_ = MakeFont(kLabelFont, false);
    button_font_ = MakeFont(kButtonFont, true);
    SendMessageW(label_, WM_SETFONT, WPARAM(label_font_), FALSE);
    SendMessageW(inst_, WM_SETFONT, WPARAM(button_font_), FALSE);
    SendMessageW(cancel_, WM_SETFONT, WPARAM(button_font_), FALSE);

    // The label is as large as its text.
    RECT text{0, 0, Scale(kClientWidth), 0};
    const std::wstring caption = WindowsLines(form_.Label1Caption());
    if (HDC dc = GetDC(label_)) {
      HGDIOBJ old = SelectObject(dc, label_font_);
      // DT_CALCRECT draws nothing; it only writes the needed width and height into text. The
      // label's font has to be selected first, or another font would be measured.
      DrawTextW(dc, caption.c_str(), -1, &text, DT_CALCRECT | DT_NOPREFIX);
      SelectObject(dc, old);
      ReleaseDC(label_, dc);
    }
    // An SS_LEFT label wraps text that does not fit its width; the extra pixel leaves it some
    // room.
    MoveWindow(label_, Scale(kLabelLeft), Scale(kLabelTop), text.right + 1, text.bottom, TRUE);
    MoveWindow(inst_, Scale(kButtonInstLeft), Scale(kButtonTop), Scale(kButtonWidth), Scale(kButtonHeight), TRUE);
    MoveWindow(cancel_, Scale(kButtonCancelLeft), Scale(kButtonTop), Scale(kButtonWidth), Scale(kButtonHeight),
               TRUE);

    if (suggested) {
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    const SIZE size = WindowSizeForClient(kClientWidth, kClientHeight, kStyle, kExStyle, dpi);
    const int w = size.cx, h = size.cy;
    int x = 0, y = 0;
    if (centre) {
      x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
      y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    }
    // When not centring, SWP_NOMOVE makes Windows ignore x and y, so the zeros do not move the
    // window.
    SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | (centre ? 0 : SWP_NOMOVE));
  }

  // Green bold captions on the buttons, over the button the theme (or the classic look) draws.
  LRESULT DrawButton(const NMCUSTOMDRAW& cd) {
    if (cd.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
    PushButtonLook look;
    look.pressed = cd.uItemState & CDIS_SELECTED;
    look.hot = cd.uItemState & CDIS_HOT;
    look.disabled = cd.uItemState & CDIS_DISABLED;
    const bool focused = cd.uItemState & CDIS_FOCUS;
    look.defaulted = focused;  // Enter presses the focused button
    // Windows hides focus rectangles until the keyboard is used; the button's UI state tells
    // whether that is so now.
    look.focus_cue = focused && !(SendMessageW(cd.hdr.hwndFrom, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
    look.font = button_font_;
    look.colour = kGreen;
    PaintPushButton(cd.hdr.hwndFrom, cd.hdc, cd.rc, look);
    // Keeps the control from drawing its own caption over the one just painted.
    return CDRF_SKIPDEFAULT;
  }

  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_COMMAND:
        // BN_CLICKED is 0, so a command from the keyboard with a zero high word, such as Esc sent
        // as IDCANCEL, passes the same tests as a mouse click.
        if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == kButtonInstId) {
          if (!busy_) {
            // A message box runs its own message loop, so Handle can be entered again before
            // ButtonInstClick returns. The flag is not set back: Install works once per window,
            // and Cancel does nothing from then on.
            busy_ = true;  // a second click while the message shows does nothing
            form_.ButtonInstClick();
          }
          return 0;
        }
        if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == kButtonCancelId) {
          if (!busy_) form_.ButtonCancelClick();
          return 0;
        }
        break;
      case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (hdr->code == NM_CUSTOMDRAW && (hdr->hwndFrom == inst_ || hdr->hwndFrom == cancel_))
          return DrawButton(*reinterpret_cast<NMCUSTOMDRAW*>(lp));
        break;
      }
      case WM_CTLCOLORSTATIC:
        SetTextColor(HDC(wp), kWhite);
        SetBkColor(HDC(wp), kBlue);
        // The returned brush fills the label behind its text and stays ours, so it has to live as
        // long as the window is painted.
        return LRESULT(blue_brush_);
      case WM_CTLCOLORBTN:
        return LRESULT(blue_brush_);
      case WM_DPICHANGED:
        // Here lp points to the rectangle Windows suggests for the new DPI; using it keeps the
        // window in place on its new monitor.
        Layout(HIWORD(wp), false, reinterpret_cast<RECT*>(lp));
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = WindowObject<SetupWindow>(hwnd, msg, lp);
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    // Stored before CreateWindowExW returns, because Handle already needs hwnd_ for the messages
    // sent during creation.
    if (msg == WM_NCCREATE) self->hwnd_ = hwnd;
    return self->Handle(msg, wp, lp);
  }

  // system_ holds a reference to this field, so it sees the handle as soon as Proc stores it, and
  // null before that.
  HWND hwnd_ = nullptr;
  HWND label_ = nullptr, inst_ = nullptr, cancel_ = nullptr;
  HFONT label_font_ = nullptr, button_font_ = nullptr;
  HBRUSH blue_brush_ = nullptr;
  int dpi_ = 96;
  bool busy_ = false;
  // form_ is constructed from files_ and system_, so both must stay declared before it; they are
  // also destroyed after it.
  WinSetupFileSystem files_;
  Win32System system_;
  SetupForm form_;
};

}  // namespace

int RunSetupWindow(HINSTANCE instance, HANDLE self, std::span<const ShippedDigest> shipped) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  auto window = std::make_unique<SetupWindow>(self, shipped);
  if (!window->Create(instance)) {
    MessageBoxW(nullptr, L"インストーラーの画面を作れませんでした。", Wide(kSetupCaption).c_str(), MB_OK | MB_ICONERROR);
    return 1;
  }
  return RunDialogLoop(window->hwnd());
}

}  // namespace kumoyomi::setup
