#pragma once
// Which window a command line asks for. Only the first parameter decides; in preview mode
// the second is the preview pane's window handle in decimal (signed or unsigned 32-bit).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kumoyomi {

// Held by the running show (one per session); the preview ends when it appears.
inline constexpr wchar_t kShowMutexName[] = L"Local\\KumoyomiSaverShow";

enum class RunMode {
  kShow,            // "/s" or "/S", exactly
  kPreview,         // "/p" or "/P", exactly
  kSettings,        // no parameter: the dialog, shown by the message loop
  kSettingsShown,   // begins with "/c" or "/C": the dialog, shown at once
  kNone,            // anything else: no window, the program ends
};

struct RunRequest {
  RunMode mode = RunMode::kNone;
  // The preview pane's handle, its 32 bits sign-extended; empty when the second parameter
  // is missing or not a 32-bit decimal number, in which case the preview ends without a window.
  std::optional<uint64_t> preview_parent;
};

// args: the parameters after the program name.
RunRequest ParseRunMode(const std::vector<std::u16string>& args);

}  // namespace kumoyomi
