// The settings dialog's window: real Win32 controls that show TKumoyomiSaverSetteiForm's
// state and forward the user's events to it. Layout and fonts follow the monitor's DPI. What it
// paints itself is in settings_painters_win, the system's dialogs it opens in
// system_choosers_win, the music search's thread in music_search_runner_win.
#include "saver/settings/settings_dialog_win.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "base/system_dirs.h"
#include "base/wide_text_win.h"
#include "platform/app_loop_win.h"
#include "platform/dialog_window_win.h"
#include "saver/settings/ini_file.h"
#include "saver/settings/music_search_runner_win.h"
#include "saver/settings/password.h"
#include "saver/settings/settings_dialog.h"
#include "saver/settings/settings_dir.h"
#include "saver/settings/settings_painters_win.h"
#include "saver/settings/system_choosers_win.h"

namespace kumoyomi {
namespace {

constexpr UINT_PTR kTimerId = 1;

// The frame has no sizing border or maximise box, so the client area stays as designed. Create
// passes these two styles both to WindowSizeForClient and to CreateWindowExW; change them in one
// place and the client size no longer matches the frame. WS_CLIPCHILDREN keeps the group frame
// painted by WM_PAINT from drawing over the radio buttons lying inside it.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

// The radio group's items inside its frame, at 96 DPI.
RECT RadioItemRect(int item) {
  // With the group at top 56 and height 113, 22 pixels go to the title and 4 to the bottom edge,
  // which leaves a step of (113 - 26) / 3 = 29. Item 0 sits at 78 + 0 + (29 - 24) / 2 = 80, item 1
  // at 109 and item 2 at 138, ending at 162, above the frame's lower edge at 169.
  const ControlDesign& g = DesignOf(DialogControl::RGBGM);
  const int top = g.top + 22, step = (g.height - 22 - 4) / 3, height = 24;
  const int y = top + item * step + (step - height) / 2;
  return RECT{g.left + 10, y, g.left + g.width - 6, y + height};
}

// The window keeps no settings of its own. A user event goes through Handle and Forward to the
// form, which changes its state and calls back through SettingsDialogHost for files, choosers and
// messages; Sync then copies the form's state to the controls. A new feature should change the
// form's state and let Sync show it, since the next Sync overwrites a control that was set
// directly.
class SettingsWindow : public SettingsDialogHost {
 public:
  SettingsWindow(HINSTANCE instance, HWND app_window) : instance_(instance), app_window_(app_window) {}
  ~SettingsWindow() override {
    for (HFONT& f : fonts_) DeleteFont(f);
    DeleteFont(link_hover_font_);
    DeleteFont(group_font_);
    if (kakunin_brush_) DeleteObject(kakunin_brush_);
  }

  bool Create();
  int Run();

