// The Win32 host: clock widening, files, folders and fonts as the show sees them.
#include "platform/win_host_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace kumoyomi {
namespace {

TEST(WinHostClock, WidensAcrossTheWrapOfTheMillisecondCounter) {
  struct Step { uint32_t now; uint64_t widened; };
  const Step steps[] = {
      {0xFFFFFF00u, 0xFFFFFF00u},
      {0xFFFFFFFFu, 0xFFFFFFFFu},
      {0x00000010u, 0x100000010u},  // wrapped
      {0x00000010u, 0x100000010u},  // same reading, no second wrap
      {0x80000000u, 0x180000000u},
      {0x00000001u, 0x200000001u},
  };
  WinHost::Widener widen;
  for (const Step& s : steps) EXPECT_EQ(widen(s.now), s.widened) << std::hex << s.now;
}

TEST(WinHostClock, NowNeverGoesBackwards) {
  WinHost host;
  uint64_t last = host.NowMs();
  for (int i = 0; i < 50; ++i) {
    host.Sleep(1);
    uint64_t now = host.NowMs();
    EXPECT_GE(now, last);
    last = now;
  }
}

class WinHostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = host_.ExeDir();
    path_ = dir_ + u"host_test_file.bin";
    FILE* f = _wfopen(reinterpret_cast<const wchar_t*>(path_.c_str()), L"wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 100000; ++i) std::fputc(i & 0xFF, f);
    std::fclose(f);
  }
  void TearDown() override { _wremove(reinterpret_cast<const wchar_t*>(path_.c_str())); }

  WinHost host_;
  std::u16string dir_, path_;
};

TEST_F(WinHostFiles, ExeDirIsTheProgramsFolderWithABackslash) {
  ASSERT_FALSE(dir_.empty());
  EXPECT_EQ(dir_.back(), u'\\');
  EXPECT_TRUE(host_.FileExists(dir_ + u"win_tests.exe"));
}

TEST_F(WinHostFiles, ReadsWholeFilesAndNothingElse) {
  auto bytes = host_.ReadFile(path_);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 100000u);
  EXPECT_EQ((*bytes)[99999], 99999 & 0xFF);
  EXPECT_FALSE(host_.ReadFile(dir_ + u"no such file.bin"));
  EXPECT_FALSE(host_.ReadFile(dir_));  // a folder
  EXPECT_TRUE(host_.FileExists(path_));
  EXPECT_FALSE(host_.FileExists(dir_.substr(0, dir_.size() - 1)));
  EXPECT_FALSE(host_.FileExists(dir_ + u"no such file.bin"));
}

// Another program holding the file open: an editor or the settings dialog's replace by rename.
// The show shares read, write and delete, so all of them can go on; a file held exclusively
// exists but cannot be read, and reads as empty, never as missing.
TEST_F(WinHostFiles, ReadsFilesThatOthersHoldOpen) {
  struct Case {
    const char* what;
    DWORD access;
    DWORD share;
    bool readable;
  };
  const Case cases[] = {
      {"open for writing, sharing read and write", GENERIC_READ | GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {"open for deletion or renaming", GENERIC_READ | DELETE,
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
      {"open for reading, sharing everything", GENERIC_READ,
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
      {"held exclusively", GENERIC_READ, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE other = CreateFileW(reinterpret_cast<const wchar_t*>(path_.c_str()), c.access, c.share,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const auto bytes = host_.ReadFile(path_);
    CloseHandle(other);
    ASSERT_TRUE(bytes) << "read as missing";
    EXPECT_EQ(bytes->size(), c.readable ? 100000u : 0u);
  }
}

TEST(WinHostSystem, WindowsDirAndFonts) {
  WinHost host;
  const std::u16string windows = host.WindowsDir();
  ASSERT_GE(windows.size(), 3u);
  EXPECT_EQ(windows[1], u':');
  EXPECT_NE(windows.back(), u'\\');
  const std::vector<std::u16string> fonts = host.ScreenFontNames();
  EXPECT_FALSE(fonts.empty());
  EXPECT_EQ(std::set<std::u16string>(fonts.begin(), fonts.end()).size(), fonts.size()) << "duplicates";
}

}  // namespace
}  // namespace kumoyomi
