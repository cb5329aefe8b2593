#pragma once
// The system's dialogs the settings dialog opens: a music file, a music folder, a font face.
// Each is modal to owner and gives nullopt when cancelled.
#include <windows.h>

#include <optional>
#include <string>

namespace kumoyomi {

// A MIDI or MP3 file.
std::optional<std::u16string> ChooseMusicFile(HWND owner);
// A folder or drive of the file system, the browser centred on owner's monitor. Needs COM on
// the calling thread (single-threaded apartment).
std::optional<std::u16string> ChooseMusicFolder(HWND owner);
// A face for the show's texts (no vertical face; no size, script or effects), starting from the
// dialog's face; the sample's size at dpi.
std::optional<std::u16string> ChooseFontFace(HWND owner, int dpi);

}  // namespace kumoyomi
