#pragma once
// Stand-in data files for headless runs when the real data folder is not at hand: every
// picture the show loads, as plain 24-bit BMPs in a stored archive, and a short silent wave.
// The shark pictures are 80 x 40 (heading across), 40 x 80 (heading up or down) or 64 x 64.
#include <cstdint>
#include <string>
#include <vector>

#include "codec/image.h"

namespace kumoyomi {

// One stand-in picture per name (see above for the shark sizes).
Image StandInPicture(const std::string& name);
std::vector<uint8_t> StandInArchive();
std::vector<uint8_t> StandInWave();

// The stand-in data folder: the archive and both waves, each by its path below the saver's
// folder ("KumoyomiSaverData\\data.qda").
struct StandInFile {
  std::u16string path;
  std::vector<uint8_t> bytes;
};
std::vector<StandInFile> StandInDataFiles();

// Puts the stand-in data folder beside a saver in exe_dir (ending in a backslash) into files,
// a fake host or anything else with PutFile(path, bytes).
template <class Files>
void PutStandInData(Files& files, const std::u16string& exe_dir) {
  for (StandInFile& f : StandInDataFiles()) files.PutFile(exe_dir + f.path, std::move(f.bytes));
}

}  // namespace kumoyomi
