// Our settei.ini reading and writing against the system's private-profile services, in a
// folder with a Japanese name: each side reads what the other writes, for every kind of key.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "base/text.h"
#include "base/wide_text_win.h"
#include "saver/settings/ini_file.h"
#include "saver/settings/password.h"
#include "saver/settings/profile_text.h"
#include "saver/settings/settings_dir.h"
#include "saver/settings/show_settings.h"

namespace kumoyomi {
namespace {

namespace fs = std::filesystem;

const std::u16string kFont = u"ＭＳ Ｐゴシック";
// 表 and ソ end in a "\" byte, ゾ in a "]" byte, ～ is a code page 932 special.
const std::u16string kMusic = u"D:\\音楽\\表ソ～ゾーン].mid";

// Both sides work on the same file: IniFile through path_, the system calls through wpath_, so
// what one writes the other reads back from disk.
class ProfileDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The system writes a new file in the ANSI code page, so the byte comparisons below hold only
    // where that is 932. A failure here skips the test body, but TearDown still runs, with dir_
    // still empty.
    ASSERT_EQ(GetACP(), 932u) << "run under the Japanese locale (scripts/wine-run)";
    dir_ = fs::temp_directory_path() / L"設定テスト" / std::to_wstring(std::random_device()());
    fs::create_directories(dir_);
    path_ = dir_ / L"settei.ini";
    wpath_ = path_.u16string();
    ASSERT_EQ(fs::path(wpath_), path_);  // the dialog builds its path from UTF-16
  }
  void TearDown() override {
    // The refused-write test leaves the file read-only, which can keep it from being deleted.
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Only our own folder, and the shared parent once empty: other suites may be using it now.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    // fs::remove takes only an empty folder; while another suite still has one in here the refusal
    // goes into ec and is ignored.
    fs::remove(dir_.parent_path(), ec);
  }

