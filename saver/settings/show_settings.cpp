#include "saver/settings/show_settings.h"

#include "base/text.h"
#include "saver/settings/profile_text.h"
#include "saver/settings/setting_keys.h"

namespace kumoyomi {
namespace {

constexpr SettingReader kShow = SettingReader::kShow;

// The part the show reads: all of a file up to the limit, else its lines that end within it.
std::string_view KeptPart(const std::vector<uint8_t>& bytes) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (all.size() <= kShowSettingsLimitBytes) return all;
  const TextEncoding encoding = DetectTextEncoding(all);
  const bool utf16 = encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be;
  // The byte of a UTF-16 unit that holds CR or LF: the first in little-endian, the second in
  // big-endian; the other byte is 0. The cut comes after the whole unit.
  const size_t low = encoding == TextEncoding::kUtf16Be ? 1 : 0;
  for (size_t i = kShowSettingsLimitBytes; i-- > 0;) {
    const char c = all[i];
    if (c != '\r' && c != '\n') continue;
    if (!utf16) return all.substr(0, i + 1);
    if (i % 2 != low) continue;
    const size_t other = low == 0 ? i + 1 : i - 1;
    if (other < all.size() && all[other] == '\0' && (i - low) + 2 <= kShowSettingsLimitBytes)
      return all.substr(0, i - low + 2);
  }
  return {};  // no line ends within the limit: nothing the show can use
}

// A boolean key as the show takes it: its default without a file.
bool ShowBool(const ProfileText* ini, const SettingKey& key) {
  return ini ? ReadBool(*ini, key, kShow) : key.show_without_file.number != 0;
}

ProfileText Parse(const std::vector<uint8_t>& bytes) { return ProfileText(KeptPart(bytes)); }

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

std::string OversizedSettingsLogLine(std::u16string_view path) {
  return "設定ファイル " + Utf16ToUtf8(path) + " は " + std::to_string(kShowSettingsLimitBytes >> 20) +
         " MB を超えています。先頭の " + std::to_string(kShowSettingsLimitBytes >> 20) +
         " MB だけを読み、残りは無視します";
}

std::u16string SettingsDirFromWindowsDir(const std::u16string& windows_dir) {
  // The directory part keeps everything up to and including the last "\" (or the ":" of a
  // bare drive), so "C:\WINDOWS" gives "C:\" and "D:\Win\" stays "D:\Win\".
  const size_t last = windows_dir.find_last_of(u"\\:");
  // For "C:\WINDOWS" last is 2, so substr(0, 3) keeps "C:\" and no separator need be added. With
  // neither "\" nor ":" the result is a relative path.
  const std::u16string dir = last == std::u16string::npos ? u"" : windows_dir.substr(0, last + 1);
  return dir + u"MarlinBenchWorks\\KumoyomiSaverData";
}

}  // namespace kumoyomi
