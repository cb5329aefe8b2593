#pragma once
// The settings dialog's decisions: which control is enabled, shown or ticked, what goes into
// settei.ini and which system dialog opens. The window shows this state and forwards events;
// everything outside (files, system dialogs, the shell) goes through SettingsDialogHost.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/music_tree.h"
#include "saver/settings/profile_text.h"
#include "saver/settings/settings_dialog_layout.h"

namespace kumoyomi {

// The project's page, shown under the banner.
inline constexpr std::u16string_view kWebPageAddress = u"https://marlinbenchworks.example/kumoyomi/";

inline constexpr std::u16string_view kOpenDialogTitle = u"BGMの指定";
inline constexpr std::u16string_view kOpenDialogFilterName = u"midi(*.mid),mp3(*.mp3)";
inline constexpr std::u16string_view kOpenDialogFilterPatterns = u"*.mid; *.mp3";
inline constexpr std::u16string_view kFolderPrompt =
    u"midiファイル・mp3ファイルが存在するフォルダかドライブを選んでください。";
inline constexpr std::u16string_view kNoMusicMessage =
    u"選択したフォルダには音楽ファイルがありません。\r「変更」ボタンをクリックして\r他のフォルダを選んでください。";
// A settings file that exists but cannot be read: the dialog says so and closes, so that it
// never shows defaults that OK would write over the stored settings.
std::u16string UnreadableSettingsMessage(std::u16string_view path);
inline constexpr std::u16string_view kPassWordLabel = u"パスワード\r(半角英数文字)";
// Shown in the password label's place after 登録, until the field is edited again.
inline constexpr std::u16string_view kPassWordStoredLabel = u"登録しました";
inline constexpr int kTimerIntervalMs = 100;
inline constexpr int kTimerLastTick = 30;   // the timer stops here (3 s)
inline constexpr int kRadioGuardTicks = 5;  // the radio group acts only from here (0.5 s)

class SettingsDialogHost {
 public:
  virtual ~SettingsDialogHost() = default;

  virtual std::u16string ExeDir() = 0;       // with a trailing backslash
  virtual std::u16string SettingsDir() = 0;  // without one
  virtual bool FileExists(const std::u16string& path) = 0;
  // Creates the folder and its parents; a failure shows in the write that follows.
  virtual void CreateFolders(const std::u16string& path) = 0;
  // settei.ini as it is now: empty text when missing, nullopt when it exists but cannot be
  // read (after waiting a while for another program that holds it).
  virtual std::optional<ProfileText> ReadSettings() = 0;
  // One write of settei.ini. Throws IniWriteError when the system refuses it.
  virtual void UpdateSettings(const std::function<void(ProfileText&)>& edit) = 0;
  // Registers the exit password (new salt and hash). Throws IniWriteError.
  virtual void StorePassWord(std::string_view password) = 0;

  // The system's dialogs; nullopt when cancelled.
  virtual std::optional<std::u16string> ChooseMusicFile() = 0;
  virtual std::optional<std::u16string> ChooseMusicFolder() = 0;
  virtual std::optional<std::u16string> ChooseFontFace() = 0;
  // Runs search (a walk through the lister it is given) where a folder that never answers (a
  // share asleep) cannot freeze the dialog: the window keeps painting and showing that it
  // searches, and the user can stop it. nullopt when the user stopped it.
  virtual std::optional<bool> RunSearch(const std::function<bool(FolderLister& lister)>& search) = 0;

  virtual void ShellOpen(const std::u16string& path) = 0;      // result not examined
  virtual int64_t OpenWebPage(const std::u16string& url) = 0;  // the shell's result code
  virtual void ShowMessage(const std::u16string& text) = 0;
  virtual void ShowError(const std::u16string& text) = 0;

