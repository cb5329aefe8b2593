#pragma once
// What the show reads from settei.ini: at start (while its window is made) and once,
// 500 ms later, in the deferred start. A missing file is std::nullopt.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "saver/settings/password.h"

namespace kumoyomi {

struct ShowStartSettings {
  bool ClockVisible = false;
  bool SecondHandVisible = false;
  TPassWordEntry PassWordEntry;
  std::optional<std::u16string> FontName;  // [Font] Name, only when the key exists
};

struct ShowDeferredSettings {
  bool MeaningAlways = false;  // [Imi] Hyoji
  int32_t BgmSettei = 0;       // [BGM] Settei
  std::u16string MusicName;    // [BGM] MusicName, read when Settei is 1
  std::u16string MusicFolda;   // [BGM] MusicFolda, read when Settei is 2
};

ShowStartSettings ReadShowStartSettings(const std::optional<std::vector<uint8_t>>& settei_ini);
ShowDeferredSettings ReadShowDeferredSettings(const std::optional<std::vector<uint8_t>>& settei_ini);

// The settings folder of a machine whose Windows directory is windows_dir: the directory
// part of it followed by "MarlinBenchWorks\KumoyomiSaverData", no trailing backslash.
std::u16string SettingsDirFromWindowsDir(const std::u16string& windows_dir);

}  // namespace kumoyomi
