#pragma once
// The installer as a portable object: its texts, what its two buttons do to the file system,
// its removal and its silent runs. The Win32 side (setup_window_win.cpp, entry_win.cpp) shows
// it and forwards clicks and the command line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kumoyomi::setup {

// The file calls the installation needs. Paths are Windows paths.
class SetupFileSystem {
 public:
  virtual ~SetupFileSystem() = default;
  virtual bool DirectoryExists(const std::u16string& path) = 0;
  // Creates the folder and every missing parent.
  virtual bool CreateDirectories(const std::u16string& path) = 0;
  virtual bool FileExists(const std::u16string& path) = 0;
  // Copies a file, replacing an existing destination. A copy that fails part way may leave a
  // partial destination: callers copy to a temporary name.
  virtual bool Copy(const std::u16string& from, const std::u16string& to) = 0;
  // Moves a file over another in the same folder, replacing it in one step (written through).
  virtual bool Replace(const std::u16string& from, const std::u16string& to) = 0;
  virtual bool Delete(const std::u16string& path) = 0;
  // Deletes a file or an empty folder when Windows next starts (for one in use now).
  virtual bool DeleteAtRestart(const std::u16string& path) = 0;
  // Removes an empty folder.
  virtual bool DeleteEmptyFolder(const std::u16string& path) = 0;
  // The size in bytes; std::nullopt when the file cannot be found.
  virtual std::optional<uint64_t> FileSize(const std::u16string& path) = 0;
  // The first bytes of a file (fewer if it is shorter); empty when it cannot be read.
  virtual std::vector<uint8_t> ReadHead(const std::u16string& path, size_t max_bytes) = 0;
};

// One value of a registry key: a string (REG_SZ) or a number (REG_DWORD).
struct RegistryValue {
  std::u16string name;
  std::variant<std::u16string, uint32_t> value;
  bool operator==(const RegistryValue&) const = default;
};

// The answers of the removal's confirmation.
struct RemovalAnswer {
  bool remove = false;
  bool with_user_files = false;  // 「追加した四文字言葉と設定も削除する」 ticked
};

// What the installer asks of the system besides files.
class SetupSystem {
 public:
  virtual ~SetupSystem() = default;
  virtual std::u16string WindowsDirectory() = 0;
  // The running installer's own file.
  virtual std::u16string SelfPath() = 0;
  virtual void ShowMessage(const std::u16string& text) = 0;
  // The success message, with a button that opens the screen saver settings; true when the
  // user chose it.
  virtual bool ShowInstalledMessage(const std::u16string& text) = 0;
  virtual RemovalAnswer ConfirmRemoval() = 0;
  // Opens a file with its associated program, or starts a program, with the rights of the
  // signed-in user rather than the installer's; not checked.
  virtual void OpenDocument(const std::u16string& path) = 0;
  virtual void RunAsUser(const std::u16string& program, const std::u16string& parameters) = 0;
  // Closes the window, which ends the program.
  virtual void CloseWindow() = 0;

  // The saver's entry in Windows' list of installed apps (HKLM, the Uninstall key).
  virtual bool WriteUninstallEntry(const std::vector<RegistryValue>& values) = 0;
  virtual std::optional<uint32_t> ReadUninstallNumber(const std::u16string& name) = 0;
  // True when the entry is gone afterwards (also when there was none).
  virtual bool DeleteUninstallEntry() = 0;
  // Windows' current screen saver (HKCU\Control Panel\Desktop, SCRNSAVE.EXE) as a long path;
  // empty when none is set.
  virtual std::u16string CurrentScreenSaver() = 0;
  virtual bool ClearScreenSaver() = 0;
  // Writes the silent run's log (%TEMP%\KumoyomiSaverSetUp.log), one line a failure.
  virtual void WriteLog(const std::vector<std::u16string>& lines) = 0;
};

inline constexpr std::u16string_view kSetupCaption = u"くもよみセーバーのインストール";
inline constexpr std::u16string_view kSetupLabel =
    u"くもよみセーバーのインストールを開始します。\r「インストール」ボタンを押してください。";
inline constexpr std::u16string_view kInstallButton = u"インストール";
inline constexpr std::u16string_view kCancelButton = u"キャンセル";
inline constexpr std::u16string_view kInstalledMessage =
    u"くもよみセーバーをインストールしました。\r「設定」→「個人用設定」→「ロック画面」→\r"
    u"「スクリーン セーバー」で「くもよみセーバー」を\r選んでください。";
inline constexpr std::u16string_view kOpenSettingsButton = u"スクリーン セーバーの設定を開く";
inline constexpr std::u16string_view kFailedMessage = u"くもよみセーバーのインストールに失敗しました。";
inline constexpr std::u16string_view kRemovalCaption = u"くもよみセーバーの削除";
inline constexpr std::u16string_view kRemovalQuestion = u"くもよみセーバーを削除しますか？";
inline constexpr std::u16string_view kRemovalUserFiles = u"追加した四文字言葉と設定も削除する";
inline constexpr std::u16string_view kRemoveButton = u"削除";
inline constexpr std::u16string_view kRemovedMessage = u"くもよみセーバーを削除しました。";
inline constexpr std::u16string_view kRemovedAtRestartMessage =
    u"くもよみセーバーを削除しました。\r使用中のファイルは、次に Windows を起動したときに削除されます。";
