/*
 * Plays the system for headless runs: time is the number now_ms, input is a table of scripted
 * functions, and files come from memory or from real files and folders mapped to Windows paths.
 * Sleep, Advance and ListFolder move the clock, and the next ProcessMessages runs what has fallen
 * due. File lookups use lowered paths and try memory first, then mapped files, then mapped
 * folders.
 */
#include "platform/recording_host.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/text.h"

namespace kumoyomi {
namespace {

// Goes through u8string because path takes that as UTF-8 on every platform, while a plain string
// is read in the platform's own narrow encoding.
std::filesystem::path HostComponent(const std::u16string& name) {
  const std::string utf8 = Utf16ToUtf8(name);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

void FakeHost::Call(const std::string& what) {
  if (calls) calls->push_back(what);
}

void FakeHost::Sleep(uint32_t ms) {
  ++sleep_calls;
  now_ms += ms;
  Call("Sleep " + std::to_string(ms));
}

void FakeHost::ShowCursor(bool show) {
  cursor_visible = show;
  Call(show ? "ShowCursor 1" : "ShowCursor 0");
}

void FakeHost::TimeBeginPeriod() {
  ++timer_periods;
  Call("TimeBeginPeriod");
}

void FakeHost::TimeEndPeriod() {
  --timer_periods;
  Call("TimeEndPeriod");
}

void FakeHost::ProcessMessages() {
  ++process_messages_calls;
  Call("ProcessMessages");
  // Handlers may script more input; take one due entry at a time.
  for (;;) {
    // Looked up afresh on each pass, since a handler may add entries or move the clock. At now_ms
    // 100 an entry for 101 waits, but runs in this same call if a handler sleeps 1 ms.
    auto it = script_.begin();
    if (it == script_.end() || it->first > now_ms) break;
    // Taken out and erased before it runs, so a handler that itself calls ProcessMessages does not
    // start the same entry twice.
    std::function<void()> fn = std::move(it->second);
    script_.erase(it);
    fn();
  }
}

void FakeHost::Close() {
  closed = true;
  ++close_calls;
  Call("Close");
}

void FakeHost::Terminate() {
  terminated = true;
  Call("Terminate");
}

void FakeHost::At(uint64_t at_ms, std::function<void()> fn) { script_.emplace(at_ms, std::move(fn)); }

void FakeHost::PutFile(const std::u16string& path, std::vector<uint8_t> bytes) {
  files_[AsciiLowered(path)] = std::move(bytes);
}

void FakeHost::RemoveFile(const std::u16string& path) {
  // A path that also lies below a mapped folder is still found there afterwards.
  files_.erase(AsciiLowered(path));
  mapped_files_.erase(AsciiLowered(path));
}

void FakeHost::MapFile(const std::u16string& path, const std::filesystem::path& host_file) {
  mapped_files_[AsciiLowered(path)] = host_file;
}

void FakeHost::MapFolder(const std::u16string& prefix, const std::filesystem::path& host_folder) {
  mapped_folders_.emplace_back(AsciiLowered(prefix), host_folder);
}

std::optional<std::filesystem::path> FakeHost::HostPath(const std::u16string& path) const {
  const std::u16string key = AsciiLowered(path);
  if (auto it = mapped_files_.find(key); it != mapped_files_.end()) return it->second;
  for (const auto& [prefix, folder] : mapped_folders_) {
    // The first matching prefix wins, in the order of MapFolder calls, so a narrower prefix must
    // be mapped before a wider one.
    if (key.compare(0, prefix.size(), prefix) != 0) continue;
    std::filesystem::path p = folder;
    // Cut from the path as given, not the lowered key, so names keep their case for hosts that
    // tell case apart.
    std::u16string rest = path.substr(prefix.size());
    size_t start = 0;
    while (start <= rest.size()) {
      size_t end = rest.find(u'\\', start);
      if (end == std::u16string::npos) end = rest.size();
      // Empty parts are skipped: "a\\b\" adds a, then b, and a path equal to the prefix gives the
      // mapped folder itself.
      if (end > start) p /= HostComponent(rest.substr(start, end - start));
      start = end + 1;
    }
    return p;
  }
  return std::nullopt;
}

bool FakeHost::FileExists(const std::u16string& path) {
  Call("FileExists " + Utf16ToUtf8(path));
  if (files_.count(AsciiLowered(path))) return true;
  auto host = HostPath(path);
  return host && std::filesystem::is_regular_file(*host);
}

std::optional<std::vector<uint8_t>> FakeHost::ReadFile(const std::u16string& path) {
  Call("ReadFile " + Utf16ToUtf8(path));
  if (auto it = files_.find(AsciiLowered(path)); it != files_.end()) return it->second;
  auto host = HostPath(path);
  if (!host || !std::filesystem::is_regular_file(*host)) return std::nullopt;
  std::ifstream in(*host, std::ios::binary);
  if (!in) return std::vector<uint8_t>{};  // exists but cannot be read, as on Windows
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FakeHost::MakeUnreadable(const std::u16string& path) { unreadable_.insert(AsciiLowered(path)); }

FileRead FakeHost::ReadSettingsFile(const std::u16string& path) {
  if (unreadable_.count(AsciiLowered(path))) {
    // Logged under the same name as a read that goes through ReadFile, so the call log looks alike
    // in both cases.
    Call("ReadFile " + Utf16ToUtf8(path));
    return {FileReadStatus::kUnreadable, {}};
  }
  std::optional<std::vector<uint8_t>> bytes = ReadFile(path);
  if (!bytes) return {};
  return {FileReadStatus::kRead, *std::move(bytes)};
}

bool FakeHost::FolderExists(const std::u16string& path) {
  Call("FolderExists " + Utf16ToUtf8(path));
  auto host = HostPath(path);
  return host && std::filesystem::is_directory(*host);
}

std::vector<Host::FolderEntry> FakeHost::ListFolder(const std::u16string& folder) {
  Call("ListFolder " + Utf16ToUtf8(folder));
  // The time passes before the folder is looked up, so listing a missing one costs as much; that
  // listing is empty, without the dot entries.
  now_ms += list_folder_ms;
  std::vector<FolderEntry> entries;
  auto host = HostPath(folder);
  std::error_code error;
  if (!host || !std::filesystem::is_directory(*host, error)) return entries;
  entries.push_back({u".", true});
  entries.push_back({u"..", true});
  std::vector<FolderEntry> found;
  for (const auto& e : std::filesystem::directory_iterator(*host, error)) {
    const std::u8string name = e.path().filename().u8string();
    // is_directory follows links, so a link to a folder counts as both folder and link, while a
    // link to a file is listed as a plain file.
    found.push_back({Utf8ToUtf16(std::string(name.begin(), name.end())), e.is_directory(error),
                     e.is_directory(error) && e.is_symlink(error) && !hide_links});
  }
  // directory_iterator promises no order; sorting makes runs repeatable, and the dot entries stay
  // in front because they are not part of found.
  std::sort(found.begin(), found.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  entries.insert(entries.end(), found.begin(), found.end());
  return entries;
}

std::optional<FolderId> FakeHost::IdentifyFolder(const std::u16string& folder) {
  auto host = HostPath(folder);
  std::error_code error;
  if (!host) return std::nullopt;
  // canonical resolves links and fails for a path that does not exist, so a link and its target
  // share one identity.
  const std::filesystem::path real = std::filesystem::canonical(*host, error);
  if (error) return std::nullopt;
  // One number per real folder, in the order they are first asked about.
  const auto [it, added] = folder_ids_.emplace(real, folder_ids_.size() + 1);
  // emplace leaves a known folder's number alone: the first two folders get 1 and 2, and asking
  // about the first again gives 1.
  return FolderId{1, it->second};
}

}  // namespace kumoyomi
