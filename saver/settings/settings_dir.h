#pragma once
// Where settei.ini lives. SettingsDirFromWindowsDir (show_settings.h) derives the folder.
#include <string>
#include <string_view>

#include "base/system_dirs.h"

namespace kumoyomi {

inline constexpr std::u16string_view kSetteiIniName = u"settei.ini";

// settings_dir + "\settei.ini".
inline std::u16string SetteiIniPath(std::u16string_view settings_dir) {
  return std::u16string(settings_dir) + u"\\" + std::u16string(kSetteiIniName);
}

#ifdef _WIN32
// SettingsDirFromWindowsDir(WindowsDirectory()).
std::u16string SettingsDir();
#endif

}  // namespace kumoyomi
