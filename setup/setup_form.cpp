#include "setup/setup_form.h"

#include "base/sha256_stream.h"
#include "base/shipped_files.h"
#include "base/text.h"
#include "saver/settings/settings_dir.h"
#include "saver/settings/show_settings.h"

namespace kumoyomi::setup {
namespace {

// Enough for the DOS header and a PE header at any usual offset.
constexpr size_t kPeHeadBytes = 64 * 1024;

std::u16string Join(std::u16string_view a, std::u16string_view b) {
  return std::u16string(a) + u"\\" + std::u16string(b);
}

std::u16string Quoted(const std::u16string& path) { return u"\"" + path + u"\""; }

// The folder part of a path, without the separator.
std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

std::u16string_view ReasonText(FileError e) {
  switch (e) {
    case FileError::kInUse: return u"ほかのプログラムが使用中です";
    case FileError::kDenied: return u"アクセスが拒否されました";
    case FileError::kDiskFull: return u"ディスクの空きが足りません";
    case FileError::kNotFound: return u"ファイルが見つかりません";
    case FileError::kLink: return u"リンクになっています";
    case FileError::kRead: return u"最後まで読み取れません";
    case FileError::kOther: return u"Windows がエラーを返しました";
    case FileError::kNone: break;
  }
  return u"";
}

// "what: path（reason）"
std::u16string Because(std::u16string_view what, const std::u16string& path, FileError why) {
  // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) on the chain of + here.
  std::u16string out(what);
  out.append(u": ").append(path);
  if (why != FileError::kNone) out.append(u"（").append(ReasonText(why)).append(u"）");
  return out;
}

// Puts the copy CopyToTemporary made for to in its place; when that fails the temporary file goes.
bool PlaceTemporary(SetupFileSystem& files, const std::u16string& to, FileError* why) {
  const std::u16string temp = TemporaryNameFor(to);
  if (files.Replace(temp, to)) return true;
  *why = files.LastError();
  files.Delete(temp);
  return false;
}

// Reads a little-endian number from the highest byte down: 64 86 gives 0x86 first, then 0x8664.
// The caller must have checked that at + bytes lies within b.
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
  const auto in_data = [&](std::u16string_view name) { return src_data + std::u16string(name); };
  return {
      {in_data(kHitWave), Join(data, kHitWave), Existing::kReplaced, Removed::kAlways},
      {in_data(kSeikaiWave), Join(data, kSeikaiWave), Existing::kReplaced, Removed::kAlways},
      {in_data(kArchiveFile), Join(data, kArchiveFile), Existing::kReplaced, Removed::kAlways},
      {in_data(kLargeArchiveFile), Join(data, kLargeArchiveFile), Existing::kReplaced, Removed::kAlways},
      {in_data(kIdiomFile), Join(settings_dir, kIdiomFile), Existing::kKept, Removed::kWithUserFiles},
      {exe_dir + std::u16string(kReadMeFile), Join(data, kReadMeFile), Existing::kReplaced, Removed::kAlways},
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
    if (SameIgnoringAsciiCase(s, u"/S"))
      silent = true;
    else if (SameIgnoringAsciiCase(s, u"/uninstall"))
      uninstall = true;
    else
      unknown = true;
  }
  if (unknown) return {SetupMode::kUsage, silent};
  if (uninstall) return {silent ? SetupMode::kUninstallSilent : SetupMode::kUninstall, silent};
  return {silent ? SetupMode::kInstallSilent : SetupMode::kWindow, silent};
}

std::u16string TemporaryNameFor(const std::u16string& to) { return to + u".kumoyomi-new"; }

CopyResult CopyToTemporary(SetupFileSystem& files, ReadableFile& source, const std::u16string& temp,
                           const std::array<uint8_t, 32>* expected, FileError* why) {
  FileError ignored;
  if (!why) why = &ignored;
  *why = FileError::kNone;
  if (files.FileExists(temp) || files.IsLink(temp)) files.Delete(temp);  // left by a run that was cut short
  std::unique_ptr<WritableFile> out = files.CreateNew(temp);
  if (!out) {
    *why = files.LastError();
    return CopyResult::kFailed;
  }
  Sha256Stream hash;
  std::vector<uint8_t> buffer(1 << 20);
  uint64_t total = 0;
  bool ok = true;
  for (;;) {
    const std::optional<size_t> n = source.Read(buffer.data(), buffer.size());
    if (!n) {
      ok = false, *why = FileError::kRead;
      break;
    }
    if (*n == 0) break;
    hash.Update({buffer.data(), *n});
    total += *n;
    if (!out->Write(buffer.data(), *n)) {
      ok = false, *why = files.LastError();
      break;
    }
  }
  if (!out->Commit() && ok) ok = false, *why = files.LastError();
  out.reset();
  // A read that ended early without saying so (Wine's reads of some files) is no copy.
  if (ok && total != source.Size()) ok = false, *why = FileError::kRead;
  CopyResult result = ok ? CopyResult::kCopied : CopyResult::kFailed;
  if (ok && expected && hash.Finish() != *expected) result = CopyResult::kNotAsBuilt;
  if (result != CopyResult::kCopied) files.Delete(temp);
  return result;
}

CopyResult CopySafely(SetupFileSystem& files, const std::u16string& from, const std::u16string& to,
                      bool keep_existing, FileError* why) {
  FileError ignored;
  if (!why) why = &ignored;
  *why = FileError::kNone;
  if (keep_existing && files.FileExists(to)) return CopyResult::kKept;
  std::unique_ptr<ReadableFile> source = files.OpenToRead(from);
  if (!source) {
    *why = files.LastError();
    return *why == FileError::kNotFound ? CopyResult::kNoSource : CopyResult::kFailed;
  }
  const CopyResult result = CopyToTemporary(files, *source, TemporaryNameFor(to), nullptr, why);
  if (result != CopyResult::kCopied) return result;
  return PlaceTemporary(files, to, why) ? CopyResult::kCopied : CopyResult::kFailed;
}

bool IsX64WindowsImage(const std::vector<uint8_t>& head) {
  // 0x40 bytes cover the whole DOS header, so the four-byte read at 0x3C stays inside the buffer.
  // An unreadable file arrives as an empty head and is refused here.
  if (head.size() < 0x40 || head[0] != 'M' || head[1] != 'Z') return false;
  const uint32_t pe = Le(head, 0x3C, 4);
  // The first test keeps the unsigned subtraction from wrapping. Six bytes are needed: four of
  // signature and two of machine type, so an offset of 0x80 needs a head of at least 134 bytes.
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
    const std::string n = std::to_string(static_cast<int>(f.code));
    std::u16string line(u"[");  // appended, as in Because
    line.append(n.begin(), n.end()).append(u"] ").append(f.what);
    lines.push_back(std::move(line));
  }
  system_.WriteLog(lines);
}

