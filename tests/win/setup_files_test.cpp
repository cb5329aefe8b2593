// The installer's file calls on the real Windows file system: a refused copy leaves the
// installed file as it was, and a whole installation into a temporary Windows directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <vector>

#include <aclapi.h>
#include <sddl.h>

#include "base/sha256.h"
#include "setup/setup_file_system_win.h"
#include "setup/setup_form.h"
#include "setup/setup_system_win.h"
#include "tests/native/string_reader.h"

namespace kumoyomi::setup {
namespace {

namespace fs = std::filesystem;

// The setup calls under test take UTF-16 strings, while the tests build their paths with
// std::filesystem.
std::u16string U(const fs::path& p) { return p.u16string(); }

// Creates missing parent folders, so a test can write straight into a tree that does not exist
// yet, and truncates a file already there. The stream is a temporary that closes at the end of its
// statement, so no open handle disturbs the sharing checks that follow.
void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A file that cannot be opened gives nullopt and an empty one gives "", so a comparison with the
// expected bytes also fails when the file is gone.
std::optional<std::string> Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SetupFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps runs apart, and the Japanese folder name sends every path below it
    // through non-ASCII handling.
    root_ = fs::temp_directory_path() / L"セットアップ" / std::to_wstring(std::random_device()());
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload does not throw on a file that cannot be removed, so cleanup does not
    // turn into a test failure.
    fs::remove_all(root_, ec);
  }
  fs::path root_;
  WinSetupFileSystem files_;
};

