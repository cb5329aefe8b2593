#pragma once
// Folder listing for the music walks of the show and the settings dialog.
#include <optional>
#include <string>
#include <vector>

#include "base/music_tree.h"

namespace kumoyomi {

// Every entry of folder (ending in "\") as FindFirstFileW gives them. A folder that is a
// junction or a symbolic link (a name-surrogate reparse point, or one whose kind the system
// does not tell) is marked as a link; other reparse points (cloud placeholders) are folders.
std::vector<FolderEntry> ListFolderWin(const std::u16string& folder);
// The volume serial number and file index of folder; nothing when it cannot be opened.
std::optional<FolderId> IdentifyFolderWin(const std::u16string& folder);

}  // namespace kumoyomi