void SetupForm::MoveEarlierFile(const std::u16string& data_dir, const std::u16string& settings_dir,
                                std::u16string_view name) {
  const std::u16string old_file = Join(data_dir, name);
  // Only kCopied permits the deletion. When the copy fails, the old file remains the user's one
  // copy; when there was no old file, nothing happens.
  if (CopySafely(files_, old_file, Join(settings_dir, name), false) == CopyResult::kCopied) files_.Delete(old_file);
}

const std::array<uint8_t, 32>* SetupForm::ShippedDigestOf(const std::u16string& from) const {
  if (from.size() <= exe_dir_.size() || !SameIgnoringAsciiCase(std::u16string_view(from).substr(0, exe_dir_.size()), exe_dir_))
    return nullptr;
  const std::u16string_view name = std::u16string_view(from).substr(exe_dir_.size());
  for (const ShippedDigest& d : shipped_)
    if (SameIgnoringAsciiCase(d.name, name)) return &d.sha256;
  return nullptr;
}

bool SetupForm::IsShipped(const std::u16string& path, const std::u16string& from) {
  const std::array<uint8_t, 32>* expected = ShippedDigestOf(from);
  std::unique_ptr<ReadableFile> file = expected ? files_.OpenToRead(path) : nullptr;
  if (!file) return false;
  Sha256Stream hash;
  std::vector<uint8_t> buffer(1 << 20);
  for (;;) {
    const std::optional<size_t> n = file->Read(buffer.data(), buffer.size());
    if (!n) return false;
    if (*n == 0) break;
    hash.Update({buffer.data(), *n});
  }
  return hash.Finish() == *expected;
}