TEST_F(SetupFilesTest, AFailedCopyLeavesTheInstalledFileIntact) {
  struct Case {
    const char* name;
    bool source_exists;
    CopyResult result;
    // Makes the destination impossible to replace; returns a handle to close afterwards.
    // (A read-only destination is none: it is made writable and replaced.)
    HANDLE (*lock)(const fs::path& dest);
  };
  const Case cases[] = {
      {"destination open without sharing, like a running program", true, CopyResult::kFailed,
       [](const fs::path& d) {
         return CreateFileW(d.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
       }},
      {"missing source", false, CopyResult::kNoSource, [](const fs::path&) { return INVALID_HANDLE_VALUE; }},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path from = root_ / std::to_wstring(i) / L"配布" / L"くもよみセーバー.scr";
    // The increment belongs to this second use of i: both paths of a case share one numbered
    // folder, 0 for the first case and 1 for the second.
    const fs::path to = root_ / std::to_wstring(i++) / L"WINDOWS" / L"くもよみセーバー.scr";
    // Source and installed file differ in both length and letter (256 KiB of 'n', 100 KiB of 'o'),
    // so even a partial overwrite shows in the comparison below.
    if (c.source_exists) Write(from, std::string(256 * 1024, 'n'));
    const std::string installed(100 * 1024, 'o');
    Write(to, installed);
    // Taken after the installed file is written: a handle without sharing would refuse that write
    // too.
    HANDLE held = c.lock(to);
    EXPECT_EQ(CopySafely(files_, U(from), U(to), false), c.result);
    // Must come before the read below, which the unshared handle would refuse, giving nullopt
    // instead of the installed bytes.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_TRUE(Read(to) == installed) << "the installed file changed";
    EXPECT_FALSE(fs::exists(TemporaryNameFor(U(to))));
  }
}

// A source that cannot be read to its end: the system says it holds 4096 bytes, its reads give
// 18 (a Linux sysfs file, seen through Wine's Z: drive). Wine honours no byte-range lock of
// another process on a read, so a locked range cannot make the read fail here.
const fs::path kShortSource = L"Z:\\sys\\class\\net\\lo\\address";

TEST_F(SetupFilesTest, ACopyThatBreaksOffLeavesTheInstalledFileWholeAndNoTemporaryFile) {
  if (!fs::exists(kShortSource) || fs::file_size(kShortSource) != 4096) GTEST_SKIP() << "no short sysfs file";
  // The round over an installed file leaves over\WINDOWS\data.qda in place, and the whole copy
  // after the loop replaces that same file.
  for (bool kept_before : {true, false}) {
    SCOPED_TRACE(kept_before ? "over an installed file" : "first copy");
    const fs::path to = root_ / (kept_before ? L"over" : L"first") / L"WINDOWS" / L"data.qda";
    const std::string installed(300 * 1024, 'o');
    if (kept_before) Write(to, installed);
    // In the first-copy round nothing has made the folder yet. With it there, the failure comes
    // from the short source and not from a missing destination folder.
    fs::create_directories(to.parent_path());
    EXPECT_EQ(CopySafely(files_, U(kShortSource), U(to), false), CopyResult::kFailed);
    EXPECT_TRUE(Read(to) == (kept_before ? std::optional<std::string>(installed) : std::nullopt))
        << "the installed file changed";
    EXPECT_FALSE(fs::exists(TemporaryNameFor(U(to))));
    // Counting the folder's entries also catches a leftover under some name other than the one
    // TemporaryNameFor gives.
    EXPECT_EQ(std::distance(fs::directory_iterator(to.parent_path()), fs::directory_iterator()), kept_before ? 1 : 0);
  }
  // A whole copy replaces the installed file in one step.
  const fs::path from = root_ / L"配布" / L"data.qda", to = root_ / L"over" / L"WINDOWS" / L"data.qda";
  Write(from, std::string(1024 * 1024, 'n'));
  EXPECT_EQ(CopySafely(files_, U(from), U(to), false), CopyResult::kCopied);
  EXPECT_EQ(Read(to), std::string(1024 * 1024, 'n'));
  EXPECT_FALSE(fs::exists(TemporaryNameFor(U(to))));
}

// The real calls, with the destination's attributes noted as the move over it meets them.
class WatchedFileSystem : public WinSetupFileSystem {
 public:
  // One entry for each MoveOver call, in call order; INVALID_FILE_ATTRIBUTES if the destination
  // was absent or could not be queried.
  std::vector<DWORD> met;

 protected:
  // The attributes are taken before the real move, since afterwards the path names the new file
  // and the old one's state is lost.
  bool MoveOver(const std::u16string& from, const std::u16string& to) override {
    met.push_back(GetFileAttributesW(reinterpret_cast<const wchar_t*>(to.c_str())));
    return WinSetupFileSystem::MoveOver(from, to);
  }
};

TEST_F(SetupFilesTest, ReadOnlyFilesBlockNeitherAReinstallationNorTheRemoval) {
  // A distribution from a CD or an extracted archive may carry read-only files, and an earlier
  // installation made from one may have left its copies read-only.
  const fs::path from = root_ / L"配布" / L"data.qda", to = root_ / L"WINDOWS" / L"data.qda";
  Write(from, "new");
  Write(to, "old");
  ASSERT_TRUE(SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_READONLY));
  WatchedFileSystem watched;
  EXPECT_EQ(CopySafely(watched, U(from), U(to), false), CopyResult::kCopied);
  EXPECT_EQ(Read(to), "new");
  // Windows refuses to move over a read-only file (Wine does not): it is writable by then.
  ASSERT_EQ(watched.met.size(), 1u);
  // INVALID_FILE_ATTRIBUTES has all bits set, the read-only bit among them, so this check
  // separates a destination that was missing from one that was still read-only.
  EXPECT_NE(watched.met[0], INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(watched.met[0] & FILE_ATTRIBUTE_READONLY, 0u) << "moved over a read-only file";
  // The source was read-only as well, and that attribute must not travel to the installed copy.
  EXPECT_EQ(GetFileAttributesW(to.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ASSERT_TRUE(SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(files_.Delete(U(to)));
  EXPECT_FALSE(fs::exists(to));
  // The copy leaves its source read-only; this clears the attribute before TearDown removes the
  // tree.
  SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SetupFilesTest, RemovalCalls) {
  const fs::path dir = root_ / L"削除";
  Write(dir / L"f.bin", std::string(5000, 'x'));
  EXPECT_EQ(files_.FileSize(U(dir / L"f.bin")), 5000u);
  // A missing file has no size, which is different from a size of 0.
  EXPECT_EQ(files_.FileSize(U(dir / L"none")), std::nullopt);
  EXPECT_FALSE(files_.DeleteEmptyFolder(U(dir)));  // not empty
  // A file held open without delete sharing, like a running saver, cannot go now.
  HANDLE held = CreateFileW((dir / L"f.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(files_.Delete(U(dir / L"f.bin")));
  CloseHandle(held);
  // The same call that failed above succeeds once the handle is closed, so the open handle was the
  // reason for the refusal.
  EXPECT_TRUE(files_.Delete(U(dir / L"f.bin")));
  EXPECT_TRUE(files_.DeleteEmptyFolder(U(dir)));
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(SetupFilesTest, FoldersFilesAndImages) {
  // A full-width letter, an ASCII letter and Japanese text, three levels of which none exists yet,
  // so one call has to create them all.
  const fs::path deep = root_ / L"ａ" / L"b" / L"追加";
  EXPECT_FALSE(files_.DirectoryExists(U(deep)));
  EXPECT_TRUE(files_.CreateDirectories(U(deep)));
  EXPECT_TRUE(files_.DirectoryExists(U(deep)));
  EXPECT_TRUE(files_.CreateDirectories(U(deep)));  // already there
  EXPECT_FALSE(files_.FileExists(U(deep)));
  Write(deep / L"f.txt", "x");
  EXPECT_TRUE(files_.FileExists(U(deep / L"f.txt")));
  EXPECT_FALSE(files_.DirectoryExists(U(deep / L"f.txt")));
  EXPECT_FALSE(files_.CreateDirectories(U(deep / L"f.txt" / L"sub")));  // a file in the way
  EXPECT_TRUE(files_.Delete(U(deep / L"f.txt")));
  EXPECT_FALSE(files_.FileExists(U(deep / L"f.txt")));

  // This test program is an x86-64 image; a text file is none.
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  // wchar_t is 16 bits wide on Windows, so the path can be passed as char16_t. The head of the
  // file is enough here, as the image's headers stand at its start.
  EXPECT_TRUE(IsX64WindowsImage(files_.ReadHead(reinterpret_cast<const char16_t*>(self), 64 * 1024)));
  // Begins with the two letters of a real image, so a check of that signature alone would wrongly
  // accept it.
  Write(deep / L"t.dll", "MZ not really");
  // The file holds 13 bytes and the limit is 4, so the result stops after "MZ n". The next call's
  // limit is far above the file's size and just yields what there is.
  EXPECT_EQ(files_.ReadHead(U(deep / L"t.dll"), 4), (std::vector<uint8_t>{'M', 'Z', ' ', 'n'}));
  EXPECT_FALSE(IsX64WindowsImage(files_.ReadHead(U(deep / L"t.dll"), 64 * 1024)));
  EXPECT_TRUE(files_.ReadHead(U(deep / L"none.dll"), 64).empty());
}

// Stands in for the parts of the system other than files. The Windows directory is the one given
// to the constructor, and the registry, screen saver and log calls report an answer without
// touching the machine, so the installation test changes files under its temporary folder alone.
class TempSystem : public SetupSystem {
 public:
  explicit TempSystem(std::u16string windows) : windows_(std::move(windows)) {}
  std::u16string WindowsDirectory() override { return windows_; }
  std::u16string SelfPath() override { return self; }
  std::unique_ptr<ReadableFile> OpenSelf() override { return std::make_unique<StringReader>("new"); }
  void ShowMessage(const std::u16string& text) override { messages.push_back(text); }
  // Errors go into the same list as ordinary messages, so a test that expects exactly one message
  // also proves that no error was shown.
  bool ShowError(const std::u16string& text, bool) override {
    messages.push_back(text);
    return false;
  }
  bool ShowInstalledMessage(const std::u16string& text) override {
    messages.push_back(text);
    return false;
  }
  RemovalAnswer ConfirmRemoval() override { return {true, false}; }
  bool OpenDocument(const std::u16string& path) override {
    opened.push_back(path);
    return true;
  }
  bool RunAsUser(const std::u16string&, const std::u16string&) override { return true; }
  void CloseWindow() override {}
  bool WriteUninstallEntry(const std::vector<RegistryValue>&) override { return true; }
  std::optional<uint32_t> ReadUninstallNumber(const std::u16string&) override { return std::nullopt; }
  bool DeleteUninstallEntry() override { return true; }
  std::u16string CurrentScreenSaver() override { return u""; }
  bool ClearScreenSaver() override { return true; }
  void WriteLog(const std::vector<std::u16string>&) override {}
  std::vector<std::u16string> messages, opened;
  std::u16string self;

 private:
  std::u16string windows_;
};

// Runs the form as a user would, from creation to the install button, with real file calls and a
// substitute system. The distribution's files all hold "new" and the earlier ones hold other text,
// so the contents show where each installed file came from.
TEST_F(SetupFilesTest, InstallsOverAnEarlierLayoutWithTheRealCalls) {
  const fs::path dist = root_ / L"配布";
  for (auto name : {L"KumoyomiSaverData\\hit.wav", L"KumoyomiSaverData\\seikai.wav", L"KumoyomiSaverData\\data.qda",
                    L"KumoyomiSaverData\\data_large.qda", L"KumoyomiSaverData\\追加問題.txt", L"ReadMe.txt",
                    L"くもよみセーバー.scr", L"KumoyomiSaverSetUp.exe"})
    Write(dist / name, "new");
  // The extra OS level matters: the settings folder is made beside WINDOWS, not inside it, and so
  // still falls within the test's own folder.
  const fs::path windows = root_ / L"OS" / L"WINDOWS";
  const fs::path data = windows / L"KumoyomiSaverData";
  // The distribution ships a file of this name too. The user's earlier text has to win and move to
  // the settings folder, which the checks below confirm.
  Write(data / L"追加問題.txt", "earlier idioms");
  Write(data / L"settei.ini", "earlier settings");
  Write(windows / L"VBMP3.dll", "32-bit");  // no image: replaced, though nothing ships here
  TempSystem system(U(windows));
  system.self = U(dist / L"KumoyomiSaverSetUp.exe");
  // Every source of the copy table as built holds "new".
  const std::string bytes = "new";
  std::vector<std::u16string> names;
  // Just the source names are used here, so the folders passed in are arbitrary.
  for (const InstallCopy& c : InstallCopies(u"", u"C:\\W", u"C:\\S")) names.push_back(c.from);
  std::vector<ShippedDigest> shipped;
  // The digests have to match the bytes written to the distribution above and those OpenSelf
  // returns, which is why all of them hold the same "new".
  for (const std::u16string& name : names)
    shipped.push_back({name, Sha256({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})});
  SetupForm form(files_, system, shipped);
  form.FormCreate(U(dist) + u"\\");
  form.ButtonInstClick();

  const fs::path settings = root_ / L"OS" / L"MarlinBenchWorks" / L"KumoyomiSaverData";
  EXPECT_EQ(Read(settings / L"追加問題.txt"), "earlier idioms");
  EXPECT_EQ(Read(settings / L"settei.ini"), "earlier settings");
  EXPECT_FALSE(fs::exists(data / L"追加問題.txt"));
  EXPECT_FALSE(fs::exists(data / L"settei.ini"));
  for (auto name : {L"hit.wav", L"seikai.wav", L"data.qda", L"data_large.qda", L"ReadMe.txt"})
    EXPECT_EQ(Read(data / name), "new");
  EXPECT_EQ(Read(windows / L"くもよみセーバー.scr"), "new");
  EXPECT_EQ(Read(windows / L"VBMP3.dll"), "32-bit");  // the missing source changed nothing
  EXPECT_EQ(Read(data / L"KumoyomiSaverSetUp.exe"), "new");  // kept for removal
  EXPECT_EQ(system.messages, std::vector<std::u16string>{std::u16string(kInstalledMessage)});
  EXPECT_EQ(system.opened, std::vector<std::u16string>{U(dist) + u"\\ReadMe.txt"});
}

// What the descriptor of each folder lets Users do to the folder itself, and to the files in it.
TEST(SetupFolderRights, UsersWriteTheFilesButNeverTheFolders) {
  // The three SIDs are allocated by the conversion and released with LocalFree at the end, after
  // the last round has compared against them.
  PSID users = nullptr, admins = nullptr, system = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(L"BU", &users) && ConvertStringSidToSidW(L"BA", &admins) &&
              ConvertStringSidToSidW(L"SY", &system));
  // One access entry can count for the folder, for files created in it, or for both, so the two
  // masks are gathered separately.
  struct Rights {
    ACCESS_MASK folder = 0, files = 0;
  };
  // Joins the masks of all entries for one SID. An entry without inheritance flags counts for the
  // folder, one with OBJECT_INHERIT_ACE for both, and one that adds INHERIT_ONLY_ACE for the files
  // alone.
  auto rights_of = [](PACL acl, PSID who) {
    Rights r;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
      ACCESS_ALLOWED_ACE* ace = nullptr;
      if (!GetAce(acl, i, reinterpret_cast<void**>(&ace))) continue;
      // Joining masks is right only if every entry allows; a deny entry would have to be
      // subtracted, so its presence fails the test.
      EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
      if (!EqualSid(reinterpret_cast<PSID>(&ace->SidStart), who)) continue;
      if (!(ace->Header.AceFlags & INHERIT_ONLY_ACE)) r.folder |= ace->Mask;
      if (ace->Header.AceFlags & OBJECT_INHERIT_ACE) r.files |= ace->Mask;
    }
    return r;
  };
  // Rights over the folder itself: deleting it, changing its permissions, owner or attributes,
  // adding subfolders, and deleting children regardless of their own permissions. Users must hold
  // none of them in either folder.
  constexpr ACCESS_MASK kRepoint = DELETE | WRITE_DAC | WRITE_OWNER | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                   FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA;
  for (FolderAccess access : {FolderAccess::kAdministrators, FolderAccess::kUsersFiles}) {
    SCOPED_TRACE(access == FolderAccess::kAdministrators ? "MarlinBenchWorks" : "the settings folder");
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(FolderDescriptor(access).c_str(),
                                                                     SDDL_REVISION_1, &sd, nullptr));
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorOwner(sd, &owner, &defaulted));
    // A descriptor may carry no DACL or a null one, and both grant everyone full access. They are
    // ruled out here, before rights_of reads through the pointer.
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) && present && dacl);
    ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
    EXPECT_TRUE(EqualSid(owner, admins));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited from the drive's root";
    for (PSID full : {admins, system}) EXPECT_EQ(rights_of(dacl, full).folder & FILE_ALL_ACCESS, FILE_ALL_ACCESS);
    const Rights u = rights_of(dacl, users);
    EXPECT_EQ(u.folder & kRepoint, 0u) << std::hex << u.folder;
    // Without these two rights a user could neither list the folder nor reach what is in it. The
    // cast keeps both sides of the comparison unsigned.
    EXPECT_EQ(u.folder & (FILE_LIST_DIRECTORY | FILE_TRAVERSE), ACCESS_MASK(FILE_LIST_DIRECTORY | FILE_TRAVERSE));
    if (access == FolderAccess::kUsersFiles) {
      // The dialog and the show, running as the user, make, write and replace settei.ini.
      EXPECT_TRUE(u.folder & FILE_ADD_FILE);
      // DELETE has to be granted on the files themselves: replacing or removing one needs it, and
      // the folder withholds FILE_DELETE_CHILD.
      for (ACCESS_MASK m : {ACCESS_MASK(FILE_GENERIC_READ), ACCESS_MASK(FILE_GENERIC_WRITE), ACCESS_MASK(DELETE)})
        EXPECT_EQ(u.files & m, m) << std::hex << m;
      // Users may change a file's contents but not who has access to it.
      EXPECT_EQ(u.files & (WRITE_DAC | WRITE_OWNER), 0u);
      for (PSID full : {admins, system}) EXPECT_EQ(rights_of(dacl, full).files & FILE_ALL_ACCESS, FILE_ALL_ACCESS);
    } else {
      EXPECT_EQ(u.folder & FILE_ADD_FILE, 0u);
      EXPECT_EQ(u.files, 0u) << "its rights reach nothing else inside";
    }
    // The owner and the DACL point into this block, so they are not freed separately and must not
    // be used after it.
    LocalFree(sd);
  }
  LocalFree(users), LocalFree(admins), LocalFree(system);
}

// Follows one settings folder from creation to removal through a single WinSetupFileSystem, which
// keeps hold of the folders between calls. The order matters: the parent is created before the
// child, and the child is deleted first.
TEST_F(SetupFilesTest, AHeldFolderStaysWhereItWasCheckedAndItsFilesGoThroughItsHandle) {
  const fs::path parent = root_ / L"MarlinBenchWorks", settings = parent / L"KumoyomiSaverData";
  EXPECT_EQ(files_.OpenFolder(U(parent)), FolderState::kMissing);
  ASSERT_TRUE(files_.CreateFolder(U(parent), FolderAccess::kAdministrators));
  ASSERT_TRUE(files_.CreateFolder(U(settings), FolderAccess::kUsersFiles));
  EXPECT_TRUE(files_.SecureFolder(U(settings), FolderAccess::kUsersFiles));
  EXPECT_NE(files_.OpenFolder(U(settings)), FolderState::kLink);
  // Held: neither it nor its parent can be renamed away and replaced.
  EXPECT_FALSE(MoveFileW(settings.c_str(), (parent / L"moved").c_str()));
  EXPECT_FALSE(MoveFileW(parent.c_str(), (root_ / L"moved").c_str()));
  // Its files: made, replaced and deleted relative to the handle.
  const std::u16string ini = U(settings / L"settei.ini"), temp = TemporaryNameFor(ini);
  // Written by plain path, which shows that the hold on the folder does not stop others from
  // making files in it.
  Write(settings / L"settei.ini", "old");
  // The later Replace has to get past this attribute.
  ASSERT_TRUE(SetFileAttributesW((settings / L"settei.ini").c_str(), FILE_ATTRIBUTE_READONLY));
  std::unique_ptr<WritableFile> out = files_.CreateNew(temp);
  ASSERT_TRUE(out);
  // The first writer is still open at this point, and a second request for the same name must
  // yield null rather than share or truncate the file.
  EXPECT_FALSE(files_.CreateNew(temp)) << "a file already there is never opened for writing";
  ASSERT_TRUE(out->Write(reinterpret_cast<const uint8_t*>("new"), 3) && out->Commit());
  EXPECT_TRUE(files_.FileExists(temp));
  EXPECT_FALSE(files_.IsLink(temp));
  // The writer object still exists here, so after Commit it must no longer stand in the way of
  // renaming the file.
  EXPECT_TRUE(files_.Replace(temp, ini));
  EXPECT_EQ(Read(settings / L"settei.ini"), "new");
  EXPECT_FALSE(fs::exists(fs::path(temp)));
  std::unique_ptr<ReadableFile> in = files_.OpenToRead(ini);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Size(), 3u);
  // The reader is released before the deletion, since an open one holds on to its file.
  in.reset();
  EXPECT_TRUE(files_.Delete(ini));
  EXPECT_FALSE(files_.FileExists(ini));
  // Tells a file that is absent from one whose lookup failed for another reason.
  EXPECT_EQ(files_.LastError(), FileError::kNotFound);
  EXPECT_TRUE(files_.DeleteEmptyFolder(U(settings)));
  EXPECT_TRUE(files_.DeleteEmptyFolder(U(parent)));
  EXPECT_FALSE(fs::exists(parent));
  // A file in the place of a folder is no folder to use.
  Write(parent, "a file");
  EXPECT_EQ(files_.OpenFolder(U(parent)), FolderState::kLink);
}

