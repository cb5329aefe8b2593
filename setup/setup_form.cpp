#include "setup/setup_form.h"

#include "saver/settings/settings_dir.h"
#include "saver/settings/show_settings.h"

namespace kumoyomi::setup {
namespace {

constexpr std::u16string_view kDataFolder = u"KumoyomiSaverData";
constexpr std::u16string_view kIdiomFile = u"追加問題.txt";
// Enough for the DOS header and a PE header at any usual offset.
constexpr size_t kPeHeadBytes = 64 * 1024;

std::u16string Join(std::u16string_view a, std::u16string_view b) {
  return std::u16string(a) + u"\\" + std::u16string(b);
}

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
      {src_data + u"hit.wav", Join(data, u"hit.wav"), Existing::kReplaced},
      {src_data + u"seikai.wav", Join(data, u"seikai.wav"), Existing::kReplaced},
      {src_data + u"data.qda", Join(data, u"data.qda"), Existing::kReplaced},
      {src_data + std::u16string(kIdiomFile), Join(settings_dir, kIdiomFile), Existing::kKept},
      {exe_dir + u"ReadMe.txt", Join(data, u"ReadMe.txt"), Existing::kReplaced},
      {exe_dir + u"VBMP3.dll", Join(windows_dir, u"VBMP3.dll"), Existing::kKeptIf64Bit},
      {exe_dir + u"くもよみセーバー.scr", Join(windows_dir, u"くもよみセーバー.scr"), Existing::kReplaced},
  };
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

void SetupForm::MoveEarlierFile(const std::u16string& data_dir, const std::u16string& settings_dir,
                                std::u16string_view name) {
  const std::u16string old_file = Join(data_dir, name);
  if (!files_.FileExists(old_file)) return;
  if (files_.Copy(old_file, Join(settings_dir, name), false)) files_.Delete(old_file);
}

void SetupForm::ButtonInstClick() {
  // No step is skipped because an earlier one failed: each copy stands on its own.
  const std::u16string windows_dir = system_.WindowsDirectory();
  if (windows_dir.empty()) {
    // Without it every destination would be relative to wherever the installer runs.
    system_.ShowMessage(std::u16string(kFailedMessage));
    system_.CloseWindow();
    return;
  }
  const std::u16string data_dir = Join(windows_dir, kDataFolder);
  if (!files_.DirectoryExists(data_dir)) files_.CreateDirectories(data_dir);

  const std::u16string settings_dir = SettingsDirFromWindowsDir(windows_dir);
  if (!files_.DirectoryExists(settings_dir)) {
    files_.CreateDirectories(settings_dir);
    MoveEarlierFile(data_dir, settings_dir, kIdiomFile);
    MoveEarlierFile(data_dir, settings_dir, kSetteiIniName);
  }

  bool saver_copied = false;
  for (const InstallCopy& c : InstallCopies(exe_dir_, windows_dir, settings_dir)) {
    bool keep = c.existing == Existing::kKept;
    if (c.existing == Existing::kKeptIf64Bit)
      keep = files_.FileExists(c.to) && IsX64WindowsImage(files_.ReadHead(c.to, kPeHeadBytes));
    saver_copied = files_.Copy(c.from, c.to, keep);  // the last one, the saver, decides
  }

  if (saver_copied) {
    system_.ShowMessage(std::u16string(kInstalledMessage));
    system_.OpenDocument(exe_dir_ + u"ReadMe.txt");
  } else {
    system_.ShowMessage(std::u16string(kFailedMessage));
  }
  system_.CloseWindow();
}

void SetupForm::ButtonCancelClick() { system_.CloseWindow(); }

}  // namespace kumoyomi::setup
