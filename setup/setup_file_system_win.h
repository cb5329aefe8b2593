#pragma once
// The installer's file calls on the real Windows file system.
#include <windows.h>

#include <string>
#include <vector>

#include "setup/setup_form.h"

namespace kumoyomi::setup {

class WinSetupFileSystem : public SetupFileSystem {
 public:
  WinSetupFileSystem() = default;
  ~WinSetupFileSystem() override;
  WinSetupFileSystem(const WinSetupFileSystem&) = delete;
  WinSetupFileSystem& operator=(const WinSetupFileSystem&) = delete;

  bool DirectoryExists(const std::u16string& path) override;
  bool CreateDirectories(const std::u16string& path) override;
  // Opened with FILE_FLAG_OPEN_REPARSE_POINT and without delete sharing; a path that leads
  // elsewhere (a reparse point, or a final path other than the one asked for) is a link.
  FolderState OpenFolder(const std::u16string& path) override;
  bool CreateFolder(const std::u16string& path, FolderAccess access) override;
  bool SecureFolder(const std::u16string& path, FolderAccess access) override;
  bool FileExists(const std::u16string& path) override;
  bool IsLink(const std::u16string& path) override;
  // Read sharing only. In a held folder every open is relative to its handle (NtCreateFile
  // with FILE_OPEN_REPARSE_POINT) and refuses a reparse point.
  std::unique_ptr<ReadableFile> OpenToRead(const std::u16string& path) override;
  std::unique_ptr<WritableFile> CreateNew(const std::u16string& path) override;
  // MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH); in a held folder a rename
  // relative to its handle.
  bool Replace(const std::u16string& from, const std::u16string& to) override;
  bool Delete(const std::u16string& path) override;
  // MoveFileExW(MOVEFILE_DELAY_UNTIL_REBOOT), needs administrator rights; a reparse point is
  // refused here too.
  bool DeleteAtRestart(const std::u16string& path) override;
  bool DeleteEmptyFolder(const std::u16string& path) override;
  std::optional<uint64_t> FileSize(const std::u16string& path) override;
  std::vector<uint8_t> ReadHead(const std::u16string& path, size_t max_bytes) override;
  FileError LastError() override { return last_; }

 protected:
  // Replace's move alone, after the destination was made writable (tests look at what it meets).
  virtual bool MoveOver(const std::u16string& from, const std::u16string& to);

 private:
  struct Held {
    std::u16string path;
    HANDLE handle;
    FolderState state;
  };
  const Held* HeldFolder(const std::u16string& path) const;
  // Opens a file (or folder) without following a link; INVALID_HANDLE_VALUE when it cannot,
  // with last_ set (kLink for a link).
  HANDLE Open(const std::u16string& path, ACCESS_MASK access, DWORD share, bool create, bool folder,
              PSECURITY_DESCRIPTOR descriptor = nullptr);
  void Note(DWORD error);

  std::vector<Held> held_;
  FileError last_ = FileError::kNone;
};

// The security descriptor (SDDL) a folder of access is created with or given.
std::wstring FolderDescriptor(FolderAccess access);

// True when what the handle holds is not the plain file or folder at path: a reparse point
// (Windows), or a path that led elsewhere (Wine follows links whatever the flags say, and
// then names the target).
bool LeadsElsewhere(HANDLE h, const std::u16string& path);

// A reader of an open file from where its pointer stands; closes the handle when done.
std::unique_ptr<ReadableFile> ReaderOf(HANDLE h);

// The error a Win32 error code means to the installer.
FileError FileErrorOf(DWORD error);

}  // namespace kumoyomi::setup
