#pragma once
// The installer's file calls on the real Windows file system.
#include "setup/setup_form.h"

namespace kumoyomi::setup {

class WinSetupFileSystem : public SetupFileSystem {
 public:
  bool DirectoryExists(const std::u16string& path) override;
  bool CreateDirectories(const std::u16string& path) override;
  bool FileExists(const std::u16string& path) override;
  bool Copy(const std::u16string& from, const std::u16string& to) override;
  // MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
  bool Replace(const std::u16string& from, const std::u16string& to) override;
  bool Delete(const std::u16string& path) override;
  // MoveFileExW(MOVEFILE_DELAY_UNTIL_REBOOT): needs administrator rights.
  bool DeleteAtRestart(const std::u16string& path) override;
  bool DeleteEmptyFolder(const std::u16string& path) override;
  std::optional<uint64_t> FileSize(const std::u16string& path) override;
  std::vector<uint8_t> ReadHead(const std::u16string& path, size_t max_bytes) override;

 protected:
  // Replace's move alone, after the destination was made writable (tests look at what it meets).
  virtual bool MoveOver(const std::u16string& from, const std::u16string& to);
};

}  // namespace kumoyomi::setup
