#pragma once
// Where settei.ini lives. SettingsDirFromWindowsDir (show_settings.h) derives the folder.
#include <string>
#include <string_view>

namespace kumoyomi {

inline constexpr std::u16string_view kSetteiIniName = u"settei.ini";

// settings_dir + "\settei.ini".
inline std::u16string SetteiIniPath(std::u16string_view settings_dir) {
  return std::u16string(settings_dir) + u"\\" + std::u16string(kSetteiIniName);
}

#ifdef _WIN32
// The Windows directory as the system reports it (GetWindowsDirectoryW), e.g. "C:\WINDOWS";
// empty if the system gives none.
std::u16string WindowsDirectory();
// SettingsDirFromWindowsDir(WindowsDirectory()).
std::u16string SettingsDir();
#endif

}  // namespace kumoyomi
