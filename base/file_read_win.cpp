/*
 * Reads a whole file into memory while other programs may be using it. TryRead makes one attempt
 * and sorts the outcome into read, held or failed; ReadWholeFile repeats it while the file is held
 * and time remains, then turns the last outcome into the status the caller sees. Only a held file
 * is worth waiting for, so a failed attempt ends the loop at once.
 */
#include <windows.h>

#include <algorithm>

#include "base/file_read.h"

namespace kumoyomi {
namespace {

enum class Attempt { kRead, kHeld, kFailed };

Attempt TryRead(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  // Share everything: the dialog replaces settei.ini by renaming a new file over it, and other
  // programs may hold it for writing; neither side fails for the other.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Attempt::kHeld : Attempt::kFailed;
  }
  Attempt result = Attempt::kFailed;
  LARGE_INTEGER size{};
  // Files of 2 GiB or more are not read and count as failed.
  if (GetFileSizeEx(file, &size) && size.QuadPart < (int64_t{1} << 31)) {
    bytes.assign(static_cast<size_t>(size.QuadPart), 0);
    size_t done = 0;
    result = Attempt::kRead;
    while (done < bytes.size()) {
      DWORD got = 0;
      // At most 16 MiB per call keeps the count within a DWORD; ReadFile may also return less, so
      // the loop goes on from done.
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, size_t{1} << 24));
      if (!ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0) {
        // A region locked by another program reads as a lock violation.
        result = GetLastError() == ERROR_LOCK_VIOLATION ? Attempt::kHeld : Attempt::kFailed;
        break;
      }
      done += got;
    }
  }
  CloseHandle(file);
  return result;
}

}  // namespace

FileRead ReadWholeFile(const std::filesystem::path& path, uint32_t retry_ms) {
  const ULONGLONG start = GetTickCount64();
  FileRead result;
  for (;;) {
    const Attempt attempt = TryRead(path, result.bytes);
    if (attempt == Attempt::kRead) {
      result.status = FileReadStatus::kRead;
      return result;
    }
    // With retry_ms 0 the elapsed time is never below the limit, so there is a single attempt.
    if (attempt == Attempt::kHeld && GetTickCount64() - start < retry_ms) {
      Sleep(100);
      continue;
    }
    // A read that broke off midway leaves partial bytes behind; the caller must not get them.
    result.bytes.clear();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // A held file surely exists, whatever the attribute query says.
    result.status = exists || attempt == Attempt::kHeld ? FileReadStatus::kUnreadable : FileReadStatus::kMissing;
    return result;
  }
}

}  // namespace kumoyomi
