/*
 * Turns the user's clicks and edits into a table of control states, and writes that state to
 * settei.ini through the host. FormShow must run before the other events, because it fills in the
 * folders they use and loads the stored values. Clicks go through one path that changes the state
 * and runs the handler, and values set by code take the same path, so handlers can re-enter one
 * another. Most settings stay in memory until BtnOKClick writes them key by key. The exit password
 * is the exception: its own button stores it at once.
 */
#include "saver/settings/settings_dialog.h"

#include "base/shipped_files.h"
#include "base/shorten_path.h"
#include "base/text.h"
#include "platform/font_fallback.h"
#include "saver/settings/ini_file.h"
#include "saver/settings/password.h"
#include "saver/settings/setting_keys.h"
#include "saver/settings/settings_dir.h"

namespace kumoyomi {
namespace {

constexpr SettingReader kDialog = SettingReader::kDialog;

// Overwrites a string's characters before it is dropped, so a typed password does not linger.
template <typename S>
void Wipe(S& s) {
  // The write goes through a volatile pointer because the compiler may otherwise drop stores to a
  // string that is about to be cleared. The loop must come before clear(), which would leave it no
  // characters to visit.
  for (auto& ch : s) *const_cast<volatile typename S::value_type*>(&ch) = 0;
  s.clear();
}

// Printable ASCII without the space. The star is left out because the field shows stars for a
// stored password: such text fails this check, so it can't be registered as a password itself.
bool IsPassWordChar(char16_t c) { return c >= 33 && c <= 126 && c != u'*'; }

}  // namespace

std::u16string UnreadableSettingsMessage(std::u16string_view path) {
  return u"設定ファイル " + std::u16string(path) +
         u" を読めません。\rほかのプログラムが使っている可能性があります。\r"
         u"設定は変更していません。しばらくしてから、もう一度開いてください。";
}

bool IsWebAddress(std::u16string_view url) {
  const auto starts = [&](std::u16string_view prefix) {
    return url.size() > prefix.size() && SameIgnoringAsciiCase(url.substr(0, prefix.size()), prefix);
  };
  return starts(u"http://") || starts(u"https://");
}

TKumoyomiSaverSetteiForm::TKumoyomiSaverSetteiForm(SettingsDialogHost& host, std::u16string web_page)
    : host_(host), web_page_(std::move(web_page)) {
  // The captions must be in place before FormShow: with no settei.ini they stay as they are, and
  // BtnOKClick takes the font name from the caption of LblFont.
  for (const ControlDesign& d : kDialogDesign) C(d.id).caption = std::u16string(d.caption);
  C(DlgCtl::LblURL).caption = web_page_;
  font_face_ = std::u16string(kDialogFontFace);
  // As designed: the 変更 buttons and the second hand off, the password row hidden.
  Enable(DlgCtl::BtnNameHenko, false);
  Enable(DlgCtl::BtnFoldaHenko, false);
  Enable(DlgCtl::CheckBoxSecond, false);
  Show(DlgCtl::EditPassWord, false);
  Show(DlgCtl::BtnPassWord, false);
  Enable(DlgCtl::BtnPassWord, false);
  Show(DlgCtl::LblKakunin, false);
  Show(DlgCtl::LblPassWord, false);
}

TKumoyomiSaverSetteiForm::~TKumoyomiSaverSetteiForm() {
  Wipe(pending_password_);
  Wipe(password_text_);
}

std::u16string TKumoyomiSaverSetteiForm::SetteiPath() const { return SetteiIniPath(settings_dir_); }

// Both folders are set first because SetteiPath is built from settings_dir_. If the file is
// missing, the designed state stands. If it can't be read, the early return leaves form_shown_
// false and nothing loaded.
void TKumoyomiSaverSetteiForm::FormShow() {
  exe_dir_ = host_.ExeDir();
  settings_dir_ = host_.SettingsDir();
  C(DlgCtl::LblPassWord).caption = std::u16string(kPassWordLabel);
  if (host_.FileExists(SetteiPath())) {
    const std::optional<ProfileText> read = host_.ReadSettings();
    if (!read) {
      host_.ShowError(UnreadableSettingsMessage(SetteiPath()));
      closed_ = true;
      host_.Close();
      return;
    }
    const ProfileText& ini = *read;
    font_face_ = ReadString(ini, kFontName, kDialog);
    if (VerticalFace(font_face_)) font_face_ = std::u16string(kDialogFontFace);  // as if missing: no sideways label
    C(DlgCtl::LblFont).caption = font_face_;
    const int32_t settei = ReadInteger(ini, kBgmSettei, kDialog);
    // Out-of-range values are clamped: 7 becomes 2, and -3 becomes -1, no item selected. This runs
    // before the music name and folder are read. RGBGMClick ignores the change while the timer is
    // below kRadioGuardTicks, so a still empty name opens no file dialog.
    SetBgmIndex(settei > 2 ? 2 : settei < 0 ? -1 : settei);
    chosen_music_name_ = ReadString(ini, kBgmMusicName, kDialog);
    C(DlgCtl::LblMusicName).caption = ShortenPath(chosen_music_name_);
    chosen_music_folda_ = ReadString(ini, kBgmMusicFolda, kDialog);
    C(DlgCtl::LblMusicFolda).caption = ShortenPath(chosen_music_folda_);
    // The boxes that stand for a key, in tab order (the clock's before its second hand's).
    // Loaded as stored: a disabled box can show a tick.
    for (const ControlDesign& d : kDialogDesign)
      if (d.setting) SetChecked(d.id, ReadBool(ini, *d.setting, kDialog));
    // Ticking the box runs CheckBoxPassWordClick, which shows the row and moves the focus.
    // password_text_ is still empty here, so the stars come only from the count read next.
    SetChecked(DlgCtl::CheckBoxPassWord, ReadBool(ini, kPassWordUse, kDialog));
    const int32_t count = ReadInteger(ini, kPassWordChrCount, kDialog);
    if (count > 0) {
      // Stars only; a huge count from a damaged file must not make a huge field.
      SetPassWordText(std::u16string(static_cast<size_t>(count > 255 ? 255 : count), u'*'));
      field_holds_stars_ = true;
    } else {
      // Use without a stored password counts as off. The handler hides the row again.
      SetChecked(DlgCtl::CheckBoxPassWord, false);
    }
    if (State(DlgCtl::CheckBoxPassWord).checked) {
      Show(DlgCtl::LblPassWord, true);
      Show(DlgCtl::EditPassWord, true);
      Show(DlgCtl::BtnPassWord, true);
    } else {
      Show(DlgCtl::EditPassWord, false);
    }
  }
  // The guard in RGBGMClick can skip the handler during loading, so the button that belongs to the
  // loaded item is enabled here directly.
  if (bgm_index_ == 1) Enable(DlgCtl::BtnNameHenko, true);
  if (bgm_index_ == 2) Enable(DlgCtl::BtnFoldaHenko, true);
  form_shown_ = true;
}

void TKumoyomiSaverSetteiForm::Timer1Timer() {
  // The count stops at kTimerLastTick, which is also what makes TimerRunning turn false.
  if (timer_ticks_ < kTimerLastTick) ++timer_ticks_;
}

// The index is assigned before the handler runs, because the handler can call back here: item 1
// opens the file dialog, and a cancel there sets item 0. The test for an unchanged item ends such
// a chain.
void TKumoyomiSaverSetteiForm::SetBgmIndex(int item) {
  if (item == bgm_index_) return;
  bgm_index_ = item;
  RGBGMClick();
}

void TKumoyomiSaverSetteiForm::ClickBgmItem(int item) {
  if (item < 0 || item > 2 || !State(DlgCtl::RGBGM).enabled) return;
  SetBgmIndex(item);
}

// An unchanged box runs no handler, so loading a false value into an unticked box has no side
// effects.
void TKumoyomiSaverSetteiForm::SetChecked(DialogControl box, bool on) {
  if (C(box).checked == on) return;
  C(box).checked = on;
  RunCheckBoxHandler(box);
}

void TKumoyomiSaverSetteiForm::RunCheckBoxHandler(DialogControl box) {
  if (box == DlgCtl::CheckBoxClock) CheckBoxClockClick();
  if (box == DlgCtl::CheckBoxPassWord) CheckBoxPassWordClick();
}

void TKumoyomiSaverSetteiForm::ClickCheckBox(DialogControl box) {
  if (DesignOf(box).kind != ControlKind::kCheckBox) return;
  const ControlState& s = State(box);
  if (!s.enabled || !s.visible) return;
  SetChecked(box, !s.checked);
}

// A disabled or hidden button does nothing, so the handlers may rely on the enabled state.
// BtnPassWordClick, for one, is reached only while the field's text has passed the character
// check.
void TKumoyomiSaverSetteiForm::ClickButton(DialogControl button) {
  const ControlState& s = State(button);
  if (DesignOf(button).kind != ControlKind::kButton || !s.enabled || !s.visible) return;
  switch (button) {
    case DlgCtl::BtnAddWord: return BtnAddWordClick();
    case DlgCtl::BtnFont: return BtnFontClick();
    case DlgCtl::BtnNameHenko: return BtnNameHenkoClick();
    case DlgCtl::BtnFoldaHenko: return BtnFoldaHenkoClick();
    case DlgCtl::BtnOK: return BtnOKClick();
    case DlgCtl::BtnCancel: return BtnCancelClick();
    case DlgCtl::BtnPassWord: return BtnPassWordClick();
    case DlgCtl::BtnHelp: return BtnHelpClick();
    default: return;
  }
}

void TKumoyomiSaverSetteiForm::RGBGMClick() {
  // Early selection changes still set bgm_index_, but they touch no buttons and open no dialogs.
  if (timer_ticks_ < kRadioGuardTicks) return;
  switch (bgm_index_) {
    case 0:
      Enable(DlgCtl::BtnNameHenko, false);
      Enable(DlgCtl::BtnFoldaHenko, false);
      break;
    case 1:
      Enable(DlgCtl::BtnNameHenko, true);
      Enable(DlgCtl::BtnFoldaHenko, false);
      // An item without a file is of no use, so choosing it asks for one at once. With a name
      // already chosen, only the buttons change.
      if (chosen_music_name_.empty()) BtnNameHenkoClick();
      break;
    case 2:
      Enable(DlgCtl::BtnFoldaHenko, true);
      Enable(DlgCtl::BtnNameHenko, false);
      if (chosen_music_folda_.empty()) BtnFoldaHenkoClick();
      break;
    default:
      break;
  }
}

void TKumoyomiSaverSetteiForm::BtnNameHenkoClick() {
  host_.ShowStateNow();
  if (std::optional<std::u16string> file = host_.ChooseMusicFile()) {
    chosen_music_name_ = *file;
    C(DlgCtl::LblMusicName).caption = ShortenPath(chosen_music_name_);
  } else if (chosen_music_name_.empty()) {
    // Cancelled with no earlier choice: fall back to no music. The two buttons are also disabled
    // here because SetBgmIndex runs no handler when the index is already 0 or the guard is still
    // active. With an earlier choice, a cancel changes nothing.
    SetBgmIndex(0);
    Enable(DlgCtl::BtnNameHenko, false);
    Enable(DlgCtl::BtnFoldaHenko, false);
  }
}

// Decides from the dialog's current state, not from a saved copy of what was enabled before the
// search. With item 2 selected, for example, a kBackIfBgmFile control stays off and a
// kBackIfBgmFolda control comes back.
bool TKumoyomiSaverSetteiForm::BackAfterSearch(DuringSearch rule) const {
  switch (rule) {
    case DuringSearch::kBack: return true;
    case DuringSearch::kBackIfShown: return form_shown_;
    case DuringSearch::kBackIfBgmFile: return bgm_index_ == 1;
    case DuringSearch::kBackIfBgmFolda: return bgm_index_ == 2;
    case DuringSearch::kBackIfClock: return State(DlgCtl::CheckBoxClock).checked;
    case DuringSearch::kUntouched:
    case DuringSearch::kStaysOff: break;
  }
  return false;
}

// Controls are switched off for the whole choice and search, then restored by rule on every
// outcome, including a cancel. The chosen folder is replaced only when music was found in it.
// Unlike the file button, this leaves item 2 selected with an empty folder, which BtnOKClick
// resolves.
void TKumoyomiSaverSetteiForm::BtnFoldaHenkoClick() {
  Show(DlgCtl::LblKakunin, true);
  for (const ControlDesign& d : kDialogDesign)
    if (d.during_search != DuringSearch::kUntouched) Enable(d.id, false);
  host_.ShowStateNow();
  if (std::optional<std::u16string> folder = host_.ChooseMusicFolder()) {
    host_.ShowStateNow();
    const std::optional<bool> found = SearchMusicFile(*folder);
    if (!found) {
      // Stopped by the user: the folder stays as it was, without a message.
    } else if (!*found) {
      host_.ShowMessage(std::u16string(kNoMusicMessage));
    } else {
      chosen_music_folda_ = *folder;
      C(DlgCtl::LblMusicFolda).caption = ShortenPath(chosen_music_folda_);
    }
  }
  for (const ControlDesign& d : kDialogDesign)
    if (BackAfterSearch(d.during_search)) Enable(d.id, true);
  Show(DlgCtl::LblKakunin, false);
}

std::optional<bool> TKumoyomiSaverSetteiForm::SearchMusicFile(const std::u16string& folder) {
  // The walk ends at the first piece. It may run on another thread: it holds nothing of ours.
  return host_.RunSearch([folder](FolderLister& lister) {
    // The callback returns false at the first piece, which cuts the walk short and makes it return
    // false. The negation turns that into "found". A walk that runs to its end found nothing.
    return !WalkMusicTree(lister, folder, [](const std::u16string&) { return false; });
  });
}

void TKumoyomiSaverSetteiForm::BtnFontClick() {
  if (std::optional<std::u16string> face = host_.ChooseFontFace()) {
    font_face_ = *face;
    C(DlgCtl::LblFont).caption = font_face_;
  }
}

void TKumoyomiSaverSetteiForm::BtnAddWordClick() {
  // settings_dir_ has no trailing backslash, so one is added here. exe_dir_ already ends in one.
  host_.ShellOpen(settings_dir_ + u"\\" + std::u16string(kIdiomFile));
}

// The ReadMe as installed, in the data folder beside the saver.
void TKumoyomiSaverSetteiForm::BtnHelpClick() {
  host_.ShellOpen(exe_dir_ + std::u16string(kDataFolder) + u"\\" + std::u16string(kReadMeFile));
}

void TKumoyomiSaverSetteiForm::LblURLClick() {
  if (!State(DlgCtl::LblURL).enabled) return;
  const std::u16string& url = C(DlgCtl::LblURL).caption;
  // Only a web address goes to the shell: anything else could start a program.
  if (!IsWebAddress(url)) return;
  const int64_t result = host_.OpenWebPage(url);
  // The shell reports success with values above 32. A result of 2, for example, shows "Error2".
  if (result <= 32) {
    const std::string n = std::to_string(result);
    host_.ShowMessage(u"Error" + std::u16string(n.begin(), n.end()));
  }
}

void TKumoyomiSaverSetteiForm::LblURLMouseMove() { url_look_ = LinkLook::kHover; }
void TKumoyomiSaverSetteiForm::FormMouseMove() { url_look_ = LinkLook::kNormal; }

void TKumoyomiSaverSetteiForm::CheckBoxClockClick() {
  if (State(DlgCtl::CheckBoxClock).checked) {
    Enable(DlgCtl::CheckBoxSecond, true);
  } else {
    // Set directly instead of through SetChecked: the second hand's box has no handler to run.
    // Ticking the clock again doesn't bring the old tick back.
    C(DlgCtl::CheckBoxSecond).checked = false;
    Enable(DlgCtl::CheckBoxSecond, false);
  }
}

void TKumoyomiSaverSetteiForm::CheckBoxPassWordClick() {
  if (State(DlgCtl::CheckBoxPassWord).checked) {
    Show(DlgCtl::LblPassWord, true);
    Show(DlgCtl::EditPassWord, true);
    Show(DlgCtl::BtnPassWord, true);
    host_.FocusPassWordField();
    if (!password_text_.empty()) {
      // Text typed earlier comes back as stars of the same length: "abc1" becomes "****". That
      // change also wipes pending_password_ and keeps the button off, so the password must be
      // typed again to be registered.
      SetPassWordText(std::u16string(password_text_.size(), u'*'));
      field_holds_stars_ = true;
    }
  } else {
    Show(DlgCtl::LblPassWord, false);
    Show(DlgCtl::EditPassWord, false);
    Enable(DlgCtl::BtnPassWord, false);
    Show(DlgCtl::BtnPassWord, false);
  }
}

// For text the dialog sets itself. Unlike EditPassWordChange, it leaves the label and
// field_holds_stars_ alone, so callers that set stars must set the flag afterwards.
void TKumoyomiSaverSetteiForm::SetPassWordText(std::u16string text) {
  if (text == password_text_) {
    Wipe(text);
    return;
  }
  PassWordTextChanged(std::move(text));
}

void TKumoyomiSaverSetteiForm::EditPassWordChange(std::u16string text) {
  field_holds_stars_ = false;
  C(DlgCtl::LblPassWord).caption = std::u16string(kPassWordLabel);
  PassWordTextChanged(std::move(text));
}

void TKumoyomiSaverSetteiForm::PassWordTextChanged(std::u16string text) {
  Wipe(password_text_);
  password_text_ = std::move(text);
  if (password_text_.empty()) {
    Enable(DlgCtl::BtnPassWord, false);
    return;
  }
  // The whole text is checked before any of it is copied. After "ab*c", pending_password_ is
  // therefore empty and the button is off, and no partial password is kept.
  Wipe(pending_password_);
  for (char16_t c : password_text_) {
    if (!IsPassWordChar(c)) {
      Enable(DlgCtl::BtnPassWord, false);
      return;
    }
  }
  // Reserving the full length first keeps the string from growing while it is filled, which would
  // leave parts of the password in freed buffers. The cast below loses nothing, since the
  // characters are all between 33 and 126.
  pending_password_.reserve(password_text_.size());
  for (char16_t c : password_text_) pending_password_ += static_cast<char>(c);
  Enable(DlgCtl::BtnPassWord, true);
}

void TKumoyomiSaverSetteiForm::Write(const std::function<void(ProfileText&)>& edit) {
  host_.UpdateSettings(edit);
}

// Stores the password right away, without waiting for OK. If the write is refused,
// pending_password_ and the field stay as they were, so the button can be pressed again.
void TKumoyomiSaverSetteiForm::BtnPassWordClick() {
  if (!IsValidPassWord(pending_password_)) return;
  try {
    if (!host_.FileExists(settings_dir_)) host_.CreateFolders(settings_dir_);
    host_.StorePassWord(pending_password_);
  } catch (const IniWriteError& e) {
    host_.ShowError(e.Message());
    return;
  }
  // The length is taken before the wipe, which empties the string. The stars then replace the
  // typed text in password_text_ as well.
  const size_t length = pending_password_.size();
  Wipe(pending_password_);
  SetPassWordText(std::u16string(length, u'*'));
  field_holds_stars_ = true;
  Enable(DlgCtl::BtnPassWord, false);
  // The button only greys out: say that the password is stored.
  C(DlgCtl::LblPassWord).caption = std::u16string(kPassWordStoredLabel);
}

void TKumoyomiSaverSetteiForm::BtnOKClick() {
  // Item 2 can still be selected without a folder after a cancelled, stopped or fruitless search.
  // It is saved as no music.
  if (bgm_index_ == 2 && chosen_music_folda_.empty()) SetBgmIndex(0);
  try {
    if (!host_.FileExists(settings_dir_)) host_.CreateFolders(settings_dir_);
    const std::u16string face = C(DlgCtl::LblFont).caption;
    // One update per key, in this order: a refused write stops at the key it refused.
    Write([&](ProfileText& t) { WriteString(t, kFontName, face); });
    // With no item selected this writes -1, which FormShow reads back as no selection.
    Write([&](ProfileText& t) { WriteInteger(t, kBgmSettei, bgm_index_); });
    Write([&](ProfileText& t) { WriteString(t, kBgmMusicName, chosen_music_name_); });
    Write([&](ProfileText& t) { WriteString(t, kBgmMusicFolda, chosen_music_folda_); });
    for (const ControlDesign& d : kDialogDesign) {
      if (!d.setting) continue;
      const bool on = State(d.id).checked;
      Write([&](ProfileText& t) { WriteBool(t, *d.setting, on); });
    }
    // A count of 0 or less is no stored password: nothing could end the show. The count is
    // read in the write of Use itself, so a file held by another program refuses the write
    // instead of reading as no password.
    bool use = State(DlgCtl::CheckBoxPassWord).checked;
    // The lambda captures use by reference, so the value it settles on is seen after the write.
    // With the box ticked and a stored count of 0, it writes false and the line below unticks the
    // box. The count comes from the file because BtnPassWordClick may have changed it since
    // FormShow.
    Write([&](ProfileText& t) {
      if (use && ReadInteger(t, kPassWordChrCount, kDialog) <= 0) use = false;
      WriteBool(t, kPassWordUse, use);
    });
    if (!use) SetChecked(DlgCtl::CheckBoxPassWord, false);
  } catch (const IniWriteError& e) {
    // Keys written before the refused one stay in the file. The dialog remains open, so OK can be
    // pressed again and writes them all once more.
    host_.ShowError(e.Message());
    return;
  }
  closed_ = true;
  host_.Close();
}

void TKumoyomiSaverSetteiForm::BtnCancelClick() {
  // Writes nothing, but a password already registered with its own button stays stored.
  closed_ = true;
  host_.Close();
}

}  // namespace kumoyomi