  // SettingsDialogHost
  std::u16string ExeDir() override { return ProgramFolder(); }
  std::u16string SettingsDir() override { return kumoyomi::SettingsDir(); }
  // Having attributes is enough, so an existing folder counts as well as a file.
  bool FileExists(const std::u16string& path) override {
    return GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES;
  }
  void CreateFolders(const std::u16string& path) override {
    SHCreateDirectoryExW(nullptr, W(path), nullptr);  // a failure shows in the write that follows
  }
  std::optional<ProfileText> ReadSettings() override { return IniFile(SetteiFile()).Load(); }
  void UpdateSettings(const std::function<void(ProfileText&)>& edit) override {
    IniFile(SetteiFile()).Update(edit);
  }
  void StorePassWord(std::string_view password) override {
    IniFile file(SetteiFile());
    kumoyomi::StorePassWord(file, password);
  }
  std::optional<std::u16string> ChooseMusicFile() override { return kumoyomi::ChooseMusicFile(hwnd_); }
  std::optional<std::u16string> ChooseMusicFolder() override { return kumoyomi::ChooseMusicFolder(hwnd_); }
  std::optional<std::u16string> ChooseFontFace() override { return kumoyomi::ChooseFontFace(hwnd_, dpi_); }
  void ShellOpen(const std::u16string& path) override {
    ShellExecuteW(nullptr, nullptr, W(path), nullptr, nullptr, SW_SHOWNORMAL);
  }
  // ShellExecuteW reports through a fake handle: a value above 32 is success, anything else an
  // error code. The number goes to the caller as it is.
  int64_t OpenWebPage(const std::u16string& url) override {
    return reinterpret_cast<INT_PTR>(ShellExecuteW(hwnd_, nullptr, W(url), nullptr, nullptr, SW_SHOWNORMAL));
  }
  void ShowMessage(const std::u16string& text) override {
    MessageBoxW(hwnd_, W(text), kApplicationTitle, MB_OK);
  }
  void ShowError(const std::u16string& text) override {
    MessageBoxW(hwnd_, W(text), kApplicationTitle, MB_OK | MB_ICONERROR);
  }
  std::optional<bool> RunSearch(const std::function<bool(FolderLister&)>& search) override;
  // A search the user stopped may still wait on a folder that never answers.
  bool SearchStillWaiting() const { return search_.StillWaiting(); }
  // Paints before returning instead of leaving it to the message loop, so the form can show a
  // state in the middle of a long event.
  void ShowStateNow() override {
    Sync();
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  // FormShow runs while the window is still hidden, and a focus request made then is dropped here;
  // Create sets the first focus itself after ShowWindow.
  void FocusPassWordField() override {
    if (IsWindowVisible(hwnd_)) SetFocus(Ctl(DialogControl::EditPassWord));
  }
  // DestroyWindow runs WM_DESTROY before it returns, so a form method that calls this continues
  // with no window behind it. The SettingsWindow object itself lives on until RunSettingsDialog
  // leaves its block.
  void Close() override { DestroyWindow(hwnd_); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK PassWordFieldProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref_data);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  std::filesystem::path SetteiFile() const {
    return std::filesystem::path(Wide(SetteiIniPath(kumoyomi::SettingsDir())));
  }
  // Null for RGBGM, which has no window of its own, and for a control not created yet. Callers
  // that walk kDialogDesign have to allow for that.
  HWND Ctl(DialogControl c) const { return controls_[static_cast<int>(c)]; }
  int Id(DialogControl c) const { return kFirstControlId + static_cast<int>(c); }
  int Scale(int v) const { return ScaleForDpi(v, dpi_); }
  // Takes the handle by reference and clears it, so deleting twice, or deleting a font that was
  // never made (Image1 has font height 0), does nothing.
  static void DeleteFont(HFONT& f) {
    if (f) DeleteObject(f);
    f = nullptr;
  }
  HFONT MakeFont(int height, bool bold, bool underline, const std::u16string& face) const;
  void MakeFonts();
  void Layout();
  void Sync();
  void Forward(const std::function<void()>& event);
  const ControlDesign* DesignOfWindow(HWND child) const;

  HINSTANCE instance_;
  HWND app_window_;
  HWND hwnd_ = nullptr;
  std::unique_ptr<TKumoyomiSaverSetteiForm> form_;
  MusicSearchRunner search_;
  std::array<HWND, kDialogControlCount> controls_{};
  std::array<HWND, 3> radio_{};
  // Owned here; WM_SETFONT merely lends the handles to the controls, which neither copy nor delete
  // them.
  std::array<HFONT, kDialogControlCount> fonts_{};
  HFONT link_hover_font_ = nullptr, group_font_ = nullptr;
  HBRUSH kakunin_brush_ = nullptr;
  int dpi_ = 96;
  // True while Sync writes to the controls. SetWindowTextW on the edit field sends EN_CHANGE at
  // once, and without this flag WM_COMMAND would report the program's own text to the form as
  // typing.
  bool syncing_ = false;
  // The face and the link look the current fonts were made for. Sync compares them with the form's
  // to decide whether fonts must be rebuilt or swapped.
  std::u16string font_face_shown_;
  std::u16string dialog_face_;  // the dialog's face, or a Japanese one where it is missing
  LinkLook look_shown_ = LinkLook::kNormal;
  bool group_enabled_shown_ = true;
};

HFONT SettingsWindow::MakeFont(int height, bool bold, bool underline, const std::u16string& face) const {
  return CreateDialogFont(face, height, dpi_, bold, underline);
}

// Deletes the old fonts first, so the controls hold dead handles until Layout sends them the new
// ones: a call to this has to be followed by Layout before the controls draw again. It must also
// run again after dpi_ changes, because the fonts are made for one DPI.
void SettingsWindow::MakeFonts() {
  for (HFONT& f : fonts_) DeleteFont(f);
  DeleteFont(link_hover_font_);
  DeleteFont(group_font_);
  // A Windows in another language may lack the dialog's face: then another Japanese one, never
  // a Western face that has no Japanese characters.
  if (dialog_face_.empty()) dialog_face_ = DialogFace(std::u16string(kDialogFontFace));
  const std::u16string& face = dialog_face_;
  for (const ControlDesign& d : kDialogDesign) {
    if (!d.font_height) continue;
    // This label is a sample of the chosen font, so it is drawn in the form's face and not the
    // dialog's.
    const std::u16string& f = d.id == DialogControl::LblFont ? form_->FontFace() : face;
    fonts_[static_cast<int>(d.id)] = MakeFont(d.font_height, d.bold, false, f);
  }
  // The address in the largest size up to its design that fits between its left edge and
  // the form's right edge: a longer address must not run out of the window.
  const ControlDesign& url = DesignOf(DialogControl::LblURL);
  const std::u16string& address = form_->State(DialogControl::LblURL).caption;
  int url_height = url.font_height;
  if (HDC dc = GetDC(nullptr)) {
    // The room is 564 - 256 - 8 = 300 pixels at 96 DPI, scaled like the font being tried. Heights
    // go down from 16 until the text fits; 8 is the floor and is taken without measuring. Each
    // trial font is swapped out of the DC before it is deleted, because GDI does not delete a
    // selected object properly.
    for (; url_height > 8; --url_height) {
      HFONT f = MakeFont(url_height, true, false, face);
      HGDIOBJ old = SelectObject(dc, f);
      SIZE extent{};
      GetTextExtentPoint32W(dc, W(address), static_cast<int>(address.size()), &extent);
      SelectObject(dc, old);
      DeleteObject(f);
      if (extent.cx <= Scale(kDialogClientWidth - url.left - 8)) break;
    }
    ReleaseDC(nullptr, dc);
  }
  // The loop over the rows already made a font at the full design height for this label; it is
  // released before the fitted one takes its slot, or its handle would leak.
  HFONT& url_font = fonts_[static_cast<int>(DialogControl::LblURL)];
  DeleteFont(url_font);
  url_font = MakeFont(url_height, true, false, face);
  link_hover_font_ = MakeFont(url_height, true, true, face);
  // The frame's title and the radio items share the group's font.
  group_font_ = MakeFont(DesignOf(DialogControl::RGBGM).font_height, true, false, face);
  // Records what was just built. Without this, Sync would find a difference after each event and
  // rebuild all the fonts again.
  font_face_shown_ = form_->FontFace();
  look_shown_ = form_->UrlLook();
}

// Places everything from the design figures and the current dpi_, not from present positions, so
// it can be repeated without drift. Controls are created with zero size and get their first
// rectangle here.
void SettingsWindow::Layout() {
  for (const ControlDesign& d : kDialogDesign) {
    HWND h = Ctl(d.id);
    if (!h) continue;
    int w = d.width, hgt = d.height;
    // Labels grow to their text, as auto-sized labels do.
    if (d.kind == ControlKind::kLabel && d.id != DialogControl::LblMusicName &&
        d.id != DialogControl::LblMusicFolda) {
      // The two music labels are kept out of this branch because they show names of varying length
      // and must stay inside their design box. Measuring uses the label's own font, which
      // therefore has to exist already.
      HDC dc = GetDC(hwnd_);
      HFONT old = static_cast<HFONT>(SelectObject(dc, fonts_[static_cast<int>(d.id)]));
      RECT r{0, 0, 0, 0};
      const std::u16string& text = form_->State(d.id).caption;
      DrawTextW(dc, W(text), -1, &r, DT_CALCRECT | DT_NOPREFIX);
      SelectObject(dc, old);
      ReleaseDC(hwnd_, dc);
      // The measured text is already in device pixels, since the font was made for dpi_, so the
      // design size alone is scaled. At 144 DPI the 63-wide LblPassWord becomes (63 * 144 + 48) /
      // 96 = 95 pixels, or wider if its text needs more.
      w = std::max(Scale(w), static_cast<int>(r.right)), hgt = std::max(Scale(hgt), static_cast<int>(r.bottom));
      SetWindowPos(h, nullptr, Scale(d.left), Scale(d.top), w, hgt, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(h, nullptr, Scale(d.left), Scale(d.top), Scale(w), Scale(hgt), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (HFONT f = fonts_[static_cast<int>(d.id)]) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
  }
  // The loop above gave the link its normal font; this puts the underlined one back if the pointer
  // is on it during a layout.
  const HFONT url_font = form_->UrlLook() == LinkLook::kHover ? link_hover_font_ : fonts_[static_cast<int>(DialogControl::LblURL)];
  SendMessageW(Ctl(DialogControl::LblURL), WM_SETFONT, reinterpret_cast<WPARAM>(url_font), TRUE);
  for (int i = 0; i < 3; ++i) {
    const RECT r = RadioItemRect(i);
    SetWindowPos(radio_[i], nullptr, Scale(r.left), Scale(r.top), Scale(r.right - r.left),
                 Scale(r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(radio_[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[static_cast<int>(DialogControl::RGBGM)]), TRUE);
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
}

bool SettingsWindow::Create() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  kakunin_brush_ = CreateSolidBrush(ToColorRef(NamedColour::kRed));

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));  // the saver's own icon
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  const std::wstring cls = Wide(kDialogClassName);
  wc.lpszClassName = cls.c_str();
  if (!RegisterClassExW(&wc)) return false;

  // The form must exist before the window: the handlers for messages look at form_, and the
  // controls take their first captions from its state.
  form_ = std::make_unique<TKumoyomiSaverSetteiForm>(*this);
  const SIZE size =
      WindowSizeForClient(kDialogClientWidth, kDialogClientHeight, kStyle, kExStyle, WindowDpi(nullptr));
  // Passing this as the creation parameter lets Proc connect the window to its object while
  // CreateWindowExW is still running.
  hwnd_ = CreateWindowExW(kExStyle, cls.c_str(), Wide(kDialogCaption).c_str(), kStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, size.cx, size.cy, app_window_, nullptr, instance_, this);
  if (!hwnd_) return false;
  dpi_ = WindowDpi(hwnd_);
  MakeFonts();

  for (const ControlDesign& d : kDialogDesign) {
    const int i = static_cast<int>(d.id);
    const wchar_t* cls_name = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE | (d.tab_stop ? WS_TABSTOP : 0);
    DWORD ex = 0;
    switch (d.kind) {
      case ControlKind::kButton: cls_name = L"BUTTON"; style |= BS_OWNERDRAW; break;
      // BS_CHECKBOX, unlike BS_AUTOCHECKBOX, does not tick itself on a click. The form decides and
      // Sync sets the mark; the radio items use BS_RADIOBUTTON for the same reason.
      case ControlKind::kCheckBox: cls_name = L"BUTTON"; style |= BS_CHECKBOX; break;
      case ControlKind::kEdit:
        cls_name = L"EDIT";
        style |= ES_PASSWORD | ES_AUTOHSCROLL;
        ex = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::kLabel: style |= SS_LEFT | SS_NOPREFIX; break;
      case ControlKind::kPicture: style |= SS_OWNERDRAW; break;
      case ControlKind::kRadioGroup:
        // The frame and title are painted by the form; the items are radio buttons of their own.
        for (int k = 0; k < 3; ++k) {
          // The items are created at the group's place in the row order, because Tab follows
          // creation order. The first alone has WS_GROUP and WS_TABSTOP, which makes the three one
          // group for the arrow keys.
          radio_[k] = CreateWindowExW(0, L"BUTTON", Wide(kBgmItems[k]).c_str(),
                                      WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON | (k == 0 ? WS_GROUP | WS_TABSTOP : 0),
                                      0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(INT_PTR(kFirstRadioItemId + k)),
                                      instance_, nullptr);
          if (!radio_[k]) return false;
        }
        continue;
    }
    // Without SS_NOTIFY a static control sends no STN_CLICKED and lets the mouse through to the
    // form, so neither the link's click nor its WM_SETCURSOR would name this window.
    if (d.id == DialogControl::LblURL) style |= SS_NOTIFY;
    // Every focusable control after the radio items starts a group of its own for arrow keys.
    if (d.tab_stop) style |= WS_GROUP;
    controls_[i] = CreateWindowExW(ex, cls_name, W(form_->State(d.id).caption), style, 0, 0, 0, 0, hwnd_,
                                   reinterpret_cast<HMENU>(INT_PTR(Id(d.id))), instance_, nullptr);
    if (!controls_[i]) return false;
  }
  // The group is a painted frame, so its slot stays null. Layout, Sync and DesignOfWindow handle
  // it through radio_ instead.
  controls_[static_cast<int>(DialogControl::RGBGM)] = nullptr;
  // Limits what the user can type or paste; text set by Sync with SetWindowTextW is not cut by it.
  SendMessageW(Ctl(DialogControl::EditPassWord), EM_LIMITTEXT, 255, 0);
  SetWindowSubclass(Ctl(DialogControl::EditPassWord), PassWordFieldProc, 0, reinterpret_cast<DWORD_PTR>(this));

  SetTimer(hwnd_, kTimerId, kTimerIntervalMs, nullptr);
  Forward([&] { form_->FormShow(); });
  if (form_->Closed()) return true;  // the settings could not be read: said so, and gone
  // Needed even though FormShow has just been synced: Sync lays out only if a font or an
  // auto-sized label changed, and otherwise the controls would still have zero size.
  Layout();

  CentreOnWorkArea(hwnd_, MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY));
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  // IsWindowVisible is also false while a parent is hidden, so this test works only after
  // ShowWindow.
  if (IsWindowVisible(Ctl(DialogControl::EditPassWord)) && form_->State(DialogControl::CheckBoxPassWord).checked)
    SetFocus(Ctl(DialogControl::EditPassWord));
  else
    SetFocus(Ctl(DialogControl::BtnAddWord));
  return true;
}

// The event may close the dialog, as OK or Cancel can, so the window is checked again before its
// controls are touched. Events go through here so that the screen matches the form as soon as the
// event ends.
void SettingsWindow::Forward(const std::function<void()>& event) {
  event();
  if (IsWindow(hwnd_)) Sync();
}

void SettingsWindow::Sync() {
  if (!form_ || form_->Closed()) return;
  syncing_ = true;
  // One layout at the end however many labels changed: each lays out every control.
  bool relayout = false;
  // A new face needs all fonts rebuilt, and MakeFonts brings look_shown_ up to date as well. A
  // change of the link's look alone just swaps between two fonts that already exist.
  if (form_->FontFace() != font_face_shown_ || form_->UrlLook() != look_shown_) {
    if (form_->FontFace() != font_face_shown_) {
      MakeFonts();
      relayout = true;
    } else {
      look_shown_ = form_->UrlLook();
      const HFONT f = look_shown_ == LinkLook::kHover ? link_hover_font_ : fonts_[static_cast<int>(DialogControl::LblURL)];
      SendMessageW(Ctl(DialogControl::LblURL), WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
    }
  }
  for (const ControlDesign& d : kDialogDesign) {
    const ControlState& s = form_->State(d.id);
    if (d.id == DialogControl::RGBGM) {
      for (int k = 0; k < 3; ++k) {
        EnableWindow(radio_[k], s.enabled);
        SendMessageW(radio_[k], BM_SETCHECK, form_->BgmIndex() == k ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      continue;
    }
    HWND h = Ctl(d.id);
    if (!h) continue;
    if (d.kind == ControlKind::kEdit) {
      // The text is compared first and written only if it differs. Setting it after each keystroke
      // would throw the caret back to the start while the user types.
      const int n = GetWindowTextLengthW(h);
      std::wstring text(n + 1, L'\0');
      GetWindowTextW(h, text.data(), n + 1);
      text.resize(n);
      if (text != Wide(form_->PassWordText())) SetWindowTextW(h, W(form_->PassWordText()));
      SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    } else if (d.kind == ControlKind::kLabel) {
      wchar_t buf[512] = L"";
      GetWindowTextW(h, buf, 512);
      if (U16(buf) != s.caption) {
        SetWindowTextW(h, W(s.caption));
        if (d.id != DialogControl::LblMusicName && d.id != DialogControl::LblMusicFolda) relayout = true;
      }
    }
    if (d.kind == ControlKind::kCheckBox)
      SendMessageW(h, BM_SETCHECK, s.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // The negations turn BOOL and bool into comparable values, since a true BOOL may be any
    // nonzero number. Comparing first avoids needless repaints.
    if (!IsWindowEnabled(h) != !s.enabled) EnableWindow(h, s.enabled);
    // Reads the control's own style bit, not IsWindowVisible, which is false for all children
    // while the form is hidden. During FormShow a control due to be hidden would then seem hidden
    // already and would appear with the window.
    const bool shown = (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != s.visible) ShowWindow(h, s.visible ? SW_SHOWNA : SW_HIDE);
  }
  // The group's title is painted by the form: repaint it when the group turns on or off.
  const bool group_enabled = form_->State(DialogControl::RGBGM).enabled;
  if (group_enabled != group_enabled_shown_) {
    group_enabled_shown_ = group_enabled;
    const ControlDesign& g = DesignOf(DialogControl::RGBGM);
    const RECT group{Scale(g.left), Scale(g.top), Scale(g.left + g.width), Scale(g.top + g.height)};
    InvalidateRect(hwnd_, &group, TRUE);
  }
  if (relayout) Layout();
  syncing_ = false;
}

// A radio button maps to the RGBGM row, which gives the items the group's colours. The null test
// on child matters because RGBGM's own slot is null and would otherwise match a null handle.
const ControlDesign* SettingsWindow::DesignOfWindow(HWND child) const {
  for (const ControlDesign& d : kDialogDesign)
    if (Ctl(d.id) == child && child) return &d;
  for (HWND r : radio_)
    if (r == child) return &DesignOf(DialogControl::RGBGM);
  return nullptr;
}

// The first key typed over a stored password's stars replaces them, wherever a click left the
// caret among them.
LRESULT CALLBACK SettingsWindow::PassWordFieldProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                                   DWORD_PTR ref_data) {
  // Selecting everything before the default handling makes the key, paste or Delete act on all the
  // stars at once. Backspace arrives as WM_CHAR, so Delete is the one key that needs WM_KEYDOWN.
  // The edit then sends EN_CHANGE, and the form learns of the new text by the usual way.
  const auto* dialog = reinterpret_cast<const SettingsWindow*>(ref_data);
  if ((msg == WM_CHAR || msg == WM_PASTE || (msg == WM_KEYDOWN && wp == VK_DELETE)) && dialog->form_ &&
      dialog->form_->PassWordFieldHoldsStars())
    DefSubclassProc(edit, EM_SETSEL, 0, -1);
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(edit, PassWordFieldProc, 0);
  return DefSubclassProc(edit, msg, wp, lp);
}

LRESULT CALLBACK SettingsWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* dialog = WindowObject<SettingsWindow>(hwnd, msg, lp);
  if (!dialog) return DefWindowProcW(hwnd, msg, wp, lp);
  // CreateWindowExW has not returned yet, but Handle already uses hwnd_ for the messages sent
  // during creation, so it is set at the first message that carries the object.
  if (msg == WM_NCCREATE) dialog->hwnd_ = hwnd;
  return dialog->Handle(msg, wp, lp);
}

LRESULT SettingsWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case DM_GETDEFID:  // asked by the dialog loop when Enter is pressed
      return MAKELRESULT(Id(DialogControl::BtnOK), DC_HASDEFID);
    case WM_COMMAND: {
      const int id = LOWORD(wp), code = HIWORD(wp);
      if (syncing_ || !form_) return 0;
      // While the music search runs, Escape and キャンセル stop it; the dialog stays.
      if (search_.Running()) {
        if (id == IDCANCEL || id == Id(DialogControl::BtnCancel)) search_.Stop();
        return 0;
      }
      if (id == IDCANCEL) {  // Escape
        Forward([&] { form_->ClickButton(DialogControl::BtnCancel); });
        return 0;
      }
      if (id >= kFirstRadioItemId && id < kFirstRadioItemId + 3 && code == BN_CLICKED) {
        Forward([&] { form_->ClickBgmItem(id - kFirstRadioItemId); });
        return 0;
      }
      // Turns an id back into a row: 105 gives index 5, BtnOK. The range test has to come before
      // the row is read, because other ids can arrive here too.
      const int index = id - kFirstControlId;
      if (index < 0 || index >= kDialogControlCount) return 0;
      const ControlDesign& d = kDialogDesign[index];
      if (d.kind == ControlKind::kButton && code == BN_CLICKED) {
        Forward([&] { form_->ClickButton(d.id); });
      } else if (d.kind == ControlKind::kCheckBox && code == BN_CLICKED) {
        Forward([&] { form_->ClickCheckBox(d.id); });
      } else if (d.kind == ControlKind::kEdit && code == EN_SETFOCUS) {
        // The whole field is selected, so typing replaces what it shows.
        SendMessageW(Ctl(d.id), EM_SETSEL, 0, -1);
      } else if (d.kind == ControlKind::kEdit && code == EN_CHANGE) {
        HWND h = Ctl(d.id);
        const int n = GetWindowTextLengthW(h);
        std::wstring text(n + 1, L'\0');
        GetWindowTextW(h, text.data(), n + 1);
        std::u16string typed(text.begin(), text.begin() + n);
        SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
        // Forward calls the event exactly once, which is what makes moving the text out of typed
        // correct.
        Forward([&] { form_->EditPassWordChange(std::move(typed)); });
      } else if (d.id == DialogControl::LblURL && code == STN_CLICKED) {
        Forward([&] { form_->LblURLClick(); });
      }
      return 0;
    }
    case WM_TIMER:
      if (wp == kTimerId && form_) {
        // Called without Forward, so a tick is not followed by a Sync; what it changes is shown if
        // the form asks for ShowStateNow, or at the next event.
        form_->Timer1Timer();
        if (!form_->TimerRunning()) KillTimer(hwnd_, kTimerId);
      }
      return 0;
    case WM_SETCURSOR:
      // Here wp is the window under the pointer. The message comes with each mouse movement, so
      // the form is told only on the change to hover; returning TRUE keeps the default handling
      // from putting the arrow back.
      if (reinterpret_cast<HWND>(wp) == Ctl(DialogControl::LblURL) && form_) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        if (form_->UrlLook() != LinkLook::kHover) Forward([&] { form_->LblURLMouseMove(); });
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      if (form_ && form_->UrlLook() != LinkLook::kNormal) Forward([&] { form_->FormMouseMove(); });
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wp);
      const ControlDesign* d = DesignOfWindow(reinterpret_cast<HWND>(lp));
      // A disabled edit field asks for its colours through WM_CTLCOLORSTATIC too, and is left to
      // the system's greyed look.
      if (!d || d->kind == ControlKind::kEdit) break;
      if (d->background == NamedColour::kRed) {
        SetTextColor(dc, ToColorRef(d->colour));
        SetBkColor(dc, ToColorRef(NamedColour::kRed));
        // The system uses the returned brush after this handler ends and does not take it over, so
        // it must be a lasting one: kakunin_brush_ is kept until the destructor, and
        // GetSysColorBrush returns a shared brush that must not be deleted.
        return reinterpret_cast<LRESULT>(kakunin_brush_);
      }
      SetTextColor(dc, ToColorRef(d->id == DialogControl::LblURL && form_->UrlLook() == LinkLook::kHover
                                      ? NamedColour::kPurple
                                      : d->colour));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->code != NM_CUSTOMDRAW) break;
      const ControlDesign* d = DesignOfWindow(hdr->hwndFrom);
      return d ? CustomDrawCheck(*reinterpret_cast<NMCUSTOMDRAW*>(lp), *d, dpi_) : CDRF_DODEFAULT;
    }
    case WM_DRAWITEM: {
      const auto& di = *reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (di.hwndItem == Ctl(DialogControl::Image1)) {
        DrawBanner(di, dialog_face_, dpi_);
      } else if (const ControlDesign* d = DesignOfWindow(di.hwndItem)) {
        DrawButton(di, *d, fonts_[static_cast<int>(d->id)]);
      }
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      if (dc) PaintGroup(hwnd_, dc, group_font_, form_->State(DialogControl::RGBGM).enabled, dpi_);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_DPICHANGED: {
      // Set before anything else, because MakeFonts and Layout both scale by it. The window then
      // takes the rectangle Windows suggests, and Layout hands out the new fonts.
      dpi_ = HIWORD(wp);
      MakeFonts();
      const RECT* r = reinterpret_cast<RECT*>(lp);
      SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_CLOSE:  // the title bar's close: like Cancel, nothing is written
      if (search_.Running()) {  // the search stops first; then the dialog closes
        // The search runs inside a form event further up this thread's stack, so destroying the
        // window now would pull it from under RunSearch. Posting the message again lets that event
        // unwind first; the repeat goes round until Running is false.
        search_.Stop();
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        return 0;
      }
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd_, kTimerId);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

std::optional<bool> SettingsWindow::RunSearch(const std::function<bool(FolderLister&)>& search) {
  // The label says that the search runs; キャンセル (or Escape) stops it.
  EnableWindow(Ctl(DialogControl::BtnCancel), TRUE);
  const std::optional<bool> found = search_.Run(search);
  EnableWindow(Ctl(DialogControl::BtnCancel), form_->State(DialogControl::BtnCancel).enabled);
  return found;
}

int SettingsWindow::Run() {
  // Tab and the arrow keys move between the controls, Escape cancels.
  return RunDialogLoop(hwnd_);
}

}  // namespace

int RunSettingsDialog(HINSTANCE instance, HWND app_window) {
  // The folder browser needs COM on this thread (single-threaded apartment).
  const HRESULT com = OleInitialize(nullptr);
  // Stays 1 if the window cannot be created.
  int code = 1;
  {
    SettingsWindow dialog(instance, app_window);
    if (dialog.Create()) code = dialog.Run();
    // A stopped search still waiting on a folder that never answers: the dialog is gone, and
    // the process ends around the search rather than wait for it.
    if (dialog.SearchStillWaiting()) ExitProcess(static_cast<UINT>(code));
  }
  // S_FALSE, returned when COM was already initialised on this thread, counts as success and needs
  // its matching call as well.
  if (SUCCEEDED(com)) OleUninitialize();
  return code;
}

}  // namespace kumoyomi
