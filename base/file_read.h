#pragma once
// Reading a whole file, telling a missing file from one that exists but cannot be read: a
// settings file held by another program must not be taken for an empty one.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace kumoyomi {

enum class FileReadStatus {
  kRead,        // bytes holds the file
  kMissing,     // no such file (a folder of that name is no file either)
  kUnreadable,  // the file exists but could not be read: held by another program, no right to it
};

struct FileRead {
  FileReadStatus status = FileReadStatus::kMissing;
  std::vector<uint8_t> bytes;
};

// How long a reader of the settings waits for another program (a backup tool, a virus scan,
// a sync client) to let go of the file.
inline constexpr uint32_t kSharingRetryMs = 2000;

// The whole file. A file held without sharing (a sharing or lock violation) is tried again
// until retry_ms have passed, then it is unreadable.
FileRead ReadWholeFile(const std::filesystem::path& path, uint32_t retry_ms);

}  // namespace kumoyomi
