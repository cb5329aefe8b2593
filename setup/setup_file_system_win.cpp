#include "setup/setup_file_system_win.h"

#include <windows.h>

namespace kumoyomi::setup {
namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

DWORD Attributes(const std::u16string& path) { return GetFileAttributesW(W(path)); }

// Windows neither deletes nor replaces a read-only file. The installer's files may be read-only:
// copies from a CD or an extracted archive, made by an earlier installation that kept the
// source's attributes.
void MakeWritable(const std::u16string& path) {
  const DWORD a = Attributes(path);
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(W(path), a & ~DWORD(FILE_ATTRIBUTE_READONLY));
}

}  // namespace

bool WinSetupFileSystem::DirectoryExists(const std::u16string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool WinSetupFileSystem::CreateDirectories(const std::u16string& path) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  // Parents first; a drive root ("C:\") or a share exists or it does not, it is never made.
  const size_t slash = path.find_last_of(u'\\', path.size() - 1);
  if (slash != std::u16string::npos && slash > 2) {
    const std::u16string parent = path.substr(0, slash);
    if (!DirectoryExists(parent) && !CreateDirectories(parent)) return false;
  }
  return CreateDirectoryW(W(path), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool WinSetupFileSystem::FileExists(const std::u16string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool WinSetupFileSystem::Copy(const std::u16string& from, const std::u16string& to) {
  const bool copied = CopyFileW(W(from), W(to), FALSE) != 0;
  MakeWritable(to);  // the copy, whole or partial, takes the source's attributes
  return copied;
}

bool WinSetupFileSystem::Replace(const std::u16string& from, const std::u16string& to) {
  MakeWritable(to);
  return MoveOver(from, to);
}

bool WinSetupFileSystem::MoveOver(const std::u16string& from, const std::u16string& to) {
  return MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool WinSetupFileSystem::Delete(const std::u16string& path) {
  MakeWritable(path);
  return DeleteFileW(W(path)) != 0;
}

bool WinSetupFileSystem::DeleteAtRestart(const std::u16string& path) {
  return MoveFileExW(W(path), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

bool WinSetupFileSystem::DeleteEmptyFolder(const std::u16string& path) { return RemoveDirectoryW(W(path)) != 0; }

std::optional<uint64_t> WinSetupFileSystem::FileSize(const std::u16string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(W(path), GetFileExInfoStandard, &data)) return std::nullopt;
  return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::vector<uint8_t> WinSetupFileSystem::ReadHead(const std::u16string& path, size_t max_bytes) {
  HANDLE f = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::vector<uint8_t> bytes(max_bytes);
  size_t got = 0;
  while (got < max_bytes) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(max_bytes - got, 1 << 20));
    if (!ReadFile(f, bytes.data() + got, want, &n, nullptr)) {
      got = 0;  // a read error: nothing trustworthy
      break;
    }
    if (n == 0) break;
    got += n;
  }
  CloseHandle(f);
  bytes.resize(got);
  return bytes;
}

}  // namespace kumoyomi::setup
