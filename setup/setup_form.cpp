#include "setup/setup_form.h"

#include "saver/settings/settings_dir.h"
#include "saver/settings/show_settings.h"

namespace kumoyomi::setup {
namespace {

constexpr std::u16string_view kDataFolder = u"KumoyomiSaverData";
constexpr std::u16string_view kIdiomFile = u"追加問題.txt";
// Enough for the DOS header and a PE header at any usual offset.
constexpr size_t kPeHeadBytes = 64 * 1024;
constexpr std::u16string_view kSaverFile = u"くもよみセーバー.scr";
constexpr std::u16string_view kLibraryFile = u"VBMP3.dll";

std::u16string Join(std::u16string_view a, std::u16string_view b) {
  return std::u16string(a) + u"\\" + std::u16string(b);
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool SamePath(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::u16string Quoted(const std::u16string& path) { return u"\"" + path + u"\""; }

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

}  // namespace

std::vector<InstallCopy> InstallCopies(const std::u16string& exe_dir, const std::u16string& windows_dir,
                                       const std::u16string& settings_dir) {
  const std::u16string src_data = exe_dir + std::u16string(kDataFolder) + u"\\";
  const std::u16string data = Join(windows_dir, kDataFolder);
  return {
      {src_data + u"hit.wav", Join(data, u"hit.wav"), Existing::kReplaced, Removed::kAlways},
      {src_data + u"seikai.wav", Join(data, u"seikai.wav"), Existing::kReplaced, Removed::kAlways},
      {src_data + u"data.qda", Join(data, u"data.qda"), Existing::kReplaced, Removed::kAlways},
      {src_data + u"data_large.qda", Join(data, u"data_large.qda"), Existing::kReplaced, Removed::kAlways},
      {src_data + std::u16string(kIdiomFile), Join(settings_dir, kIdiomFile), Existing::kKept, Removed::kWithUserFiles},
      {exe_dir + u"ReadMe.txt", Join(data, u"ReadMe.txt"), Existing::kReplaced, Removed::kAlways},
      {exe_dir + std::u16string(kLibraryFile), Join(windows_dir, kLibraryFile), Existing::kKeptIf64Bit,
       Removed::kIfInstalledHere},
      {exe_dir + std::u16string(kSaverFile), Join(windows_dir, kSaverFile), Existing::kReplaced, Removed::kAlways},
  };
}

SetupRequest ParseSetupArgs(const std::vector<std::u16string>& args) {
  bool silent = false, uninstall = false, unknown = false;
  for (const std::u16string& a : args) {
    std::u16string s = a;
    if (!s.empty() && s[0] == u'-') s[0] = u'/';
    if (SamePath(s, u"/S"))
      silent = true;
    else if (SamePath(s, u"/uninstall"))
      uninstall = true;
    else
      unknown = true;
  }
  if (unknown) return {SetupMode::kUsage, silent};
  if (uninstall) return {silent ? SetupMode::kUninstallSilent : SetupMode::kUninstall, silent};
  return {silent ? SetupMode::kInstallSilent : SetupMode::kWindow, silent};
}

std::u16string TemporaryNameFor(const std::u16string& to) { return to + u".kumoyomi-new"; }

CopyResult CopySafely(SetupFileSystem& files, const std::u16string& from, const std::u16string& to,
                      bool keep_existing) {
  if (!files.FileExists(from)) return CopyResult::kNoSource;
  if (keep_existing && files.FileExists(to)) return CopyResult::kKept;
  const std::u16string temp = TemporaryNameFor(to);
  if (files.FileExists(temp)) files.Delete(temp);  // left by a run that was cut short
  // The size check catches a copy that ended early without saying so (Wine's CopyFileW takes
  // a failed read for the end of the file).
  if (files.Copy(from, temp) && files.FileSize(temp) == files.FileSize(from) && files.Replace(temp, to))
    return CopyResult::kCopied;
  files.Delete(temp);
  return CopyResult::kFailed;
}

bool IsX64WindowsImage(const std::vector<uint8_t>& head) {
  if (head.size() < 0x40 || head[0] != 'M' || head[1] != 'Z') return false;
  const uint32_t pe = Le(head, 0x3C, 4);
  if (pe > head.size() || head.size() - pe < 6) return false;
  if (head[pe] != 'P' || head[pe + 1] != 'E' || head[pe + 2] != 0 || head[pe + 3] != 0) return false;
  return Le(head, pe + 4, 2) == 0x8664;
}

void SetupForm::FormCreate(std::u16string exe_dir) {
  exe_dir_ = std::move(exe_dir);
  label1_caption_ = std::u16string(kSetupLabel);
}

void SetupForm::Fail(ExitCode code, std::u16string what) { failures_.push_back({code, std::move(what)}); }

void SetupForm::WriteLog() {
  std::vector<std::u16string> lines;
  for (const Failure& f : failures_) {
    const int n = static_cast<int>(f.code);
    lines.push_back(u"[" + std::u16string(1, char16_t(u'0' + n)) + u"] " + f.what);
  }
  system_.WriteLog(lines);
}

void SetupForm::MoveEarlierFile(const std::u16string& data_dir, const std::u16string& settings_dir,
                                std::u16string_view name) {
  const std::u16string old_file = Join(data_dir, name);
  if (CopySafely(files_, old_file, Join(settings_dir, name), false) == CopyResult::kCopied) files_.Delete(old_file);
}

void SetupForm::Install() {
  // No step is skipped because an earlier one failed: each copy stands on its own.
  failures_.clear();
  const std::u16string windows_dir = system_.WindowsDirectory();
  if (windows_dir.empty()) {
    // Without it every destination would be relative to wherever the installer runs.
    Fail(ExitCode::kNoWindowsDir, u"Windows フォルダーが分かりません");
    return;
  }
  const std::u16string data_dir = Join(windows_dir, kDataFolder);
  if (!files_.DirectoryExists(data_dir) && !files_.CreateDirectories(data_dir))
    Fail(ExitCode::kFolder, u"フォルダーを作れません: " + data_dir);

  const std::u16string settings_dir = SettingsDirFromWindowsDir(windows_dir);
  if (!files_.DirectoryExists(settings_dir)) {
    if (!files_.CreateDirectories(settings_dir)) Fail(ExitCode::kFolder, u"フォルダーを作れません: " + settings_dir);
    MoveEarlierFile(data_dir, settings_dir, kIdiomFile);
    MoveEarlierFile(data_dir, settings_dir, kSetteiIniName);
  }

  // The library is ours to remove later only if an installation of ours put it there.
  const bool owned_before = system_.ReadUninstallNumber(std::u16string(kOwnsLibraryValue)).value_or(0) == 1;
  bool owns_library = false;
  std::vector<std::u16string> installed;
  const std::vector<InstallCopy> copies = InstallCopies(exe_dir_, windows_dir, settings_dir);
  for (const InstallCopy& c : copies) {
    bool keep = c.existing == Existing::kKept;
    if (c.existing == Existing::kKeptIf64Bit)
      keep = files_.FileExists(c.to) && IsX64WindowsImage(files_.ReadHead(c.to, kPeHeadBytes));
    const bool is_saver = &c == &copies.back();
    const bool is_library = c.removed == Removed::kIfInstalledHere;
    const CopyResult result = CopySafely(files_, c.from, c.to, keep);
    if (result == CopyResult::kFailed || (is_saver && result == CopyResult::kNoSource))
      Fail(is_saver ? ExitCode::kSaver : ExitCode::kFile, u"コピーできません: " + c.from + u" → " + c.to);
    if (is_library) owns_library = result == CopyResult::kCopied || (owned_before && files_.FileExists(c.to));
    if (files_.FileExists(c.to)) installed.push_back(c.to);
  }
  // Registered whenever a saver is in place, so that even a partial installation can be removed.
  if (files_.FileExists(copies.back().to)) Register(windows_dir, owns_library, installed);
}

void SetupForm::Register(const std::u16string& windows_dir, bool owns_library,
                         std::vector<std::u16string> installed) {
  // Removal runs a copy of the installer kept where only administrators can write: Windows
  // starts it with administrator rights.
  const std::u16string data_dir = Join(windows_dir, kDataFolder);
  const std::u16string setup_copy = Join(data_dir, kSetupFileName);
  const std::u16string self = system_.SelfPath();
  if (!SamePath(self, setup_copy) && CopySafely(files_, self, setup_copy, false) != CopyResult::kCopied) {
    Fail(ExitCode::kRegistration, u"コピーできません: " + self + u" → " + setup_copy);
    return;  // an entry without its uninstaller would fail when chosen
  }
  installed.push_back(setup_copy);
  uint64_t bytes = 0;
  for (const std::u16string& f : installed) bytes += files_.FileSize(f).value_or(0);
  const std::vector<RegistryValue> values = {
      {u"DisplayName", u"くもよみセーバー"},
      {u"DisplayVersion", std::u16string(kDisplayVersion)},
      {u"Publisher", std::u16string(kPublisher)},
      {u"DisplayIcon", Join(windows_dir, kSaverFile)},
      {u"InstallLocation", data_dir},
      {u"EstimatedSize", static_cast<uint32_t>((bytes + 1023) / 1024)},
      {u"NoModify", uint32_t{1}},
      {u"NoRepair", uint32_t{1}},
      {u"UninstallString", Quoted(setup_copy) + u" /uninstall"},
      {u"QuietUninstallString", Quoted(setup_copy) + u" /uninstall /S"},
      {std::u16string(kOwnsLibraryValue), uint32_t{owns_library ? 1u : 0u}},
  };
  if (!system_.WriteUninstallEntry(values)) Fail(ExitCode::kRegistration, u"アプリの一覧に登録できません");
}

void SetupForm::ButtonInstClick() {
  Install();
  if (failures_.empty()) {
    if (system_.ShowInstalledMessage(std::u16string(kInstalledMessage)))
      system_.RunAsUser(u"control.exe", u"desk.cpl,,@screensaver");
    system_.OpenDocument(exe_dir_ + u"ReadMe.txt");
  } else {
    system_.ShowMessage(std::u16string(kFailedMessage));
  }
  system_.CloseWindow();
}

void SetupForm::ButtonCancelClick() { system_.CloseWindow(); }

int SetupForm::InstallSilently() {
  Install();
  WriteLog();
  return exit_code();
}

int SetupForm::Usage(bool silent) {
  failures_.clear();
  if (silent) {
    Fail(ExitCode::kUsage, std::u16string(kUsageMessage));
    WriteLog();
  } else {
    system_.ShowMessage(std::u16string(kUsageMessage));
  }
  return static_cast<int>(ExitCode::kUsage);
}

void SetupForm::RemoveFile(const std::u16string& path) {
  if (!files_.FileExists(path) || files_.Delete(path)) return;
  // In use (the preview pane or a running show holds the saver; removal runs from its own
  // copy). A running program can still be renamed: moved aside, it goes at the next start
  // without taking a reinstallation's file of the same name with it.
  const std::u16string parked = path + u".kumoyomi-removed";
  const bool moved = files_.Replace(path, parked);
  if (!files_.DeleteAtRestart(moved ? parked : path)) {
    Fail(ExitCode::kRemoval, u"削除できません: " + path);
    return;
  }
  if (!SamePath(path, system_.SelfPath())) removed_at_restart_ = true;
}

void SetupForm::RemoveFolder(const std::u16string& path) {
  // A folder that still holds something of the user's stays.
  if (files_.DirectoryExists(path) && !files_.DeleteEmptyFolder(path)) files_.DeleteAtRestart(path);
}

void SetupForm::Remove(bool with_user_files) {
  failures_.clear();
  removed_at_restart_ = false;
  const std::u16string windows_dir = system_.WindowsDirectory();
  if (windows_dir.empty()) {
    Fail(ExitCode::kNoWindowsDir, u"Windows フォルダーが分かりません");
    return;
  }
  const std::u16string data_dir = Join(windows_dir, kDataFolder);
  const std::u16string settings_dir = SettingsDirFromWindowsDir(windows_dir);
  const std::vector<InstallCopy> copies = InstallCopies(exe_dir_, windows_dir, settings_dir);

  // Windows must not point at a saver that is gone.
  if (SamePath(system_.CurrentScreenSaver(), copies.back().to) && !system_.ClearScreenSaver())
    Fail(ExitCode::kRemoval, u"スクリーン セーバーの設定を戻せません");

  const bool owns_library = system_.ReadUninstallNumber(std::u16string(kOwnsLibraryValue)).value_or(0) == 1;
  for (const InstallCopy& c : copies) {
    if (c.removed == Removed::kAlways || (c.removed == Removed::kIfInstalledHere && owns_library) ||
        (c.removed == Removed::kWithUserFiles && with_user_files))
      RemoveFile(c.to);
  }
  RemoveFile(Join(data_dir, kSetupFileName));
  RemoveFolder(data_dir);
  if (with_user_files) {
    RemoveFile(SetteiIniPath(settings_dir));
    RemoveFolder(settings_dir);
    const size_t parent = settings_dir.find_last_of(u'\\');
    if (parent != std::u16string::npos && files_.DirectoryExists(settings_dir.substr(0, parent)))
      files_.DeleteEmptyFolder(settings_dir.substr(0, parent));  // only when nothing else is in it
  }
  if (!system_.DeleteUninstallEntry()) Fail(ExitCode::kRemoval, u"アプリの一覧から外せません");
}

int SetupForm::Uninstall(bool silent) {
  RemovalAnswer answer{true, false};
  if (!silent) {
    answer = system_.ConfirmRemoval();
    if (!answer.remove) return static_cast<int>(ExitCode::kCancelled);
  }
  Remove(answer.with_user_files);
  if (silent) {
    WriteLog();
  } else {
    system_.ShowMessage(std::u16string(!failures_.empty()     ? kRemovalFailedMessage
                                       : removed_at_restart_ ? kRemovedAtRestartMessage
                                                             : kRemovedMessage));
  }
  return exit_code();
}

}  // namespace kumoyomi::setup
