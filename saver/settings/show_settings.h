#pragma once
// What the show reads from settei.ini: at start (while its window is made) and once,
// 500 ms later, in the deferred start. A missing file is std::nullopt.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_plan.h"
#include "saver/settings/password.h"
#include "saver/settings/profile_text.h"

namespace kumoyomi {

struct ShowStartSettings {
  bool ClockVisible = false;
  bool SecondHandVisible = false;
  // [Gamen] Kirikae; read before the show window's device opens.
  DisplayChoice Display = DisplayChoice::kDesktopWindow;
  TPassWordEntry PassWordEntry;
  std::optional<std::u16string> FontName;  // [Font] Name, only when the key exists
};

struct ShowDeferredSettings {
  bool MeaningAlways = false;  // [Imi] Hyoji
  int32_t BgmSettei = 0;       // [BGM] Settei
  std::u16string MusicName;    // [BGM] MusicName, read when Settei is 1
  std::u16string MusicFolda;   // [BGM] MusicFolda, read when Settei is 2
};

// The show reads at most this much of settei.ini: a real one is under a few kilobytes (a legacy
// password of a thousand characters about 10 KB), and a damaged one of millions of lines then
// costs its read and no more. Beyond the limit the rest is ignored, from the last line that
// ends within it; the show says so in one log line (OversizedSettingsLogLine). The settings
// dialog reads and keeps the whole file, since it writes it back.
inline constexpr size_t kShowSettingsLimitBytes = size_t{1} << 20;

ShowStartSettings ReadShowStartSettings(const std::optional<std::vector<uint8_t>>& settei_ini);
ShowDeferredSettings ReadShowDeferredSettings(const std::optional<std::vector<uint8_t>>& settei_ini);
// The same from a file parsed once (nullptr: no file), for a reader that needs both.
ShowStartSettings ReadShowStartSettings(const ProfileText* settei_ini);
ShowDeferredSettings ReadShowDeferredSettings(const ProfileText* settei_ini);

// The show's log line (UTF-8) for a settings file that exists but cannot be read.
std::string UnreadableSettingsLogLine(std::u16string_view path);
// The show's log line for a settings file larger than kShowSettingsLimitBytes.
std::string OversizedSettingsLogLine(std::u16string_view path);

// The settings folder of a machine whose Windows directory is windows_dir: the directory
// part of it followed by "MarlinBenchWorks\KumoyomiSaverData", no trailing backslash.
std::u16string SettingsDirFromWindowsDir(const std::u16string& windows_dir);

}  // namespace kumoyomi
