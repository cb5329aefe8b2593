#pragma once
// The installer as a portable object: its texts, what its two buttons do to the file system,
// its removal and its silent runs. The Win32 side (setup_window_win.cpp, entry_win.cpp) shows
// it and forwards clicks and the command line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kumoyomi::setup {

// A source opened for reading with read sharing only: while it is open nobody can write,
// rename or delete it.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Up to n bytes; 0 at the end; std::nullopt on a read error.
  virtual std::optional<size_t> Read(uint8_t* into, size_t n) = 0;
  // The size the file had when it was opened.
  virtual uint64_t Size() = 0;
};

// A new file being written.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual bool Write(const uint8_t* bytes, size_t n) = 0;
  // Flushes and closes it; false when the bytes may not all be on the disk.
  virtual bool Commit() = 0;
};

// What lies at a folder's path, seen without following a link.
enum class FolderState {
  kMissing,
  kOurs,          // a plain folder owned by Administrators or SYSTEM
  kForeignOwner,  // a plain folder another account owns
  kLink,          // a junction, a symbolic link or another reparse point (or a file)
};

// Who may do what in a folder the installer creates or takes over.
enum class FolderAccess {
  kAdministrators,  // Administrators and SYSTEM full control, Users read (MarlinBenchWorks)
  kUsersFiles,      // ... and Users create, write and delete the files inside (the settings folder)
};

// Why a file call failed, as far as the system said.
enum class FileError { kNone, kInUse, kDenied, kDiskFull, kNotFound, kLink, kRead, kOther };

// The file calls the installation needs. Paths are Windows paths. No call follows a link in
// the place of the file it names: it refuses it (FileError::kLink).
class SetupFileSystem {
 public:
  virtual ~SetupFileSystem() = default;
  virtual bool DirectoryExists(const std::u16string& path) = 0;
  // Creates the folder and every missing parent (in the Windows folder, whose rights it inherits).
  virtual bool CreateDirectories(const std::u16string& path) = 0;
  // Looks at a folder a user could have made or replaced. A plain folder is held open from then
  // on (it can be neither renamed nor deleted), and every later call on a path directly inside
  // it goes through that handle.
  virtual FolderState OpenFolder(const std::u16string& path) = 0;
  // Creates a folder with the security descriptor of access, and holds it as OpenFolder does.
  virtual bool CreateFolder(const std::u16string& path, FolderAccess access) = 0;
  // Makes Administrators the owner of a held folder and gives it the descriptor of access.
  virtual bool SecureFolder(const std::u16string& path, FolderAccess access) = 0;
  // A plain file (not a folder, not a link).
  virtual bool FileExists(const std::u16string& path) = 0;
  // A reparse point (junction, symbolic link) in the place of a file or folder.
  virtual bool IsLink(const std::u16string& path) = 0;
  // nullptr when it cannot be opened (LastError says why).
  virtual std::unique_ptr<ReadableFile> OpenToRead(const std::u16string& path) = 0;
  // A file that does not exist yet; nullptr when one does or it cannot be made.
  virtual std::unique_ptr<WritableFile> CreateNew(const std::u16string& path) = 0;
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
  // Why the last call that failed failed.
  virtual FileError LastError() = 0;
};