bool SetupForm::PrepareFolder(const std::u16string& path, FolderAccess access, bool* created) {
  *created = false;
  switch (files_.OpenFolder(path)) {
    case FolderState::kMissing:
      if (files_.CreateFolder(path, access)) {
        *created = true;
        return true;
      }
      Fail(ExitCode::kFolder, Because(u"フォルダーを作れません", path, files_.LastError()));
      return false;
    case FolderState::kOurs:
    case FolderState::kForeignOwner:
      // An earlier installation's folder took "Authenticated Users: Modify" from the drive's
      // root, and one another account made is theirs to re-point: either gets our owner and
      // rights, set through the handle held, so on the very folder that was checked.
      if (files_.SecureFolder(path, access)) return true;
      Fail(ExitCode::kUnsafeFolder, Because(u"フォルダーの権限を設定できません", path, files_.LastError()));
      return false;
    case FolderState::kLink:
      break;
  }
  Fail(ExitCode::kUnsafeFolder, Because(u"フォルダーを使えません", path, FileError::kLink) +
                                    u"\rこのフォルダーを削除してから、もう一度インストールしてください。");
  return false;
}

void SetupForm::Install() {
  // No step is skipped because an earlier one failed: each copy stands on its own.
  failures_.clear();
  saver_in_use_ = false;
  const std::u16string windows_dir = system_.WindowsDirectory();
  if (windows_dir.empty()) {
    // Without it every destination would be relative to wherever the installer runs.
    Fail(ExitCode::kNoWindowsDir, u"Windows フォルダーが分かりません");
    return;
  }
  const std::u16string settings_dir = SettingsDirFromWindowsDir(windows_dir);
  const std::vector<InstallCopy> copies = InstallCopies(exe_dir_, windows_dir, settings_dir);
  // Explorer runs a program opened inside a zip from a temporary folder that holds it alone.
  bool any_source = false;
  for (const InstallCopy& c : copies) any_source = any_source || files_.FileExists(c.from);
  if (!any_source) {
    Fail(ExitCode::kNotExtracted, std::u16string(kNotExtractedMessage));
    return;
  }
  // Removal runs a copy of this very program: the one running, whatever its path names now.
  const std::u16string data_dir = Join(windows_dir, kDataFolder);
  const std::u16string setup_copy = Join(data_dir, kSetupFile);
  const bool from_copy = SameIgnoringAsciiCase(system_.SelfPath(), setup_copy);
  std::unique_ptr<ReadableFile> self = from_copy ? nullptr : system_.OpenSelf();
  if (!from_copy && !self) {
    Fail(ExitCode::kNotAsBuilt, u"インストーラーが起動後に置き換えられました: " + system_.SelfPath() + u"\r" +
                                    std::u16string(kNotAsBuiltAdvice));
    return;
  }
  // The settings folder is one users write in: never through a link, never one they own.
  bool parent_created = false, settings_created = false;
  if (!PrepareFolder(FolderOf(settings_dir), FolderAccess::kAdministrators, &parent_created) ||
      !PrepareFolder(settings_dir, FolderAccess::kUsersFiles, &settings_created))
    return;

  if (!files_.DirectoryExists(data_dir) && !files_.CreateDirectories(data_dir))
    Fail(ExitCode::kFolder, Because(u"フォルダーを作れません", data_dir, files_.LastError()));
  if (settings_created) {
    MoveEarlierFile(data_dir, settings_dir, kIdiomFile);
    MoveEarlierFile(data_dir, settings_dir, kSetteiIniName);
  }

  // The library is ours to remove later if an installation of ours put it there, or if it is
  // the very file we ship (an installation cut short before it could say so).
  const bool owned_before = system_.ReadUninstallNumber(std::u16string(kOwnsLibraryValue)).value_or(0) == 1;
  bool owns_library = false;

  // Every source goes to a temporary name first; only when each is the file the installer
  // was built with does any of them take its place.
  struct Staged {
    CopyResult result = CopyResult::kKept;
    FileError why = FileError::kNone;
  };
  std::vector<Staged> staged(copies.size());
  bool not_as_built = false;
  for (size_t i = 0; i < copies.size(); ++i) {
    const InstallCopy& c = copies[i];
    bool keep = c.existing == Existing::kKept && files_.FileExists(c.to);
    if (c.existing == Existing::kKeptIf64Bit && files_.FileExists(c.to)) {
      const bool ours = IsShipped(c.to, c.from);
      keep = ours || (!owned_before && IsX64WindowsImage(files_.ReadHead(c.to, kPeHeadBytes)));
      if (ours) owns_library = true;
    }
    if (keep) continue;
    std::unique_ptr<ReadableFile> source = files_.OpenToRead(c.from);
    if (!source) {
      staged[i].why = files_.LastError();
      staged[i].result = staged[i].why == FileError::kNotFound ? CopyResult::kNoSource : CopyResult::kFailed;
      continue;
    }
    const std::array<uint8_t, 32>* expected = ShippedDigestOf(c.from);
    staged[i].result = expected ? CopyToTemporary(files_, *source, TemporaryNameFor(c.to), expected, &staged[i].why)
                                : CopyResult::kNotAsBuilt;
    if (staged[i].result == CopyResult::kNotAsBuilt) {
      not_as_built = true;
      Fail(ExitCode::kNotAsBuilt, u"配布されたときと内容が違います: " + c.from);
    }
  }
  if (not_as_built) {
    for (size_t i = 0; i < copies.size(); ++i)
      if (staged[i].result == CopyResult::kCopied) files_.Delete(TemporaryNameFor(copies[i].to));
    failures_.back().what += u"\r" + std::u16string(kNotAsBuiltAdvice);
    return;
  }

  std::vector<std::u16string> installed;
  for (size_t i = 0; i < copies.size(); ++i) {
    const InstallCopy& c = copies[i];
    Staged& s = staged[i];
    const bool is_saver = i + 1 == copies.size();
    if (s.result == CopyResult::kCopied && !PlaceTemporary(files_, c.to, &s.why)) s.result = CopyResult::kFailed;
    if (s.result == CopyResult::kFailed || (is_saver && s.result == CopyResult::kNoSource)) {
      Fail(is_saver ? ExitCode::kSaver : ExitCode::kFile,
           Because(u"コピーできません", s.result == CopyResult::kNoSource ? c.from : c.to, s.why));
      if (is_saver && s.why == FileError::kInUse) saver_in_use_ = true;
    }
    if (c.removed == Removed::kIfInstalledHere && s.result != CopyResult::kKept)
      owns_library = s.result == CopyResult::kCopied || (owned_before && files_.FileExists(c.to));
    if (files_.FileExists(c.to)) installed.push_back(c.to);
  }
  // Registered whenever a saver is in place, so that even a partial installation can be removed.
  if (files_.FileExists(copies.back().to)) Register(windows_dir, owns_library, installed, self.get());
}

