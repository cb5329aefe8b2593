#pragma once
// The installer's window as a portable object: its texts, and what its two buttons do to
// the file system. The Win32 window (setup_window_win.cpp) shows it and forwards clicks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
  // Copies a file; with fail_if_exists an existing destination makes it fail. A copy that
  // fails, at any point, leaves an existing destination as it was.
  virtual bool Copy(const std::u16string& from, const std::u16string& to, bool fail_if_exists) = 0;
  virtual bool Delete(const std::u16string& path) = 0;
  // The first bytes of a file (fewer if it is shorter); empty when it cannot be read.
  virtual std::vector<uint8_t> ReadHead(const std::u16string& path, size_t max_bytes) = 0;
};

// What the installer asks of the system besides files.
class SetupSystem {
 public:
  virtual ~SetupSystem() = default;
  virtual std::u16string WindowsDirectory() = 0;
  virtual void ShowMessage(const std::u16string& text) = 0;
  // Opens a file with its associated program (the shell's default action); not checked.
  virtual void OpenDocument(const std::u16string& path) = 0;
  // Closes the window, which ends the program.
  virtual void CloseWindow() = 0;
};

inline constexpr std::u16string_view kSetupCaption = u"くもよみセーバーのインストール";
inline constexpr std::u16string_view kSetupLabel =
    u"くもよみセーバーのインストールを開始します。\r「インストール」ボタンを押してください。";
inline constexpr std::u16string_view kInstallButton = u"インストール";
inline constexpr std::u16string_view kCancelButton = u"キャンセル";
inline constexpr std::u16string_view kInstalledMessage =
    u"くもよみセーバーをインストールしました。\r「コントロールパネル」－「画面」(Windows Vista では「個人設定」)－"
    u"「スクリーンセーバー」で\r「くもよみセーバー」 を設定してください。";
inline constexpr std::u16string_view kFailedMessage = u"くもよみセーバーのインストールに失敗しました。";

// What an existing destination does to a copy.
enum class Existing {
  kReplaced,
  kKept,
  // Kept only when it is a 64-bit Windows library the saver can load; anything else (a
  // 32-bit library of an earlier installation, a damaged file) is replaced.
  kKeptIf64Bit,
};

struct InstallCopy {
  std::u16string from;
  std::u16string to;
  Existing existing;
};

// The seven copies, in the order they are made; the saver itself is last.
std::vector<InstallCopy> InstallCopies(const std::u16string& exe_dir, const std::u16string& windows_dir,
                                       const std::u16string& settings_dir);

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

 private:
  // Copies an earlier layout's file into the new settings folder; the old one goes only
  // once the copy is there.
  void MoveEarlierFile(const std::u16string& data_dir, const std::u16string& settings_dir, std::u16string_view name);

  SetupFileSystem& files_;
  SetupSystem& system_;
  std::u16string exe_dir_;
  std::u16string label1_caption_;
};

}  // namespace kumoyomi::setup
