/*
 * Sizes, paints and runs small dialogs at different DPIs: lengths and font heights come in at 96
 * DPI and are scaled with MulDiv. WindowDpi supplies the dpi that WindowSizeForClient and
 * CreateDialogFont take. PaintPushButton draws a button from the PushButtonLook the caller fills
 * in, and takes only the caption and the theme from the window itself. RunDialogLoop pumps the
 * thread's messages until WM_QUIT.
 */
#include "platform/dialog_window_win.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <map>

#include "base/wide_text_win.h"
#include "platform/font_fallback_win.h"

namespace kumoyomi {
namespace {

// Functions of newer Windows, looked up so that the programs still start on Windows 7.
struct DpiApi {
  UINT(WINAPI* GetDpiForWindow)(HWND) = nullptr;
  BOOL(WINAPI* AdjustWindowRectExForDpi)(LPRECT, DWORD, BOOL, DWORD, UINT) = nullptr;
  DpiApi() {
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      GetDpiForWindow = reinterpret_cast<decltype(GetDpiForWindow)>(
          reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
      AdjustWindowRectExForDpi = reinterpret_cast<decltype(AdjustWindowRectExForDpi)>(
          reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
    }
  }
};

// The static is built on the first call, so user32 is searched once; a pointer stays null where
// the function does not exist, and callers test it before use.
const DpiApi& Dpi() {
  static const DpiApi api;
  return api;
}

}  // namespace

int WindowDpi(HWND hwnd) {
  if (Dpi().GetDpiForWindow && hwnd) {
    // GetDpiForWindow answers 0 for an invalid window; that case falls through to the screen's DPI
    // below.
    if (UINT dpi = Dpi().GetDpiForWindow(hwnd)) return static_cast<int>(dpi);
  }
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD ex_style, int dpi) {
  // At 144 DPI a 400 x 300 client becomes 600 x 450 before the frame is added.
  RECT r{0, 0, MulDiv(width, dpi, 96), MulDiv(height, dpi, 96)};
  if (!(Dpi().AdjustWindowRectExForDpi && Dpi().AdjustWindowRectExForDpi(&r, style, FALSE, ex_style, UINT(dpi))))
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

HFONT CreateDialogFont(const std::u16string& face, int height, int dpi, bool bold, bool underline, BYTE quality) {
  LOGFONTW lf{};
  // Negative asks for the character height: 12 at 144 DPI gives -18. A positive value would be
  // taken as the cell height and give smaller letters.
  lf.lfHeight = -MulDiv(height, dpi, 96);  // character height, as the designer gives it
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = underline;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfQuality = quality;
  lstrcpynW(lf.lfFaceName, W(face), LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

const std::u16string& DialogFace(const std::u16string& wanted) {
  // One thread draws the windows; the list of faces is asked for once per wanted face.
  static std::map<std::u16string, std::u16string> chosen;
  auto it = chosen.find(wanted);
  // A std::map never moves its nodes, so the reference returned stays valid when later faces are
  // added.
  if (it == chosen.end()) it = chosen.emplace(wanted, JapaneseFace(wanted)).first;
  return it->second;
}

void PaintPushButton(HWND button, HDC dc, RECT rect, const PushButtonLook& look) {
  RECT r = rect, content = rect;
  if (HTHEME theme = OpenThemeData(button, L"BUTTON")) {
    const int state = look.disabled    ? PBS_DISABLED
                      : look.pressed   ? PBS_PRESSED
                      : look.hot       ? PBS_HOT
                      : look.defaulted ? PBS_DEFAULTED
                                       : PBS_NORMAL;
    if (IsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, state)) DrawThemeParentBackground(button, dc, &r);
    DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &r, nullptr);
    GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, state, &r, &content);
    CloseThemeData(theme);
  } else {
    if (look.defaulted) {  // the classic default button's dark outline
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&r, -1, -1);
    }
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (look.pressed ? DFCS_PUSHED : 0));
    content = r;
    InflateRect(&content, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  }
  wchar_t text[128] = L"";
  GetWindowTextW(button, text, 128);
  SetBkMode(dc, TRANSPARENT);
  // Centred on the whole face: a caption wider than the content area spills evenly.
  RECT tr = r;
  if (look.pressed) OffsetRect(&tr, 1, 1);
  const HGDIOBJ old = SelectObject(dc, look.font);
  constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  if (look.disabled) {
    // Etched grey, as the system shows a disabled caption.
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    // The light copy sits one pixel down and right and is drawn first, so the grey text lands on
    // top of it.
    RECT sr = tr;
    OffsetRect(&sr, 1, 1);
    DrawTextW(dc, text, -1, &sr, kCentred);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    SetTextColor(dc, look.colour);
  }
  DrawTextW(dc, text, -1, &tr, kCentred);
  // The look's font must not stay selected, or its owner could not delete it while the DC lives.
  SelectObject(dc, old);
  if (look.focus_cue) {
    InflateRect(&content, -1, -1);
    DrawFocusRect(dc, &content);
  }
}

void CentreOnWorkArea(HWND window, HMONITOR monitor) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  RECT r{};
  if (!GetMonitorInfoW(monitor, &mi) || !GetWindowRect(window, &r)) return;  // left where it is
  const int w = r.right - r.left, h = r.bottom - r.top;
  // On a work area of 1920 x 1040 from 0,0 a 400 x 300 window goes to 760,370. Adding rcWork's
  // left and top matters on monitors whose origin is not 0,0.
  SetWindowPos(window, nullptr, mi.rcWork.left + (mi.rcWork.right - mi.rcWork.left - w) / 2,
               mi.rcWork.top + (mi.rcWork.bottom - mi.rcWork.top - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int RunDialogLoop(HWND dialog) {
  MSG msg;
  BOOL got;
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    // GetMessageW answers -1 on an error, which the != 0 test lets through with no valid message
    // in msg.
    if (got == -1) return 1;
    // The loop runs on until WM_QUIT even when dialog is already destroyed, so the handle is
    // tested for each message.
    if (IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace kumoyomi