  // The controls changed while a handler is still running (before a system dialog or a long
  // search): the window shows the state now.
  virtual void ShowStateNow() = 0;
  virtual void FocusPassWordField() = 0;
  virtual void Close() = 0;
};

struct ControlState {
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  std::u16string caption;
};

// The link look of LblURL.
enum class LinkLook { kNormal, kHover };

class TKumoyomiSaverSetteiForm {
 public:
  explicit TKumoyomiSaverSetteiForm(SettingsDialogHost& host,
                                    std::u16string web_page = std::u16string(kWebPageAddress));
  ~TKumoyomiSaverSetteiForm();

  const ControlState& State(DialogControl c) const { return controls_[Index(c)]; }
  int BgmIndex() const { return bgm_index_; }  // -1: no item selected
  const std::u16string& FontFace() const { return font_face_; }
  const std::u16string& PassWordText() const { return password_text_; }
  const std::u16string& ChosenMusicName() const { return chosen_music_name_; }
  const std::u16string& ChosenMusicFolda() const { return chosen_music_folda_; }
  bool TimerRunning() const { return timer_ticks_ < kTimerLastTick; }
  int TimerTicks() const { return timer_ticks_; }
  bool FormShown() const { return form_shown_; }
  LinkLook UrlLook() const { return url_look_; }
  bool Closed() const { return closed_; }
  // The field shows the stars of a stored password, not typed text: the first key typed
  // replaces them, so a user never types after hidden "*" characters.
  bool PassWordFieldHoldsStars() const { return field_holds_stars_; }

  // Events, as the window forwards them.
  void FormShow();
  void Timer1Timer();
  // A click on the radio group's item (only a change of selection runs RGBGMClick).
  void ClickBgmItem(int item);
  // A click on a check box: toggles it and runs its handler.
  void ClickCheckBox(DialogControl box);
  void ClickButton(DialogControl button);
  // The user changed the password field's text (the stars and the 登録 confirmation go).
  void EditPassWordChange(std::u16string text);
  void LblURLClick();
  void LblURLMouseMove();
  void FormMouseMove();

  // SearchMusicFile: whether the tree under folder holds a ".mid" or ".mp3" file; nullopt when
  // the user stopped the search.
  std::optional<bool> SearchMusicFile(const std::u16string& folder);

 private:
  static constexpr int Index(DialogControl c) { return static_cast<int>(c); }
  ControlState& C(DialogControl c) { return controls_[Index(c)]; }
  void Enable(DialogControl c, bool on) { C(c).enabled = on; }
  void Show(DialogControl c, bool on) { C(c).visible = on; }

  // Changes made from code run the click handlers as a user's click does.
  void SetBgmIndex(int item);
  void SetChecked(DialogControl box, bool on);
  void SetPassWordText(std::u16string text);
  // EditPassWordChange's check, for a change typed or made by the dialog itself.
  void PassWordTextChanged(std::u16string text);
  void RunCheckBoxHandler(DialogControl box);

  void RGBGMClick();
  void BtnNameHenkoClick();
  void BtnFoldaHenkoClick();
  // Whether a control the music search disabled is enabled again after it.
  bool BackAfterSearch(DuringSearch rule) const;
  void BtnFontClick();
  void BtnAddWordClick();
  void BtnHelpClick();
  void CheckBoxClockClick();
  void CheckBoxPassWordClick();
  void BtnPassWordClick();
  void BtnOKClick();
  void BtnCancelClick();
  void Write(const std::function<void(ProfileText&)>& edit);
  std::u16string SetteiPath() const;

  SettingsDialogHost& host_;
  std::array<ControlState, kDialogControlCount> controls_;
  int bgm_index_ = 0;
  std::u16string font_face_;
  std::u16string password_text_;
  std::string pending_password_;  // the field's text at its last valid-looking change
  std::u16string exe_dir_, settings_dir_;
  std::u16string chosen_music_name_, chosen_music_folda_;
  int timer_ticks_ = 0;
  bool form_shown_ = false;
  LinkLook url_look_ = LinkLook::kNormal;
  bool closed_ = false;
  bool field_holds_stars_ = false;
  std::u16string web_page_;
};

// Whether the shell may be asked to open this address: http or https only.
bool IsWebAddress(std::u16string_view url);

}  // namespace kumoyomi
