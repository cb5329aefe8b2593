#pragma once
// A Host for headless runs: a clock that moves only when told to (or when the show sleeps),
// scripted input delivered by ProcessMessages, and files held in memory or mapped onto
// folders of the machine the run happens on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace kumoyomi {

class FakeHost final : public Host {
 public:
  uint64_t NowMs() override { return now_ms; }
  void Sleep(uint32_t ms) override;
  TimeOfDay LocalTimeOfDay() override { return local_time; }

  int ScreenWidth() override { return screen_width; }
  int ScreenHeight() override { return screen_height; }
  void ShowCursor(bool show) override;
  void TimeBeginPeriod() override;
  void TimeEndPeriod() override;

  void ProcessMessages() override;
  void Close() override;
  void Terminate() override;

  std::u16string ExeDir() override { return exe_dir; }
  std::u16string WindowsDir() override { return windows_dir; }
  std::vector<std::u16string> ScreenFontNames() override { return font_names; }

  bool FileExists(const std::u16string& path) override;
  std::optional<std::vector<uint8_t>> ReadFile(const std::u16string& path) override;
  FileRead ReadSettingsFile(const std::u16string& path) override;
  // Folders exist only under mapped folders. A listing gives "." and ".." first, as NTFS
  // does, then the entries sorted by name, and moves the clock on by list_folder_ms.
  bool FolderExists(const std::u16string& path) override;
  bool CapsLockOn() override { return caps_lock; }
  // A symbolic link to a folder is listed as a link (unless hide_links); a folder's
  // identity is its real path on the machine the run happens on.
  std::vector<FolderEntry> ListFolder(const std::u16string& folder) override;
  std::optional<FolderId> IdentifyFolder(const std::u16string& folder) override;

  // Runs fn inside the first ProcessMessages at or after the time at_ms (in order of time,
  // then of scripting).
  void At(uint64_t at_ms, std::function<void()> fn);
  void Advance(uint64_t ms) { now_ms += ms; }

  // Files: an in-memory file, a host file standing for a Windows path, or a host folder
  // standing for every path below a Windows folder (prefix ending in "\"). Windows paths
  // are compared without regard to ASCII case.
  void PutFile(const std::u16string& path, std::vector<uint8_t> bytes);
  void RemoveFile(const std::u16string& path);
  // The file exists but cannot be read (held by another program without sharing).
  void MakeUnreadable(const std::u16string& path);
  void MapFile(const std::u16string& path, const std::filesystem::path& host_file);
  void MapFolder(const std::u16string& prefix, const std::filesystem::path& host_folder);

  uint64_t now_ms = 0;
  TimeOfDay local_time{10, 8, 0};  // what LocalTimeOfDay answers
  int screen_width = 640;
  int screen_height = 480;
  std::u16string exe_dir = u"C:\\WINDOWS\\";
  std::u16string windows_dir = u"C:\\WINDOWS";
  std::vector<std::u16string> font_names = {u"ＭＳ Ｐゴシック", u"ＭＳ ゴシック", u"ＭＳ Ｐ明朝", u"Arial"};

  bool cursor_visible = true;
  int timer_periods = 0;       // begun minus ended
  bool closed = false;         // Close was called
  int close_calls = 0;
  bool terminated = false;
  bool caps_lock = false;
  uint64_t sleep_calls = 0;
  uint64_t process_messages_calls = 0;
  uint64_t list_folder_ms = 0;
  bool hide_links = false;  // list links to folders as plain folders
  std::vector<std::string>* calls = nullptr;  // optional call log shared with the other fakes

 private:
  void Call(const std::string& what);
  std::optional<std::filesystem::path> HostPath(const std::u16string& path) const;

  std::map<std::u16string, std::vector<uint8_t>> files_;
  std::set<std::u16string> unreadable_;
  std::map<std::u16string, std::filesystem::path> mapped_files_;
  std::vector<std::pair<std::u16string, std::filesystem::path>> mapped_folders_;
  std::multimap<uint64_t, std::function<void()>> script_;
  std::map<std::filesystem::path, uint64_t> folder_ids_;
};

}  // namespace kumoyomi
