#pragma once
// The files of the distribution: what the dist step makes and packs, what the installer copies
// and what the programs open. cmake/dist.cmake takes its list from the rows marked "shipped"
// below: keep each such row on one line.
#include <string_view>

namespace kumoyomi {

// The pictures and sounds: beside the installer in the distribution, in the Windows folder
// once installed.
inline constexpr std::u16string_view kDataFolder = u"KumoyomiSaverData";

// Beside the installer. The saver and the library are installed in the Windows folder, the
// ReadMe in the data folder.
inline constexpr std::u16string_view kSaverFile = u"くもよみセーバー.scr";  // shipped
inline constexpr std::u16string_view kLibraryFile = u"VBMP3.dll";  // shipped
inline constexpr std::u16string_view kReadMeFile = u"ReadMe.txt";  // shipped
inline constexpr std::u16string_view kSetupFile = u"KumoyomiSaverSetUp.exe";  // shipped

// In the data folder. The idioms file is installed in the settings folder, where the user
// adds to it.
inline constexpr std::u16string_view kArchiveFile = u"data.qda";  // shipped in data
inline constexpr std::u16string_view kLargeArchiveFile = u"data_large.qda";  // shipped in data
inline constexpr std::u16string_view kHitWave = u"hit.wav";  // shipped in data
inline constexpr std::u16string_view kSeikaiWave = u"seikai.wav";  // shipped in data
inline constexpr std::u16string_view kIdiomFile = u"追加問題.txt";  // shipped in data

}  // namespace kumoyomi
