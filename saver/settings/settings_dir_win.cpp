/*
 * Asks for the Windows directory on each call and caches nothing.
 */
#include "base/system_dirs.h"
#include "saver/settings/settings_dir.h"
#include "saver/settings/show_settings.h"

namespace kumoyomi {

std::u16string SettingsDir() { return SettingsDirFromWindowsDir(WindowsDirectory()); }

}  // namespace kumoyomi