  // The system's reads and writes.
  std::u16string SysString(const char16_t* section, const char16_t* key, const char16_t* def = u"(none)") {
    wchar_t buffer[2048];
    // n counts the characters without the terminator. The default "(none)" tells a missing key
    // from one whose value is empty, which gives "".
    const DWORD n = GetPrivateProfileStringW(reinterpret_cast<const wchar_t*>(section),
                                             reinterpret_cast<const wchar_t*>(key),
                                             reinterpret_cast<const wchar_t*>(def), buffer, 2048,
                                             W(wpath_));
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), n);
  }
  int SysInt(const char16_t* section, const char16_t* key, int def) {
    // The service returns an unsigned number; the cast brings a stored -7 back from 4294967289.
    return static_cast<int>(GetPrivateProfileIntW(reinterpret_cast<const wchar_t*>(section),
                                                  reinterpret_cast<const wchar_t*>(key), def, W(wpath_)));
  }
  // A null value deletes the key. The ASSERT here ends only this helper, so the calling test goes
  // on after a failed write.
  void SysWrite(const char16_t* section, const char16_t* key, const char16_t* value) {
    ASSERT_TRUE(WritePrivateProfileStringW(reinterpret_cast<const wchar_t*>(section),
                                           reinterpret_cast<const wchar_t*>(key),
                                           reinterpret_cast<const wchar_t*>(value), W(wpath_)));
  }

  std::string FileBytes() {
    std::ifstream in(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path dir_, path_;
  std::u16string wpath_;
};

// The names are read back in another letter case (font/NAME for Font/Name), and the integer
// defaults differ from the expected values, so a key the system failed to find would show as a
// wrong number.
TEST_F(ProfileDifferentialTest, TheSystemReadsWhatWeWrite) {
  IniFile ours(path_);
  ours.WriteString(u"Font", u"Name", kFont);
  ours.WriteString(u"BGM", u"MusicName", kMusic);
  ours.WriteInteger(u"BGM", u"Settei", 2);
  ours.WriteInteger(u"Test", u"Negative", -7);
  ours.WriteBool(u"Imi", u"Hyoji", true);
  ours.WriteBool(u"Clock", u"Visible", false);
  ours.WriteBool(u"Clock", u"SecondVisible", true);
  // Written on the line before, so this removes a key that exists; the system must then fall back
  // to its defaults, "(none)" and 5.
  ours.DeleteKey(u"Clock", u"SecondVisible");
  ours.WriteString(u"BGM", u"MusicFolda", u"");

  EXPECT_EQ(SysString(u"font", u"NAME"), kFont);
  EXPECT_EQ(SysString(u"BGM", u"MusicName"), kMusic);
  EXPECT_EQ(SysString(u"BGM", u"MusicFolda"), u"");
  EXPECT_EQ(SysInt(u"BGM", u"Settei", 99), 2);
  EXPECT_EQ(SysInt(u"Test", u"Negative", 99), -7);
  EXPECT_EQ(SysInt(u"Imi", u"Hyoji", 0), 1);
  EXPECT_EQ(SysInt(u"Clock", u"Visible", 1), 0);
  EXPECT_EQ(SysString(u"Clock", u"SecondVisible"), u"(none)");
  EXPECT_EQ(SysInt(u"Clock", u"SecondVisible", 5), 5);

  // Shift_JIS bytes whatever the system code page, no byte order mark.
  const std::string bytes = FileBytes();
  EXPECT_NE(bytes.find(Utf16ToSjis(kMusic)), std::string::npos);
  // Font was the first section written to a new file, so its header opens the file with nothing
  // before it, and the line ends in CR.
  EXPECT_EQ(bytes.substr(0, 7), "[Font]\r");
}

TEST_F(ProfileDifferentialTest, WeReadWhatTheSystemWrites) {
  SysWrite(u"Font", u"Name", kFont.c_str());
  SysWrite(u"BGM", u"MusicFolda", kMusic.c_str());
  SysWrite(u"BGM", u"Settei", u"2");
  SysWrite(u"Test", u"Negative", u"-7");
  SysWrite(u"Imi", u"Hyoji", u"1");
  SysWrite(u"Clock", u"Visible", u"0");
  SysWrite(u"Clock", u"SecondVisible", u"1");
  SysWrite(u"Clock", u"SecondVisible", nullptr);  // delete

  // A new file from the system is in the ANSI code page, here 932.
  const std::string bytes = FileBytes();
  EXPECT_NE(bytes.find(Utf16ToSjis(kFont)), std::string::npos);
  EXPECT_NE(bytes.find(Utf16ToSjis(kMusic)), std::string::npos);
  EXPECT_EQ(bytes.find(Utf16ToUtf8(kFont)), std::string::npos);
  EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(bytes.substr(0, 2), "\xFF\xFE");

  const ProfileText ini = IniFile(path_).Read();
  EXPECT_EQ(ini.ReadString(u"FONT", u"name", u"x"), kFont);
  EXPECT_EQ(ini.ReadString(u"BGM", u"MusicFolda", u"x"), kMusic);
  EXPECT_EQ(ini.ReadInteger(u"BGM", u"Settei", 99), 2);
  EXPECT_EQ(ini.ReadInteger(u"Test", u"Negative", 99), -7);
  EXPECT_TRUE(ini.ReadBool(u"Imi", u"Hyoji", false));
  EXPECT_FALSE(ini.ReadBool(u"Clock", u"Visible", true));
  EXPECT_FALSE(ini.KeyExists(u"Clock", u"SecondVisible"));
  // The deleted key was last "1", so KeyExists above is what proves it gone; here the default
  // comes back.
  EXPECT_TRUE(ini.ReadBool(u"Clock", u"SecondVisible", true));

  // The same bytes also go through the saver's own start and deferred settings readers, which must
  // find the values the system wrote.
  const FileRead read = ReadSettingsFileBytes(path_);
  ASSERT_EQ(read.status, FileReadStatus::kRead);
  const std::optional<std::vector<uint8_t>> file = read.bytes;
  const ShowStartSettings start = ReadShowStartSettings(file);
  EXPECT_FALSE(start.ClockVisible);
  EXPECT_EQ(start.FontName, kFont);
  const ShowDeferredSettings deferred = ReadShowDeferredSettings(file);
  EXPECT_TRUE(deferred.MeaningAlways);
  EXPECT_EQ(deferred.BgmSettei, 2);
  EXPECT_EQ(deferred.MusicFolda, kMusic);
}

// Each side edits a file the other has already changed and must keep the other's keys: Four, added
// by us, has to survive the system's later writes to Three and Five.
TEST_F(ProfileDifferentialTest, AlternatingWritersAgreeOnEveryKey) {
  SysWrite(u"A", u"One", u"1");
  SysWrite(u"A", u"Two", u"二");
  SysWrite(u"B", u"Three", u"3");
  IniFile ours(path_);
  // The names differ in case from the system's A and Two, so this must match the existing entry: 二
  // becomes 弐 for both readers.
  ours.WriteString(u"a", u"two", u"弐");  // replaced where it is
  ours.WriteInteger(u"B", u"Four", 4);    // added
  ours.DeleteKey(u"A", u"One");
  SysWrite(u"B", u"Three", u"三");
  SysWrite(u"C", u"Five", u"5");

  struct Key { const char16_t* section; const char16_t* key; std::u16string value; };
  const Key keys[] = {{u"A", u"One", u"(none)"}, {u"A", u"Two", u"弐"}, {u"B", u"Three", u"三"},
                      {u"B", u"Four", u"4"},     {u"C", u"Five", u"5"}};
  // Read after the system's last writes, so 三 and 5 have to come from the file as it now stands.
  const ProfileText ini = ours.Read();
  for (const Key& k : keys) {
    EXPECT_EQ(SysString(k.section, k.key), k.value) << Utf16ToUtf8(k.key);
    EXPECT_EQ(ini.ReadString(k.section, k.key, u"(none)"), k.value) << Utf16ToUtf8(k.key);
  }
}

TEST_F(ProfileDifferentialTest, LegacyPasswordWrittenByTheSystemAndReplacedByUs) {
  // An earlier installation's entry, written through the profile services.
  const std::string word = "Kumo!7";
  SysWrite(u"PassWord", u"Use", u"1");
  SysWrite(u"PassWord", u"ChrCount", u"6");
  // The old form keeps one key per character, named by its index from 0, with the character code
  // plus LegacyOffset as a decimal number: "K" (75) is stored under key 0 as 75 + LegacyOffset.
  for (size_t i = 0; i < word.size(); ++i)
    SysWrite(u"PassWord", Utf8ToUtf16(std::to_string(i)).c_str(),
             Utf8ToUtf16(std::to_string(word[i] + LegacyOffset)).c_str());
  IniFile ours(path_);
  EXPECT_TRUE(VerifyPassWord(LoadPassWord(ours.Read()), word));

  // Storing must replace the old form entirely: ChrCount drops from 6 to 3, and the numbered keys
  // 0 to 5 all go, since any left behind would still spell out part of the old word.
  StorePassWord(ours, "new");
  EXPECT_EQ(SysInt(u"PassWord", u"Use", 0), 1);
  EXPECT_EQ(SysInt(u"PassWord", u"ChrCount", 0), 3);
  EXPECT_EQ(SysString(u"PassWord", u"Salt").size(), 32u);
  EXPECT_GE(SysInt(u"PassWord", u"Iterations", 0), int(kMinPassWordIterations));
  EXPECT_LE(SysInt(u"PassWord", u"Iterations", 0), int(kMaxPassWordIterations));
  EXPECT_EQ(SysString(u"PassWord", u"DerivedKey").size(), 64u);
  EXPECT_EQ(SysString(u"PassWord", u"Hash"), u"(none)");
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(SysString(u"PassWord", Utf8ToUtf16(std::to_string(i)).c_str()), u"(none)") << i;
  const TPassWordEntry entry = LoadPassWord(ours.Read());
  EXPECT_EQ(entry.Form, PassWordForm::kPbkdf2);
  EXPECT_TRUE(VerifyPassWord(entry, "new"));
}

TEST_F(ProfileDifferentialTest, ARefusedWriteNamesTheFile) {
  // This folder is never created, so the write has to fail, and the error must carry the full path
  // for the message.
  IniFile missing_folder(dir_ / L"無い" / L"settei.ini");
  try {
    missing_folder.WriteBool(u"Clock", u"Visible", true);
    FAIL() << "no error";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(e.Message(), (dir_ / L"無い" / L"settei.ini").u16string() + u" に書き込めません");
  }

  // A read-only file: we refuse exactly when the system does. (Wine run by root writes
  // read-only files, Windows does not.)
  IniFile ours(path_);
  // Puts Visible=1 in the file before it is locked, the value that must remain if both writers are
  // refused.
  ours.WriteBool(u"Clock", u"Visible", true);
  ASSERT_TRUE(SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  const bool system_writes = WritePrivateProfileStringW(L"Clock", L"Visible", L"2", W(wpath_));
  bool we_write = true;
  try {
    ours.WriteBool(u"Clock", u"Visible", false);
  } catch (const IniWriteError& e) {
    we_write = false;
    EXPECT_EQ(e.path(), wpath_);
  }
  EXPECT_EQ(we_write, system_writes);
  // The system tried 2 and we tried 0 after it: 0 if our write went through, the first 1 if it was
  // refused.
  EXPECT_EQ(SysInt(u"Clock", u"Visible", 5), we_write ? 0 : 1);
  if (system_writes) std::printf("note: this system writes read-only files\n");
  // The ini file is the only entry in the folder, so neither the good nor the refused write left a
  // temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// settei.ini held open without sharing by another program (a backup tool, a virus scan): a
// reader waits for it, and one that still cannot read it is told so, never handed an empty file.
TEST_F(ProfileDifferentialTest, AHeldFileIsWaitedForAndNeverTakenForAnEmptyOne) {
  const std::string text = "[PassWord]\r\nUse=1\r\nChrCount=3\r\n[Clock]\r\nVisible=0\r\n";
  { std::ofstream(path_, std::ios::binary) << text; }
  // Share mode 0 makes every other open of the file fail until this handle is closed, even from
  // this same process.
  HANDLE held = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const ULONGLONG start = GetTickCount64();
  const FileRead refused = ReadWholeFile(path_, 300);
  EXPECT_EQ(refused.status, FileReadStatus::kUnreadable);
  EXPECT_TRUE(refused.bytes.empty());
  // The wait is 300 ms; 250 leaves room for the coarse steps of the tick count.
  EXPECT_GE(GetTickCount64() - start, 250u) << "it waited before giving up";
  EXPECT_EQ(ReadWholeFile(dir_ / L"none.ini", 300).status, FileReadStatus::kMissing);
  EXPECT_EQ(IniFile(path_).Load(), std::nullopt);
  // A write has to keep the keys already there. Taking the held file for an empty one would leave
  // only [Clock] and lose the password entry.
  EXPECT_THROW(IniFile(path_).WriteBool(u"Clock", u"Visible", true), IniWriteError);

  // Let go within the wait: the read gets the file.
  std::thread release([held] {
    // The handle is closed after half a second, which must fall within the time
    // ReadSettingsFileBytes is ready to wait.
    Sleep(500);
    CloseHandle(held);
  });
  const FileRead read = ReadSettingsFileBytes(path_);
  // Joined before the ASSERT: leaving the test with the thread still joinable would end the whole
  // program.
  release.join();
  ASSERT_EQ(read.status, FileReadStatus::kRead);
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), text) << "nothing was written meanwhile";
}

TEST(SettingsDirOnWindows, FromTheWindowsDirectory) {
  wchar_t windir[MAX_PATH + 1];
  const UINT n = GetWindowsDirectoryW(windir, MAX_PATH + 1);
  ASSERT_GT(n, 0u);
  const std::u16string expected(reinterpret_cast<const char16_t*>(windir), n);
  EXPECT_EQ(WindowsDirectory(), expected);
  EXPECT_EQ(SettingsDir(), SettingsDirFromWindowsDir(expected));
  EXPECT_EQ(SetteiIniPath(SettingsDir()),
            expected.substr(0, 3) + u"MarlinBenchWorks\\KumoyomiSaverData\\settei.ini");  // C:\windows
}

}  // namespace
}  // namespace kumoyomi
