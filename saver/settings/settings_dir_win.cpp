#include <windows.h>

#include "saver/settings/settings_dir.h"
#include "saver/settings/show_settings.h"

namespace kumoyomi {

std::u16string WindowsDirectory() {
  // The usual MAX_PATH + 1 buffer; a longer directory is read whole rather than cut.
  std::wstring buffer(261, L'\0');
  UINT n = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  if (n >= buffer.size()) {
    buffer.assign(n, L'\0');
    n = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n >= buffer.size()) n = 0;
  }
  return std::u16string(buffer.begin(), buffer.begin() + n);
}

std::u16string SettingsDir() { return SettingsDirFromWindowsDir(WindowsDirectory()); }

}  // namespace kumoyomi
