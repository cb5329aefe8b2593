#include "saver/settings/ini_file.h"

#include <array>
#include <fstream>

#include "base/secure_random.h"
#include "base/sha256.h"
#include "base/text.h"

namespace kumoyomi {
namespace fs = std::filesystem;
namespace {

// The existing file whose name equals path's without regard to case (what a Windows file
// system does by itself), or path when there is none.
fs::path Resolve(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  const std::u16string want = path.filename().u16string();
  try {
    for (const fs::directory_entry& entry :
         fs::directory_iterator(path.has_parent_path() ? path.parent_path() : fs::path("."))) {
      if (SameIgnoringAsciiCase(entry.path().filename().u16string(), want))
        return path.parent_path() / entry.path().filename();
    }
  } catch (const fs::filesystem_error&) {
    // No folder, or one that cannot be listed: the name as given.
  }
  return path;
}

std::u16string FullPath(const fs::path& path) {
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  return (ec ? path : full).u16string();
}

}  // namespace

IniWriteError::IniWriteError(std::u16string path)
    : std::runtime_error(Utf16ToUtf8(path) + " に書き込めません"), path_(std::move(path)) {}

std::u16string IniWriteError::Message() const { return path_ + u" に書き込めません"; }

FileRead ReadSettingsFileBytes(const fs::path& path) {
  FileRead read = ReadWholeFile(Resolve(path), kSharingRetryMs);
  // An oversized file counts as unreadable rather than being cut, so Update refuses it instead of
  // writing back a part.
  if (read.bytes.size() > kMaxProfileBytes) return {FileReadStatus::kUnreadable, {}};
  return read;
}

// A file that exists but cannot be read still counts as existing.
bool IniFile::Exists() const { return ReadSettingsFileBytes(path_).status != FileReadStatus::kMissing; }

// nullopt stands for unreadable alone; a missing file still gives a profile.
std::optional<ProfileText> IniFile::Load() const {
  const FileRead read = ReadSettingsFileBytes(path_);
  if (read.status == FileReadStatus::kUnreadable) return std::nullopt;
  return ProfileText(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
}

// Unreadable and empty look the same here, so the result is no basis for writing the file back;
// Update does its own read.
ProfileText IniFile::Read() const { return Load().value_or(ProfileText()); }

void IniFile::Update(const std::function<void(ProfileText&)>& edit) {
  const fs::path target = Resolve(path_);
  const auto refused = [&] { return IniWriteError(FullPath(target)); };
  std::error_code ec;
  const FileRead read = ReadSettingsFileBytes(target);
  // What cannot be read cannot be kept: refuse rather than lose the rest of the file.
  if (read.status == FileReadStatus::kUnreadable) throw refused();
  const bool existed = read.status == FileReadStatus::kRead;
  const std::string before(read.bytes.begin(), read.bytes.end());
  ProfileText text(before);
  edit(text);
  const std::string after = text.Bytes();
  if (after == before) return;  // nothing changes, nothing is created
  // Opening for both reading and writing without trunc leaves the contents untouched.
  if (existed) {
    // A read-only file refuses the write even where renaming over it would work.
    std::fstream probe(target, std::ios::in | std::ios::out | std::ios::binary);
    if (!probe) throw refused();
  }

  std::array<uint8_t, 4> tag{};
  SecureRandomBytes(tag);
  fs::path temp = target;
  // The temporary file shares the target's folder, so the rename stays on one volume. The random
  // tag keeps two writers from using the same name.
  temp += u"." + Utf8ToUtf16(ToLowerHex(tag)) + u".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(after.data(), static_cast<std::streamsize>(after.size()));
    // Buffered bytes may reach the disk only at close, so a full disk can show up here; the check
    // has to come after it.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      throw refused();
    }
  }
  if (existed) {
    const fs::file_status status = fs::status(target, ec);
    // The renamed file brings its own permissions along, so the old ones are copied first. A
    // failure here does not stop the save.
    if (!ec) fs::permissions(temp, status.permissions(), ec);
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw refused();
  }
}

void IniFile::WriteString(std::u16string_view section, std::u16string_view key,
                          std::u16string_view value) {
  Update([&](ProfileText& t) { t.WriteString(section, key, value); });
}

void IniFile::WriteInteger(std::u16string_view section, std::u16string_view key, int32_t value) {
  Update([&](ProfileText& t) { t.WriteInteger(section, key, value); });
}

void IniFile::WriteBool(std::u16string_view section, std::u16string_view key, bool value) {
  Update([&](ProfileText& t) { t.WriteBool(section, key, value); });
}

void IniFile::DeleteKey(std::u16string_view section, std::u16string_view key) {
  Update([&](ProfileText& t) { t.DeleteKey(section, key); });
}

}  // namespace kumoyomi
