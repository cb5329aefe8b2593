#include "saver/settings/show_settings.h"

#include "base/text.h"
#include "saver/settings/profile_text.h"
#include "saver/settings/setting_keys.h"

namespace kumoyomi {
namespace {

constexpr SettingReader kShow = SettingReader::kShow;

ProfileText Parse(const std::vector<uint8_t>& bytes) {
  return ProfileText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A boolean key as the show takes it: its default without a file.
bool ShowBool(const ProfileText* ini, const SettingKey& key) {
  return ini ? ReadBool(*ini, key, kShow) : key.show_without_file.number != 0;
}

}  // namespace

ShowStartSettings ReadShowStartSettings(const ProfileText* ini) {
  ShowStartSettings s;
  s.ClockVisible = ShowBool(ini, kClockVisible);
  if (!ini || s.ClockVisible) s.SecondHandVisible = ShowBool(ini, kClockSecondVisible);
  s.Display = ShowBool(ini, kGamenKirikae) ? DisplayChoice::kSwitchTo640x480 : DisplayChoice::kDesktopWindow;
  if (!ini) return s;  // no password, the form font
  s.PassWordEntry = LoadPassWord(*ini);
  if (KeyExists(*ini, kFontName)) s.FontName = ReadString(*ini, kFontName, kShow);
  return s;
}

ShowDeferredSettings ReadShowDeferredSettings(const ProfileText* ini) {
  ShowDeferredSettings s;
  s.MeaningAlways = ShowBool(ini, kImiHyoji);
  s.BgmSettei = ini ? ReadInteger(*ini, kBgmSettei, kShow) : kBgmSettei.show_without_file.number;
  if (!ini) return s;
  if (s.BgmSettei == 1) s.MusicName = ReadString(*ini, kBgmMusicName, kShow);
  if (s.BgmSettei == 2) s.MusicFolda = ReadString(*ini, kBgmMusicFolda, kShow);
  return s;
}

ShowStartSettings ReadShowStartSettings(const std::optional<std::vector<uint8_t>>& settei_ini) {
  if (!settei_ini) return ReadShowStartSettings(static_cast<const ProfileText*>(nullptr));
  const ProfileText ini = Parse(*settei_ini);
  return ReadShowStartSettings(&ini);
}

ShowDeferredSettings ReadShowDeferredSettings(const std::optional<std::vector<uint8_t>>& settei_ini) {
  if (!settei_ini) return ReadShowDeferredSettings(static_cast<const ProfileText*>(nullptr));
  const ProfileText ini = Parse(*settei_ini);
  return ReadShowDeferredSettings(&ini);
}

std::string UnreadableSettingsLogLine(std::u16string_view path) {
  return "設定ファイル " + Utf16ToUtf8(path) +
         " を読めません（ほかのプログラムが使っている可能性があります）。設定ファイルがないときの設定で動きます";
}

std::u16string SettingsDirFromWindowsDir(const std::u16string& windows_dir) {
  // The directory part keeps everything up to and including the last "\" (or the ":" of a
  // bare drive), so "C:\WINDOWS" gives "C:\" and "D:\Win\" stays "D:\Win\".
  const size_t last = windows_dir.find_last_of(u"\\:");
  const std::u16string dir = last == std::u16string::npos ? u"" : windows_dir.substr(0, last + 1);
  return dir + u"MarlinBenchWorks\\KumoyomiSaverData";
}

}  // namespace kumoyomi