inline constexpr std::u16string_view kRemovalFailedMessage = u"くもよみセーバーの削除に失敗しました。";
// One command a line, each short enough for the narrowest message box (a 640 x 480 screen),
// so that Windows never breaks a line inside a switch.
inline constexpr std::u16string_view kUsageMessage =
    u"使い方:\r"
    u"KumoyomiSaverSetUp.exe\r　インストールします。\r"
    u"KumoyomiSaverSetUp.exe /S\r　画面を出さずにインストールします。\r"
    u"KumoyomiSaverSetUp.exe /uninstall\r　削除します。\r"
    u"KumoyomiSaverSetUp.exe /uninstall /S\r　画面を出さずに削除します。";

// The entry's key under HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall.
inline constexpr std::u16string_view kUninstallKeyName = u"KumoyomiSaver";
inline constexpr std::u16string_view kDisplayVersion = u"1.0.0";
inline constexpr std::u16string_view kPublisher = u"MarlinBenchWorks";
inline constexpr std::u16string_view kSetupFileName = u"KumoyomiSaverSetUp.exe";
inline constexpr std::u16string_view kLogFileName = u"KumoyomiSaverSetUp.log";
// Our own value in the entry: 1 when this installation put VBMP3.dll into the Windows folder.
inline constexpr std::u16string_view kOwnsLibraryValue = u"InstalledVBMP3";

// Exit codes of the program; a run that fails ends with the code of its first failure.
enum class ExitCode : int {
  kSuccess = 0,
  kUsage = 1,            // an unknown switch: nothing was changed
  kNoWindowsDir = 2,     // the system gave no Windows directory
  kFolder = 3,           // a folder could not be created
  kFile = 4,             // a data file, the help text, the idioms or the MP3 library could not be copied
  kSaver = 5,            // the saver could not be copied (or is missing beside the installer)
  kRegistration = 6,     // the installed-apps entry or the installer's own copy could not be written
  kRemoval = 7,          // a file could not be removed, not even at the next start
  kCancelled = 8,        // the user declined the removal
};

// What the command line asks for.
enum class SetupMode { kWindow, kInstallSilent, kUninstall, kUninstallSilent, kUsage };
struct SetupRequest {
  SetupMode mode = SetupMode::kWindow;
  bool silent = false;  // also for kUsage: the usage goes to the log, not a window
};
// Switches are matched without regard to case: /S, /uninstall; "-" works as "/" does.
SetupRequest ParseSetupArgs(const std::vector<std::u16string>& args);

// What an existing destination does to a copy.
enum class Existing {
  kReplaced,
  kKept,
  // Kept only when it is a 64-bit Windows library the saver can load; anything else (a
  // 32-bit library of an earlier installation, a damaged file) is replaced.
  kKeptIf64Bit,
};

// What removal does with a copy's destination.
enum class Removed {
  kAlways,
  kWithUserFiles,     // only when the user ticks 「追加した四文字言葉と設定も削除する」
  kIfInstalledHere,   // only when this installation put it there (a library already present stays)
};

struct InstallCopy {
  std::u16string from;
  std::u16string to;
  Existing existing;
  Removed removed;
};

// The seven copies, in the order they are made; the saver itself is last. Removal deletes
// their destinations by the same rows.
std::vector<InstallCopy> InstallCopies(const std::u16string& exe_dir, const std::u16string& windows_dir,
                                       const std::u16string& settings_dir);

enum class CopyResult { kCopied, kKept, kNoSource, kFailed };
// Copies to a temporary name beside the destination, then puts it in place in one step; a
// copy that fails at any point leaves the destination as it was and no temporary file.
CopyResult CopySafely(SetupFileSystem& files, const std::u16string& from, const std::u16string& to,
                      bool keep_existing);
// The temporary name CopySafely writes first.
std::u16string TemporaryNameFor(const std::u16string& to);

// True when bytes start a PE image for x86-64 (IMAGE_FILE_MACHINE_AMD64).
bool IsX64WindowsImage(const std::vector<uint8_t>& head);

class SetupForm {
 public:
  SetupForm(SetupFileSystem& files, SetupSystem& system) : files_(files), system_(system) {}

  // exe_dir: the installer's folder with a trailing "\".
  void FormCreate(std::u16string exe_dir);
  const std::u16string& Label1Caption() const { return label1_caption_; }

  void ButtonInstClick();
  void ButtonCancelClick();

  // The runs without the window; each returns the program's exit code.
  int InstallSilently();
  int Uninstall(bool silent);
  int Usage(bool silent);

  int exit_code() const { return failures_.empty() ? 0 : static_cast<int>(failures_.front().code); }

 private:
  struct Failure {
    ExitCode code;
    std::u16string what;
  };
  // The steps of an installation, messages aside.
  void Install();
  // Copies an earlier layout's file into the new settings folder; the old one goes only
  // once the copy is there.
  void MoveEarlierFile(const std::u16string& data_dir, const std::u16string& settings_dir, std::u16string_view name);
  void Register(const std::u16string& windows_dir, bool owns_library, std::vector<std::u16string> installed);
  // Removes one file now, or at the next start when it is in use; false when neither works.
  void RemoveFile(const std::u16string& path);
  void RemoveFolder(const std::u16string& path);
  void Remove(bool with_user_files);
  void Fail(ExitCode code, std::u16string what);
  void WriteLog();

  SetupFileSystem& files_;
  SetupSystem& system_;
  std::u16string exe_dir_;
  std::u16string label1_caption_;
  std::vector<Failure> failures_;
  bool removed_at_restart_ = false;
};

}  // namespace kumoyomi::setup