void SetupForm::Register(const std::u16string& windows_dir, bool owns_library, std::vector<std::u16string> installed,
                         ReadableFile* self) {
  // Removal runs a copy of the installer kept where only administrators can write: Windows
  // starts it with administrator rights.
  const std::u16string data_dir = Join(windows_dir, kDataFolder);
  const std::u16string setup_copy = Join(data_dir, kSetupFile);
  if (self) {
    FileError why = FileError::kNone;
    if (CopyToTemporary(files_, *self, TemporaryNameFor(setup_copy), nullptr, &why) != CopyResult::kCopied ||
        !PlaceTemporary(files_, setup_copy, &why)) {
      Fail(ExitCode::kRegistration, Because(u"コピーできません", setup_copy, why));
      return;  // an entry without its uninstaller would fail when chosen
    }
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

std::u16string SetupForm::FailureText() const {
  // A failure that has its own advice says it alone.
  for (const Failure& f : failures_)
    if (f.code == ExitCode::kNotExtracted) return f.what;
  std::u16string text(kFailedMessage);
  for (const Failure& f : failures_) text += u"\r" + f.what;
  if (saver_in_use_) text += u"\r\r" + std::u16string(kSaverInUseAdvice);
  return text;
}

void SetupForm::ButtonInstClick() {
  for (;;) {
    Install();
    if (failures_.empty()) break;
    // A saver in use (the screen saver settings' preview holds it) is worth another try.
    if (!system_.ShowError(FailureText(), saver_in_use_) || !saver_in_use_) {
      system_.CloseWindow();
      return;
    }
  }
  if (system_.ShowInstalledMessage(std::u16string(kInstalledMessage)) &&
      !system_.RunAsUser(u"control.exe", u"desk.cpl,,@screensaver"))
    system_.ShowMessage(std::u16string(kSettingsNotOpened));
  // Never opened with the installer's rights: where there is no desktop shell to open it as
  // the user, the message says where the help is.
  if (!system_.OpenDocument(exe_dir_ + std::u16string(kReadMeFile)))
    system_.ShowMessage(std::u16string(kReadMeElsewhere) +
                        Join(Join(system_.WindowsDirectory(), kDataFolder), kReadMeFile));
  system_.CloseWindow();
}

void SetupForm::ButtonCancelClick() { system_.CloseWindow(); }

int SetupForm::InstallSilently() {
  Install();
  // Written after a success too, with no lines, so an earlier run's failures do not linger in the
  // log.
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
  // Returned directly, because the branch with a window records no failure and exit_code() would
  // give 0.
  return static_cast<int>(ExitCode::kUsage);
}

void SetupForm::RemoveFile(const std::u16string& path) {
  if (files_.IsLink(path)) {
    // Planted in a folder users write in: what it points at is not ours.
    Fail(ExitCode::kUnsafeFolder, Because(u"削除しません", path, FileError::kLink));
    return;
  }
  if (!files_.FileExists(path) || files_.Delete(path)) return;
  // In use (the preview pane or a running show holds the saver; removal runs from its own
  // copy). A running program can still be renamed: moved aside, it goes at the next start
  // without taking a reinstallation's file of the same name with it.
  const std::u16string parked = path + u".kumoyomi-removed";
  const bool moved = files_.Replace(path, parked);
  if (!files_.DeleteAtRestart(moved ? parked : path)) {
    Fail(ExitCode::kRemoval, Because(u"削除できません", path, files_.LastError()));
    return;
  }
  if (!SameIgnoringAsciiCase(path, system_.SelfPath())) removed_at_restart_ = true;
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
  const std::u16string settings_parent = FolderOf(settings_dir);
  const std::vector<InstallCopy> copies = InstallCopies(exe_dir_, windows_dir, settings_dir);

  // Nothing inside a folder that is a link is touched; a plain one is held from here on.
  const FolderState parent_state = files_.OpenFolder(settings_parent);
  const bool settings_usable =
      parent_state != FolderState::kLink && files_.OpenFolder(settings_dir) != FolderState::kLink;
  if (!settings_usable)
    Fail(ExitCode::kUnsafeFolder, Because(u"中のファイルは削除しません", settings_dir, FileError::kLink));
  auto usable = [&](const std::u16string& path) { return settings_usable || !SameIgnoringAsciiCase(FolderOf(path), settings_dir); };

  // Windows must not point at a saver that is gone.
  if (SameIgnoringAsciiCase(system_.CurrentScreenSaver(), copies.back().to) && !system_.ClearScreenSaver())
    Fail(ExitCode::kRemoval, u"スクリーン セーバーの設定を戻せません");

  // The library is ours if the entry says so, or if it is the very file we ship.
  bool owns_library = system_.ReadUninstallNumber(std::u16string(kOwnsLibraryValue)).value_or(0) == 1;
  for (const InstallCopy& c : copies)
    if (c.removed == Removed::kIfInstalledHere && !owns_library) owns_library = IsShipped(c.to, c.from);
  for (const InstallCopy& c : copies) {
    if (!usable(c.to)) continue;
    // An installation cut short leaves its temporary copies: always ours.
    RemoveFile(TemporaryNameFor(c.to));
    if (c.removed == Removed::kAlways || (c.removed == Removed::kIfInstalledHere && owns_library) ||
        (c.removed == Removed::kWithUserFiles && with_user_files))
      RemoveFile(c.to);
  }
  RemoveFile(TemporaryNameFor(Join(data_dir, kSetupFile)));
  RemoveFile(Join(data_dir, kSetupFile));
  RemoveFolder(data_dir);
  if (with_user_files && settings_usable) {
    RemoveFile(SetteiIniPath(settings_dir));
    RemoveFolder(settings_dir);
    if (files_.DirectoryExists(settings_parent))
      files_.DeleteEmptyFolder(settings_parent);  // only when nothing else is in it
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
    if (failures_.empty()) {
      system_.ShowMessage(std::u16string(removed_at_restart_ ? kRemovedAtRestartMessage : kRemovedMessage));
    } else {
      std::u16string text(kRemovalFailedMessage);
      for (const Failure& f : failures_) text += u"\r" + f.what;
      system_.ShowError(text, false);
    }
  }
  return exit_code();
}

}  // namespace kumoyomi::setup
