#include "saver/settings/system_choosers_win.h"

#include <commdlg.h>
#include <dlgs.h>
#include <objbase.h>
#include <shlobj.h>

#include "base/wide_text_win.h"
#include "platform/dialog_window_win.h"
#include "platform/font_fallback_win.h"
#include "saver/settings/settings_dialog.h"

namespace kumoyomi {
namespace {

int CALLBACK CentreBrowser(HWND browser, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED)
    CentreOnWorkArea(browser, MonitorFromWindow(reinterpret_cast<HWND>(data), MONITOR_DEFAULTTONEAREST));
  return 0;
}

// The font dialog's size box, which no flag removes: the show sets its own sizes.
UINT_PTR CALLBACK FontDialogHook(HWND dialog, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG)
    for (int id : {cmb3, stc3})
      if (HWND h = GetDlgItem(dialog, id)) ShowWindow(h, SW_HIDE);
  return 0;
}

}  // namespace

std::optional<std::u16string> ChooseMusicFile(HWND owner) {
  std::wstring filter = Wide(kOpenDialogFilterName);
  filter += L'\0';
  filter += Wide(kOpenDialogFilterPatterns);
  filter += L'\0';
  std::wstring file(32768, L'\0');
  const std::wstring title = Wide(kOpenDialogTitle);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  if (!GetOpenFileNameW(&ofn)) return std::nullopt;
  return U16(file.c_str());
}

std::optional<std::u16string> ChooseMusicFolder(HWND owner) {
  const std::wstring prompt = Wide(kFolderPrompt);
  BROWSEINFOW bi{};
  bi.hwndOwner = owner;
  bi.lpszTitle = prompt.c_str();
  bi.ulFlags = BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON | BIF_RETURNONLYFSDIRS;
  bi.lpfn = CentreBrowser;
  bi.lParam = reinterpret_cast<LPARAM>(owner);
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  if (!pidl) return std::nullopt;
  wchar_t path[MAX_PATH] = L"";
  const BOOL ok = SHGetPathFromIDListW(pidl, path);
  CoTaskMemFree(pidl);
  if (!ok || !path[0]) return std::nullopt;
  return U16(path);
}

std::optional<std::u16string> ChooseFontFace(HWND owner, int dpi) {
  LOGFONTW lf{};
  lf.lfHeight = -ScaleForDpi(12, dpi);
  lf.lfCharSet = SHIFTJIS_CHARSET;
  // Where ＭＳ Ｐゴシック is missing the dialog would preselect whatever comes first, a
  // vertical "@" face as like as not: start from the face that stands in for it.
  const std::u16string initial = JapaneseFace(std::u16string(kDialogFontFace));
  lstrcpynW(lf.lfFaceName, W(initial), LF_FACESIZE);
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner;
  cf.lpLogFont = &lf;
  // Vertical faces would turn every text of the show on its side. Size, script, colour,
  // strikeout and underline are not offered: the show sets its own and would ignore them.
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOVERTFONTS | CF_NOSCRIPTSEL | CF_ENABLEHOOK;
  cf.lpfnHook = FontDialogHook;
  if (!ChooseFontW(&cf) || !lf.lfFaceName[0]) return std::nullopt;
  return U16(lf.lfFaceName);
}

}  // namespace kumoyomi
