#pragma once
// settei.ini on disk. Every read takes the file as it is now; every write reads it, changes
// it and replaces it whole (a new file beside it, then renamed over it), so a write takes
// effect at once and a crash leaves either the old or the new file, never half of one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_read.h"
#include "saver/settings/profile_text.h"

namespace kumoyomi {

// A write that the system refused. what() is the message in UTF-8.
class IniWriteError : public std::runtime_error {
 public:
  explicit IniWriteError(std::u16string path);
  const std::u16string& path() const { return path_; }
  // "<full path> に書き込めません", for the error box.
  std::u16string Message() const;

 private:
  std::u16string path_;
};

// The file's bytes, or whether it is missing or exists but cannot be read (held by another
// program after kSharingRetryMs of waiting, no right to read it, larger than a settings file
// can be). The name is matched without regard to ASCII case, as on Windows.
FileRead ReadSettingsFileBytes(const std::filesystem::path& path);

class IniFile {
 public:
  explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }

  bool Exists() const;  // also when it cannot be read
  ProfileText Read() const;  // empty when the file is missing or cannot be read
  // The contents; an empty text when the file is missing, nullopt when it cannot be read.
  std::optional<ProfileText> Load() const;

  // Applies edit to the current contents and writes the result in one replacement; creates
  // the file (not its folder) when missing. Throws IniWriteError when the file cannot be
  // read or written; the file is then unchanged.
  void Update(const std::function<void(ProfileText&)>& edit);

  void WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void WriteInteger(std::u16string_view section, std::u16string_view key, int32_t value);
  void WriteBool(std::u16string_view section, std::u16string_view key, bool value);
  void DeleteKey(std::u16string_view section, std::u16string_view key);

 private:
  std::filesystem::path path_;
};

}  // namespace kumoyomi
