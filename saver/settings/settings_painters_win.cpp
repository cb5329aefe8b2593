/*
 * Paints the parts of the settings dialog that need their own colours or shapes, using GDI and the
 * theme API. The functions share no state: each draws into the device context it is handed and
 * takes texts' colours from the control's design through ToColorRef, or from the system when
 * disabled. Fonts selected here are put back before returning. CustomDrawCheck also answers the
 * control, telling it whether to carry on with its own painting, and gets its focus rectangle from
 * CaptionFocusRect.
 */
#include "saver/settings/settings_painters_win.h"

#include <uxtheme.h>
#include <vssym32.h>

#include "platform/app_loop_win.h"
#include "platform/dialog_window_win.h"

namespace kumoyomi {

// Named colours hold red in the high byte, COLORREF in the low one: 0x102030 becomes 0x302010.
// kWindowText is a marker rather than a value, looked up on each call so that it follows the
// system's setting.
COLORREF ToColorRef(NamedColour c) {
  if (c == NamedColour::kWindowText) return GetSysColor(COLOR_WINDOWTEXT);
  const uint32_t rgb = static_cast<uint32_t>(c);
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void DrawButton(const DRAWITEMSTRUCT& di, const ControlDesign& design, HFONT font) {
  PushButtonLook look;
  look.pressed = di.itemState & ODS_SELECTED;
  look.disabled = di.itemState & ODS_DISABLED;
  look.defaulted = design.id == DialogControl::BtnOK;  // what Enter presses (DM_GETDEFID), wherever the focus is
  look.focus_cue = (di.itemState & ODS_FOCUS) && !(di.itemState & ODS_NOFOCUSRECT);
  look.font = font;
  look.colour = ToColorRef(design.colour);
  PaintPushButton(di.hwndItem, di.hDC, di.rcItem, look);
}

// Drawn at the control's size so that it stays sharp at every DPI.
void DrawBanner(const DRAWITEMSTRUCT& di, const std::u16string& face, int dpi) {
  HDC dc = di.hDC;
  const RECT r = di.rcItem;
  const int w = r.right - r.left, h = r.bottom - r.top;
  for (int y = 0; y < h; ++y) {
    // t runs from 0 in the top row to 255 in the bottom one; a banner one row high would divide by
    // zero, so it takes 0. With h = 101, row 50 has t = 127 and the colour (89, 154, 224).
    const int t = h > 1 ? y * 255 / (h - 1) : 0;
    HBRUSH b = CreateSolidBrush(RGB(40 + t * 100 / 255, 110 + t * 90 / 255, 200 + t * 50 / 255));
    RECT line{r.left, r.top + y, r.right, r.top + y + 1};
    FillRect(dc, &line, b);
    DeleteObject(b);
  }
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  HGDIOBJ old_brush = SelectObject(dc, white);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  // A flat ellipse 2s wide and s high, with a smaller puff above and left of its centre. Callers
  // derive s from the height, so a wider banner moves the clouds apart without stretching them.
  const auto cloud = [&](int cx, int cy, int s) {
    Ellipse(dc, r.left + cx - s, r.top + cy - s / 2, r.left + cx + s, r.top + cy + s / 2);
    Ellipse(dc, r.left + cx - s / 2, r.top + cy - s, r.left + cx + s / 3, r.top + cy + s / 3);
  };
  cloud(w * 12 / 100, h * 70 / 100, h * 35 / 100);
  cloud(w * 88 / 100, h * 60 / 100, h * 30 / 100);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  SetBkMode(dc, TRANSPARENT);
  // The height goes in as 55% of the banner in 96-DPI units, next to dpi: 96 pixels at 192 DPI are
  // 48 units, giving 26.
  HFONT title = CreateDialogFont(face, h * 96 / dpi * 55 / 100, dpi, true, false);
  HFONT old = static_cast<HFONT>(SelectObject(dc, title));
  RECT tr = r;
  // The dark copy, shifted down and right, must come first: the white title then covers it and
  // leaves a shadow.
  OffsetRect(&tr, ScaleForDpi(1, dpi), ScaleForDpi(1, dpi));
  SetTextColor(dc, RGB(20, 40, 90));
  DrawTextW(dc, kApplicationTitle, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, RGB(255, 255, 255));
  tr = r;
  DrawTextW(dc, kApplicationTitle, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // GDI does not delete a font that is still selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(title);
}

void PaintGroup(HWND dialog, HDC dc, HFONT font, bool enabled, int dpi) {
  const auto scale = [dpi](int v) { return ScaleForDpi(v, dpi); };
  const ControlDesign& g = DesignOf(DialogControl::RGBGM);
  HFONT old = static_cast<HFONT>(SelectObject(dc, font));
  SIZE title{};
  GetTextExtentPoint32W(dc, L"BGM", 3, &title);
  // The top edge runs through the middle of the title's height, which is why the title is measured
  // first, in the font that draws it.
  RECT frame{scale(g.left), scale(g.top) + title.cy / 2, scale(g.left + g.width), scale(g.top + g.height)};
  if (HTHEME theme = OpenThemeData(dialog, L"BUTTON")) {
    DrawThemeBackground(theme, dc, BP_GROUPBOX, GBS_NORMAL, &frame, nullptr);
    CloseThemeData(theme);
  } else {
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  }
  // Clears a gap in the frame's top edge, so it has to follow the frame. The gap is 4 units wider
  // than the text, which starts 2 units in.
  RECT tr{scale(g.left + 8), scale(g.top), scale(g.left + 8) + title.cx + scale(4), scale(g.top) + title.cy};
  FillRect(dc, &tr, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, enabled ? ToColorRef(g.colour) : GetSysColor(COLOR_GRAYTEXT));
  tr.left += scale(2);
  DrawTextW(dc, L"BGM", 3, &tr, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

// For an area from (16, 0) to (100, 20) and a 40 by 13 caption, top is 3 and the result is (15, 2)
// to (57, 17).
RECT CaptionFocusRect(const RECT& area, SIZE caption) {
  const LONG top = area.top + (area.bottom - area.top - caption.cy) / 2;
  RECT r{area.left, top, area.left + caption.cx, top + caption.cy};
  InflateRect(&r, 1, 1);
  return r;
}

// The theme would paint the captions in its own colour, so the caption is drawn here.
LRESULT CustomDrawCheck(NMCUSTOMDRAW& cd, const ControlDesign& design, int dpi) {
  if (design.kind != ControlKind::kCheckBox && design.kind != ControlKind::kRadioGroup) return CDRF_DODEFAULT;
  if (cd.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
  HTHEME theme = GetWindowTheme(cd.hdr.hwndFrom);
  if (!theme) return CDRF_DODEFAULT;  // classic look: WM_CTLCOLORSTATIC colours the caption
  const bool radio = design.kind == ControlKind::kRadioGroup;
  const bool checked = SendMessageW(cd.hdr.hwndFrom, BM_GETCHECK, 0, 0) == BST_CHECKED;
  const bool disabled = !IsWindowEnabled(cd.hdr.hwndFrom);
  const bool pressed = cd.uItemState & CDIS_SELECTED, hot = cd.uItemState & CDIS_HOT;
  int state = radio ? int(checked ? RBS_CHECKEDNORMAL : RBS_UNCHECKEDNORMAL)
                    : int(checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL);
  // Each check value's theme states follow one another as normal, hot, pressed, disabled, so an
  // offset selects among them. Disabled wins over pressed, and pressed over hot.
  state += disabled ? 3 : pressed ? 2 : hot ? 1 : 0;
  const int part = radio ? BP_RADIOBUTTON : BP_CHECKBOX;
  SIZE glyph{ScaleForDpi(13, dpi), ScaleForDpi(13, dpi)};
  GetThemePartSize(theme, cd.hdc, part, state, nullptr, TS_DRAW, &glyph);
  RECT rc = cd.rc;
  FillRect(cd.hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  RECT box{rc.left, rc.top + (rc.bottom - rc.top - glyph.cy) / 2, rc.left + glyph.cx, 0};
  box.bottom = box.top + glyph.cy;
  DrawThemeBackground(theme, cd.hdc, part, state, &box, nullptr);
  wchar_t text[128] = L"";
  GetWindowTextW(cd.hdr.hwndFrom, text, 128);
  RECT tr{box.right + ScaleForDpi(3, dpi), rc.top, rc.right, rc.bottom};
  SetBkMode(cd.hdc, TRANSPARENT);
  SetTextColor(cd.hdc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ToColorRef(design.colour));
  DrawTextW(cd.hdc, text, -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if ((cd.uItemState & CDIS_FOCUS) && !(SendMessageW(cd.hdr.hwndFrom, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
    // DT_CALCRECT shrinks the rectangle to the text, so a copy is measured and tr keeps the full
    // area for centring.
    RECT measured = tr;
    DrawTextW(cd.hdc, text, -1, &measured, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    const RECT focus = CaptionFocusRect(tr, {measured.right - measured.left, measured.bottom - measured.top});
    DrawFocusRect(cd.hdc, &focus);
  }
  // Stops the control from painting its own caption over this one.
  return CDRF_SKIPDEFAULT;
}

}  // namespace kumoyomi