// The SHA-256 of a file the installer ships, by its path in the distribution folder
// ("KumoyomiSaverData\\hit.wav"); the build makes the table from the files it made.
struct ShippedDigest {
  std::u16string_view name;
  std::array<uint8_t, 32> sha256;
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
  // The path the running installer was started from.
  virtual std::u16string SelfPath() = 0;
  // The running installer's own file, held open since the program started (so it could be
  // neither renamed nor replaced), read from its start; nullptr when the file held is not the
  // one the program runs from (volume serial and file index differ).
  virtual std::unique_ptr<ReadableFile> OpenSelf() = 0;
  virtual void ShowMessage(const std::u16string& text) = 0;
  // A failure, with the error icon; with retry, 再試行 and キャンセル buttons: true for 再試行.
  virtual bool ShowError(const std::u16string& text, bool retry) = 0;
  // The success message, with a button that opens the screen saver settings; true when the
  // user chose it.
  virtual bool ShowInstalledMessage(const std::u16string& text) = 0;
  virtual RemovalAnswer ConfirmRemoval() = 0;
  // Opens a file with its associated program, or starts a program, with the rights of the
  // signed-in user through the desktop's shell, never with the installer's; false when that
  // is not possible.
  virtual bool OpenDocument(const std::u16string& path) = 0;
  virtual bool RunAsUser(const std::u16string& program, const std::u16string& parameters) = 0;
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
inline constexpr std::u16string_view kNotExtractedMessage =
    u"ZIP ファイルの中から起動されたため、インストールできません。\r"
    u"ZIP ファイルを右クリックして「すべて展開」を選び、\r展開したフォルダーの KumoyomiSaverSetUp.exe を起動してください。";
inline constexpr std::u16string_view kSaverInUseAdvice =
    u"くもよみセーバーが使用中です。\r「スクリーン セーバーの設定」を閉じてから、「再試行」を押してください。";
inline constexpr std::u16string_view kNotAsBuiltAdvice =
    u"配布ファイルが変わっています。\rくもよみセーバーをダウンロードし直し、ZIP ファイルを展開し直してください。";
inline constexpr std::u16string_view kReadMeElsewhere = u"説明書を開けませんでした。説明書はここにあります:\r";
inline constexpr std::u16string_view kSettingsNotOpened =
    u"スクリーン セーバーの設定を開けませんでした。\r「設定」→「個人用設定」→「ロック画面」→\r「スクリーン セーバー」から開いてください。";
inline constexpr std::u16string_view kRetryButton = u"再試行";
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
  kNotAsBuilt = 9,       // a file of the distribution (or the installer) is not the one it was built with
  kUnsafeFolder = 10,    // the settings folder (or a file in it) is a link, or its rights cannot be set
  kNotExtracted = 11,    // started from inside the zip: nothing beside the installer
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

enum class CopyResult { kCopied, kKept, kNoSource, kFailed, kNotAsBuilt };
// Copies an opened source to a temporary name beside the destination (temp), hashing it as it
// is read; kNotAsBuilt when expected is given and the digest differs. Leaves no temporary
// file unless it returns kCopied.
CopyResult CopyToTemporary(SetupFileSystem& files, ReadableFile& source, const std::u16string& temp,
                           const std::array<uint8_t, 32>* expected, FileError* why);
// CopyToTemporary, then puts it in place in one step; a copy that fails at any point leaves
// the destination as it was and no temporary file.
CopyResult CopySafely(SetupFileSystem& files, const std::u16string& from, const std::u16string& to,
                      bool keep_existing, FileError* why = nullptr);
// The temporary name CopySafely writes first.
std::u16string TemporaryNameFor(const std::u16string& to);

// True when bytes start a PE image for x86-64 (IMAGE_FILE_MACHINE_AMD64).
bool IsX64WindowsImage(const std::vector<uint8_t>& head);

class SetupForm {
 public:
  // shipped: the digests of the files the installer was built with.
  SetupForm(SetupFileSystem& files, SetupSystem& system, std::span<const ShippedDigest> shipped)
      : files_(files), system_(system), shipped_(shipped) {}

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
  // Checks (or creates) a folder a user could have made; false when it must not be used.
  bool PrepareFolder(const std::u16string& path, FolderAccess access, bool* created);
  const std::array<uint8_t, 32>* ShippedDigestOf(const std::u16string& from) const;
  // True when the file's content is the one this installer ships as name.
  bool IsShipped(const std::u16string& path, const std::u16string& from);
  // The failure message of the window: what failed and why, and what to do.
  std::u16string FailureText() const;
  // Copies an earlier layout's file into the new settings folder; the old one goes only
  // once the copy is there.
  void MoveEarlierFile(const std::u16string& data_dir, const std::u16string& settings_dir, std::u16string_view name);
  void Register(const std::u16string& windows_dir, bool owns_library, std::vector<std::u16string> installed,
                ReadableFile* self);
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
  std::span<const ShippedDigest> shipped_;
  std::vector<Failure> failures_;
  bool removed_at_restart_ = false;
  bool saver_in_use_ = false;
};

}  // namespace kumoyomi::setup
