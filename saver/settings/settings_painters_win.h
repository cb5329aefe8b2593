#pragma once
// What the settings dialog paints itself: its push buttons, the banner, the radio group's frame
// and the captions of check boxes and radio items under visual styles. Sizes are the 96-DPI
// design's, scaled to dpi.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "saver/settings/settings_dialog_layout.h"

namespace kumoyomi {

// A design's colour on this system.
COLORREF ToColorRef(NamedColour c);

// An owner-drawn push button (WM_DRAWITEM) of design, its caption in font.
void DrawButton(const DRAWITEMSTRUCT& di, const ControlDesign& design, HFONT font);

// The banner (WM_DRAWITEM of Image1): sky, two clouds and the program's name in face.
void DrawBanner(const DRAWITEMSTRUCT& di, const std::u16string& face, int dpi);

// The radio group's frame and its title in font, on the dialog's own surface (WM_PAINT).
void PaintGroup(HWND dialog, HDC dc, HFONT font, bool enabled, int dpi);

// NM_CUSTOMDRAW of the control of design: a check box or radio item under visual styles gets
// its caption in the design's colour; anything else is left to the system.
LRESULT CustomDrawCheck(NMCUSTOMDRAW& cd, const ControlDesign& design, int dpi);

// The focus cue around a caption of size caption, drawn left-aligned and centred vertically in
// area: one pixel outside the text on each side.
RECT CaptionFocusRect(const RECT& area, SIZE caption);

}  // namespace kumoyomi
