#pragma once
// The settings dialog's controls as designed at 96 DPI: name, place, caption, font and colour,
// what the music search does to it and the key a check box stands for, in tab order. The
// window scales every figure to the monitor's DPI.
#include <array>
#include <cstdint>
#include <string_view>

#include "saver/settings/setting_keys.h"

namespace kumoyomi {

enum class DialogControl {
  BtnAddWord,
  BtnFont,
  RGBGM,
  BtnNameHenko,
  BtnFoldaHenko,
  BtnOK,
  BtnCancel,
  CheckBoxImi,
  CheckBoxClock,
  CheckBoxSecond,
  CheckBoxKirikae,
  CheckBoxPassWord,
  EditPassWord,
  BtnPassWord,
  BtnHelp,
  LblFont,
  LblMusicName,
  LblMusicFolda,
  LblKakunin,
  LblPassWord,
  Image1,
  LblURL,
};
// Window control ids: the control's index plus kFirstControlId; radio item i of RGBGM has
// kFirstRadioItemId + i.
inline constexpr int kFirstControlId = 100;
inline constexpr int kFirstRadioItemId = 200;

enum class ControlKind { kButton, kRadioGroup, kCheckBox, kEdit, kLabel, kPicture };

// A control while the music folder is searched: disabled (the user waits for the search),
// then enabled again when, or left as it is.
enum class DuringSearch {
  kUntouched,       // takes no input anyway
  kBack,            // enabled again
  kBackIfShown,     // enabled again once FormShow has run to its end
  kBackIfBgmFile,   // enabled again while the music choice is 1 (one file)
  kBackIfBgmFolda,  // enabled again while the music choice is 2 (a folder)
  kBackIfClock,     // enabled again while the clock is ticked
  kStaysOff,        // stays disabled (登録 needs a new edit of the field)
};

// The framework's named colours, as RGB.
enum class NamedColour : uint32_t {
  kWindowText = 0xFFFFFFFF,  // the system's colour, not a fixed one
  kGreen = 0x008000,
  kPurple = 0x800080,
  kRed = 0xFF0000,
  kBlue = 0x0000FF,
  kYellow = 0xFFFF00,
};

struct ControlDesign {
  DialogControl id;
  std::string_view name;  // for tools and tests that look at the window
  ControlKind kind;
  int left, top, width, height;
  std::u16string_view caption;
  int font_height;  // character height in pixels; 0: no text
  bool bold;
  NamedColour colour;
  NamedColour background;  // kWindowText: the form's own background
  bool tab_stop;
  DuringSearch during_search;
  // A check box that stands for a boolean key: read when the dialog opens, written by OK.
  const SettingKey* setting = nullptr;
};

inline constexpr int kDialogClientWidth = 564;
inline constexpr int kDialogClientHeight = 441;
inline constexpr int kDialogFontHeight = 12;
inline constexpr std::u16string_view kDialogCaption = u"くもよみセーバーの設定";
inline constexpr std::u16string_view kDialogClassName = u"TKumoyomiSaverSetteiForm";
inline constexpr std::u16string_view kDialogFontFace = u"ＭＳ Ｐゴシック";
inline constexpr std::array<std::u16string_view, 3> kBgmItems = {u"流さない", u"曲を指定する",
                                                                u"ランダムに流す"};

using Colour = NamedColour;
using CtlKind = ControlKind;
using DlgCtl = DialogControl;
using Search = DuringSearch;
// One row per control, in tab order (the enum's); the labels and the picture take no focus.
inline constexpr auto kDialogDesign = std::to_array<ControlDesign>({
    {DlgCtl::BtnAddWord, "BtnAddWord", CtlKind::kButton, 24, 8, 161, 33, u"四文字言葉の追加", 16, true, Colour::kGreen, Colour::kWindowText, true, Search::kBackIfShown},
    {DlgCtl::BtnFont, "BtnFont", CtlKind::kButton, 208, 8, 161, 33, u"書体の変更", 16, true, Colour::kGreen, Colour::kWindowText, true, Search::kBack},
    {DlgCtl::RGBGM, "RGBGM", CtlKind::kRadioGroup, 16, 56, 161, 113, u"BGM", 19, true, Colour::kRed, Colour::kWindowText, true, Search::kBack},
    {DlgCtl::BtnNameHenko, "BtnNameHenko", CtlKind::kButton, 523, 105, 33, 25, u"変更", 15, true, Colour::kPurple, Colour::kWindowText, true, Search::kBackIfBgmFile},
    {DlgCtl::BtnFoldaHenko, "BtnFoldaHenko", CtlKind::kButton, 520, 136, 33, 25, u"変更", 15, true, Colour::kPurple, Colour::kWindowText, true, Search::kBackIfBgmFolda},
    {DlgCtl::BtnOK, "BtnOK", CtlKind::kButton, 24, 376, 81, 33, u"ＯＫ", 27, true, Colour::kBlue, Colour::kWindowText, true, Search::kBackIfShown},
    {DlgCtl::BtnCancel, "BtnCancel", CtlKind::kButton, 136, 376, 81, 33, u"キャンセル", 16, true, Colour::kBlue, Colour::kWindowText, true, Search::kBackIfShown},
    {DlgCtl::CheckBoxImi, "CheckBoxImi", CtlKind::kCheckBox, 16, 184, 217, 25, u"最初から意味を表示する", 16, true, Colour::kGreen, Colour::kWindowText, true, Search::kBack, &kImiHyoji},
    {DlgCtl::CheckBoxClock, "CheckBoxClock", CtlKind::kCheckBox, 16, 216, 217, 25, u"時計を表示する", 16, true, Colour::kGreen, Colour::kWindowText, true, Search::kBack, &kClockVisible},
    {DlgCtl::CheckBoxSecond, "CheckBoxSecond", CtlKind::kCheckBox, 16, 248, 217, 25, u"秒針を表示する", 16, true, Colour::kGreen, Colour::kWindowText, true, Search::kBackIfClock, &kClockSecondVisible},
    {DlgCtl::CheckBoxKirikae, "CheckBoxKirikae", CtlKind::kCheckBox, 16, 280, 329, 25, u"画面の解像度を 640×480 に切り替える", 16, true, Colour::kGreen, Colour::kWindowText, true, Search::kBack, &kGamenKirikae},
    {DlgCtl::CheckBoxPassWord, "CheckBoxPassWord", CtlKind::kCheckBox, 16, 312, 177, 25, u"パスワードで終了する", 16, true, Colour::kGreen, Colour::kWindowText, true, Search::kBack},
    {DlgCtl::EditPassWord, "EditPassWord", CtlKind::kEdit, 296, 319, 185, 23, u"", 15, false, Colour::kWindowText, Colour::kWindowText, true, Search::kBack},
    {DlgCtl::BtnPassWord, "BtnPassWord", CtlKind::kButton, 492, 319, 57, 25, u"登録", 16, true, Colour::kGreen, Colour::kWindowText, true, Search::kStaysOff},
    {DlgCtl::BtnHelp, "BtnHelp", CtlKind::kButton, 392, 8, 161, 33, u"使い方を見る", 16, true, Colour::kGreen, Colour::kWindowText, true, Search::kBack},
    {DlgCtl::LblFont, "LblFont", CtlKind::kLabel, 216, 48, 96, 16, u"ＭＳ Ｐゴシック", 16, false, Colour::kWindowText, Colour::kWindowText, false, Search::kUntouched},
    {DlgCtl::LblMusicName, "LblMusicName", CtlKind::kLabel, 184, 112, 313, 16, u"", 16, false, Colour::kWindowText, Colour::kWindowText, false, Search::kUntouched},
    {DlgCtl::LblMusicFolda, "LblMusicFolda", CtlKind::kLabel, 182, 144, 315, 16, u"", 16, false, Colour::kWindowText, Colour::kWindowText, false, Search::kUntouched},
    {DlgCtl::LblKakunin, "LblKakunin", CtlKind::kLabel, 224, 144, 160, 16, u"音楽ファイルの確認中", 16, true, Colour::kYellow, Colour::kRed, false, Search::kUntouched},
    {DlgCtl::LblPassWord, "LblPassWord", CtlKind::kLabel, 196, 315, 63, 13, u"パスワード", 13, true, Colour::kRed, Colour::kWindowText, false, Search::kUntouched},
    {DlgCtl::Image1, "Image1", CtlKind::kPicture, 256, 368, 281, 41, u"", 0, false, Colour::kWindowText, Colour::kWindowText, false, Search::kUntouched},
    {DlgCtl::LblURL, "LblURL", CtlKind::kLabel, 256, 416, 282, 16, u"", 16, true, Colour::kGreen, Colour::kWindowText, false, Search::kBack},
});
inline constexpr int kDialogControlCount = static_cast<int>(kDialogDesign.size());

// The rows follow the controls' order, so a control's row is found by its number (the window
// also numbers its child windows so).
constexpr bool RowsFollowTheControls() {
  for (size_t i = 0; i < kDialogDesign.size(); ++i)
    if (static_cast<size_t>(kDialogDesign[i].id) != i) return false;
  return true;
}
static_assert(RowsFollowTheControls(), "kDialogDesign must list the controls in their order");

constexpr bool SettingsAreBooleanCheckBoxes() {
  for (const ControlDesign& d : kDialogDesign)
    if (d.setting && (d.kind != ControlKind::kCheckBox || d.setting->type != SettingType::kBoolean)) return false;
  return true;
}
static_assert(SettingsAreBooleanCheckBoxes(), "only a check box stands for a key, and only for a boolean one");

// A key the dialog writes is one of every key (which `kumoyomi settings` lists).
constexpr bool SettingsAreListed() {
  for (const ControlDesign& d : kDialogDesign) {
    if (!d.setting) continue;
    bool listed = false;
    for (const SettingKey* key : kAllSettingKeys) listed = listed || key == d.setting;
    if (!listed) return false;
  }
  return true;
}
static_assert(SettingsAreListed(), "a check box's key is missing from kAllSettingKeys");

inline constexpr const ControlDesign& DesignOf(DialogControl id) { return kDialogDesign[static_cast<size_t>(id)]; }

// A 96-DPI figure at dpi, rounded to the nearest pixel (halves away from zero), as the
// system's MulDiv does.
constexpr int ScaleForDpi(int value, int dpi) {
  const int64_t n = int64_t(value) * dpi;
  return int((n >= 0 ? n + 48 : n - 48) / 96);
}

}  // namespace kumoyomi