TEST_F(SetupFilesTest, ASourceBeingCopiedCanBeNeitherWrittenNorRenamed) {
  const fs::path from = root_ / L"配布" / L"くもよみセーバー.scr";
  Write(from, "shipped");
  std::unique_ptr<ReadableFile> source = files_.OpenToRead(U(from));
  ASSERT_TRUE(source);
  // This handle offers every kind of sharing itself, so the refusal can only come from what the
  // open reader does not share.
  HANDLE writer = CreateFileW(from.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_FALSE(MoveFileW(from.c_str(), (root_ / L"配布" / L"moved").c_str()));
  source.reset();
  // The same rename now works, so the reader was what blocked it and not the path or the
  // permissions.
  EXPECT_TRUE(MoveFileW(from.c_str(), (root_ / L"配布" / L"moved").c_str()));
}

TEST(SetupSelf, TheUninstallerComesFromTheRunningProgramsOwnFile) {
  HANDLE self = OpenOwnFile();
  ASSERT_NE(self, INVALID_HANDLE_VALUE);
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  // Held: renaming the running program, the first step of swapping it, fails.
  EXPECT_FALSE(MoveFileW(path, (std::wstring(path) + L".moved").c_str()));
  HWND none = nullptr;
  Win32System system(none, kSetupCaption, self);
  // Both readers come from the same held handle. If the second went on from the position the first
  // reached, it would find nothing left to read.
  for (int twice = 0; twice < 2; ++twice) {
    std::unique_ptr<ReadableFile> reader = system.OpenSelf();
    ASSERT_TRUE(reader);
    std::string bytes(reader->Size(), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
      const auto n = reader->Read(reinterpret_cast<uint8_t*>(bytes.data()) + got, bytes.size() - got);
      // A read may return fewer bytes than asked, hence the loop. A failure or a count of 0 before
      // the stated size ends the test here instead of looping forever.
      ASSERT_TRUE(n && *n > 0);
      got += *n;
    }
    EXPECT_EQ(bytes, Read(path)) << "read from its start each time";
  }
  // Another file held in its place is not the program.
  const fs::path other = fs::temp_directory_path() / L"not-the-program.exe";
  Write(other, "MZ");
  HANDLE wrong = CreateFileW(other.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(SameFile(self, wrong));
  EXPECT_TRUE(SameFile(self, self));
  Win32System swapped(none, kSetupCaption, wrong);
  // The system was given a handle to a different file, and it must return no reader rather than
  // that file's bytes.
  EXPECT_FALSE(swapped.OpenSelf());
  // Closed before the removal, because the handle was opened without delete sharing and would
  // block it.
  CloseHandle(wrong);
  fs::remove(other);
  CloseHandle(self);
}

}  // namespace
}  // namespace kumoyomi::setup
