#pragma once
// The installer's file calls on the real Windows file system.
#include "setup/setup_form.h"

namespace kumoyomi::setup {

class WinSetupFileSystem : public SetupFileSystem {
 public:
  bool DirectoryExists(const std::u16string& path) override;
  bool CreateDirectories(const std::u16string& path) override;
  bool FileExists(const std::u16string& path) override;
  // CopyFileW: it writes the destination only once the source is open and readable, so a
  // refused or failed copy leaves an existing destination as it was.
  bool Copy(const std::u16string& from, const std::u16string& to, bool fail_if_exists) override;
  bool Delete(const std::u16string& path) override;
  std::vector<uint8_t> ReadHead(const std::u16string& path, size_t max_bytes) override;
};

}  // namespace kumoyomi::setup
