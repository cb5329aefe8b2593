// The installer's steps on a real folder tree: C:\ of the Windows paths is a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "base/text.h"
#include "setup/setup_form.h"

namespace kumoyomi::setup {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kDist[] = u"C:\\配布\\";
constexpr char16_t kWin[] = u"C:\\WINDOWS";
constexpr char16_t kData[] = u"C:\\WINDOWS\\KumoyomiSaverData";
constexpr char16_t kSettings[] = u"C:\\MarlinBenchWorks\\KumoyomiSaverData";

std::string Pe(uint16_t machine) {
  std::string b(0x200, '\0');
  b[0] = 'M', b[1] = 'Z', b[0x3C] = char(0x80);
  b.replace(0x80, 4, std::string("PE\0\0", 4));
  b[0x84] = char(machine & 0xFF), b[0x85] = char(machine >> 8);
  return b;
}
const std::string kDll64 = Pe(0x8664) + "64-bit";
const std::string kDll32 = Pe(0x014C) + "32-bit";
const std::string kNewDll = Pe(0x8664) + "shipped";

// The file system calls on a temporary tree, with destinations that refuse a copy.
class TreeFileSystem : public SetupFileSystem {
 public:
  TreeFileSystem() {
    root_ = fs::temp_directory_path() / ("kumoyomi_setup_test_" + std::to_string(std::random_device()()));
    fs::create_directories(root_);
  }
  ~TreeFileSystem() override { fs::remove_all(root_); }

  fs::path Local(std::u16string_view windows_path) const {
    std::u16string p(windows_path);
    EXPECT_EQ(p.substr(0, 3), u"C:\\");
    fs::path out = root_ / "C";
    size_t at = 3;
    while (at < p.size()) {
      size_t end = p.find(u'\\', at);
      if (end == std::u16string::npos) end = p.size();
      if (end > at) out /= Utf16ToUtf8(p.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }
  void Write(std::u16string_view path, const std::string& bytes) {
    fs::create_directories(Local(path).parent_path());
    std::ofstream(Local(path), std::ios::binary) << bytes;
  }
  std::optional<std::string> Read(std::u16string_view path) const {
    std::ifstream in(Local(path), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(std::u16string_view path) const { return fs::exists(Local(path)); }
  // Every file under C:\, as Windows-style relative paths.
  std::set<std::string> AllFiles() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root_))
      if (e.is_regular_file()) out.insert(fs::relative(e.path(), root_).string());
    return out;
  }

  bool DirectoryExists(const std::u16string& path) override { return fs::is_directory(Local(path)); }
  bool CreateDirectories(const std::u16string& path) override {
    std::error_code ec;
    fs::create_directories(Local(path), ec);
    return !ec;
  }
  bool FileExists(const std::u16string& path) override { return fs::is_regular_file(Local(path)); }
  bool Copy(const std::u16string& from, const std::u16string& to, bool fail_if_exists) override {
    copies.push_back({from, to, fail_if_exists});
    if (refused.count(to) || !fs::is_regular_file(Local(from))) return false;
    if (fail_if_exists && fs::exists(Local(to))) return false;
    std::error_code ec;
    fs::copy_file(Local(from), Local(to), fs::copy_options::overwrite_existing, ec);
    return !ec;
  }
  bool Delete(const std::u16string& path) override { return fs::remove(Local(path)); }
  std::vector<uint8_t> ReadHead(const std::u16string& path, size_t max_bytes) override {
    const auto bytes = Read(path).value_or("");
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min(bytes.size(), max_bytes));
  }

  struct CopyCall {
    std::u16string from, to;
    bool fail_if_exists;
    bool operator==(const CopyCall&) const = default;
  };
  std::vector<CopyCall> copies;
  std::set<std::u16string> refused;

 private:
  fs::path root_;
};

class RecordingSystem : public SetupSystem {
 public:
  std::u16string WindowsDirectory() override { return kWin; }
  void ShowMessage(const std::u16string& text) override { messages.push_back(text); }
  void OpenDocument(const std::u16string& path) override { opened.push_back(path); }
  void CloseWindow() override { ++closed; }
  std::vector<std::u16string> messages, opened;
  int closed = 0;
};

std::u16string Dist(std::u16string_view name) { return kDist + std::u16string(name); }
std::u16string In(std::u16string_view dir, std::u16string_view name) {
  return std::u16string(dir) + u"\\" + std::u16string(name);
}

// The distribution as it ships, each file holding its own name (the library a real image).
void LayOutDistribution(TreeFileSystem& tree, bool with_saver = true, bool with_dll = true) {
  for (auto name : {u"KumoyomiSaverData\\hit.wav", u"KumoyomiSaverData\\seikai.wav", u"KumoyomiSaverData\\data.qda",
                    u"KumoyomiSaverData\\追加問題.txt", u"ReadMe.txt"})
    tree.Write(Dist(name), "new " + Utf16ToUtf8(name));
  if (with_dll) tree.Write(Dist(u"VBMP3.dll"), kNewDll);
  if (with_saver) tree.Write(Dist(u"くもよみセーバー.scr"), "new saver");
}

// An installation of the current layout, every file of it "old".
void LayOutInstallation(TreeFileSystem& tree, const std::string& dll = kDll64) {
  for (auto name : {u"hit.wav", u"seikai.wav", u"data.qda", u"ReadMe.txt"}) tree.Write(In(kData, name), "old");
  tree.Write(In(kSettings, u"追加問題.txt"), "my idioms");
  tree.Write(In(kSettings, u"settei.ini"), "my settings");
  tree.Write(In(kWin, u"VBMP3.dll"), dll);
  tree.Write(In(kWin, u"くもよみセーバー.scr"), "old saver");
}

std::string Shipped(std::u16string_view name) { return "new KumoyomiSaverData\\" + Utf16ToUtf8(name); }

struct Case {
  const char* name;
  void (*arrange)(TreeFileSystem&);
  std::vector<std::u16string> refused;
  // Expected content of files afterwards; std::nullopt: the file does not exist.
  std::map<std::u16string, std::optional<std::string>> files;
  bool installed;  // the success message (and the help text opened), or the failure message
};

const std::map<std::u16string, std::optional<std::string>> kFreshInstall = {
    {In(kData, u"hit.wav"), Shipped(u"hit.wav")},
    {In(kData, u"seikai.wav"), Shipped(u"seikai.wav")},
    {In(kData, u"data.qda"), Shipped(u"data.qda")},
    {In(kData, u"ReadMe.txt"), "new ReadMe.txt"},
    {In(kSettings, u"追加問題.txt"), Shipped(u"追加問題.txt")},
    {In(kSettings, u"settei.ini"), std::nullopt},
    {In(kWin, u"VBMP3.dll"), kNewDll},
    {In(kWin, u"くもよみセーバー.scr"), "new saver"},
};

using Change = std::pair<std::u16string, std::optional<std::string>>;

template <typename... Changes>
std::map<std::u16string, std::optional<std::string>> FreshWith(Changes... changes) {
  auto m = kFreshInstall;
  for (const Change& c : {Change(changes)...}) m[c.first] = c.second;
  return m;
}

const Case kCases[] = {
    {"first installation", [](TreeFileSystem& t) { LayOutDistribution(t); }, {}, kFreshInstall, true},
    {"reinstallation keeps idioms, settings and the 64-bit library",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t); }, {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"},
               Change{In(kWin, u"VBMP3.dll"), kDll64}),
     true},
    {"a 32-bit library of an earlier installation is replaced",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t, kDll32); }, {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"}),
     true},
    {"a library that is no Windows image is replaced",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t, "MZ"); }, {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"}),
     true},
    {"without a library to ship, a 32-bit one stays",
     [](TreeFileSystem& t) { LayOutDistribution(t, true, false), LayOutInstallation(t, kDll32); }, {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"},
               Change{In(kWin, u"VBMP3.dll"), kDll32}),
     true},
    {"without a library to ship, the rest installs",
     [](TreeFileSystem& t) { LayOutDistribution(t, true, false); }, {},
     FreshWith(Change{In(kWin, u"VBMP3.dll"), std::nullopt}), true},
    {"an earlier layout moves into the new settings folder",
     [](TreeFileSystem& t) {
       LayOutDistribution(t);
       t.Write(In(kData, u"追加問題.txt"), "earlier idioms");
       t.Write(In(kData, u"settei.ini"), "earlier settings");
     },
     {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "earlier idioms"},
               Change{In(kSettings, u"settei.ini"), "earlier settings"}, Change{In(kData, u"追加問題.txt"), std::nullopt},
               Change{In(kData, u"settei.ini"), std::nullopt}),
     true},
    {"an earlier layout stays when the settings folder exists",
     [](TreeFileSystem& t) {
       LayOutDistribution(t);
       t.Write(In(kData, u"追加問題.txt"), "earlier idioms");
       t.Write(In(kData, u"settei.ini"), "earlier settings");
       t.Write(In(kSettings, u"settei.ini"), "my settings");
     },
     {},
     FreshWith(Change{In(kData, u"追加問題.txt"), "earlier idioms"}, Change{In(kData, u"settei.ini"), "earlier settings"},
               Change{In(kSettings, u"settei.ini"), "my settings"}),
     true},
    {"a refused move leaves the earlier file in place",
     [](TreeFileSystem& t) {
       LayOutDistribution(t);
       t.Write(In(kData, u"settei.ini"), "earlier settings");
     },
     {In(kSettings, u"settei.ini")},
     FreshWith(Change{In(kData, u"settei.ini"), "earlier settings"}), true},
    {"a folder without the saver: failure, the rest copied",
     [](TreeFileSystem& t) { LayOutDistribution(t, false); }, {},
     FreshWith(Change{In(kWin, u"くもよみセーバー.scr"), std::nullopt}), false},
    {"a refused copy of a data file fails silently",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t); },
     {In(kData, u"data.qda")},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"},
               Change{In(kWin, u"VBMP3.dll"), kDll64}, Change{In(kData, u"data.qda"), "old"}),
     true},
    {"a refused copy of the saver keeps the old one and reports the failure",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t); },
     {In(kWin, u"くもよみセーバー.scr")},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"},
               Change{In(kWin, u"VBMP3.dll"), kDll64}, Change{In(kWin, u"くもよみセーバー.scr"), "old saver"}),
     false},
};

TEST(SetupForm, InstallCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TreeFileSystem tree;
    RecordingSystem system;
    c.arrange(tree);
    tree.refused.insert(c.refused.begin(), c.refused.end());
    SetupForm form(tree, system);
    form.FormCreate(kDist);
    form.ButtonInstClick();

    for (const auto& [path, content] : c.files) {
      SCOPED_TRACE(Utf16ToUtf8(path));
      EXPECT_EQ(tree.Read(path), content);
    }
    EXPECT_TRUE(tree.DirectoryExists(kData));
    EXPECT_TRUE(tree.DirectoryExists(kSettings));
    if (c.installed) {
      EXPECT_EQ(system.messages, std::vector<std::u16string>{std::u16string(kInstalledMessage)});
      EXPECT_EQ(system.opened, std::vector<std::u16string>{Dist(u"ReadMe.txt")});
    } else {
      EXPECT_EQ(system.messages, std::vector<std::u16string>{std::u16string(kFailedMessage)});
      EXPECT_TRUE(system.opened.empty());
    }
    EXPECT_EQ(system.closed, 1);
  }
}

TEST(SetupForm, CopiesInTheTableOrderWithEachRowsRule) {
  TreeFileSystem tree;
  RecordingSystem system;
  LayOutDistribution(tree);
  LayOutInstallation(tree, kDll32);
  tree.Write(In(kData, u"settei.ini"), "earlier settings");  // not moved: the settings folder exists
  SetupForm form(tree, system);
  form.FormCreate(kDist);
  form.ButtonInstClick();
  using C = TreeFileSystem::CopyCall;
  const std::vector<C> expected = {
      {Dist(u"KumoyomiSaverData\\hit.wav"), In(kData, u"hit.wav"), false},
      {Dist(u"KumoyomiSaverData\\seikai.wav"), In(kData, u"seikai.wav"), false},
      {Dist(u"KumoyomiSaverData\\data.qda"), In(kData, u"data.qda"), false},
      {Dist(u"KumoyomiSaverData\\追加問題.txt"), In(kSettings, u"追加問題.txt"), true},
      {Dist(u"ReadMe.txt"), In(kData, u"ReadMe.txt"), false},
      {Dist(u"VBMP3.dll"), In(kWin, u"VBMP3.dll"), false},  // the 32-bit one is replaced
      {Dist(u"くもよみセーバー.scr"), In(kWin, u"くもよみセーバー.scr"), false},
  };
  EXPECT_EQ(tree.copies, expected);

  // The moves come first, each copy before its delete; a 64-bit library is kept.
  TreeFileSystem earlier;
  LayOutDistribution(earlier);
  earlier.Write(In(kData, u"追加問題.txt"), "earlier idioms");
  earlier.Write(In(kData, u"settei.ini"), "earlier settings");
  earlier.Write(In(kWin, u"VBMP3.dll"), kDll64);
  SetupForm second(earlier, system);
  second.FormCreate(kDist);
  second.ButtonInstClick();
  ASSERT_EQ(earlier.copies.size(), 9u);
  EXPECT_EQ(earlier.copies[0], (C{In(kData, u"追加問題.txt"), In(kSettings, u"追加問題.txt"), false}));
  EXPECT_EQ(earlier.copies[1], (C{In(kData, u"settei.ini"), In(kSettings, u"settei.ini"), false}));
  EXPECT_EQ(earlier.copies[7], (C{Dist(u"VBMP3.dll"), In(kWin, u"VBMP3.dll"), true}));
}

TEST(SetupForm, CancelTouchesNothing) {
  TreeFileSystem tree;
  RecordingSystem system;
  LayOutDistribution(tree);
  const auto before = tree.AllFiles();
  SetupForm form(tree, system);
  form.FormCreate(kDist);
  EXPECT_EQ(form.Label1Caption(), kSetupLabel);
  form.ButtonCancelClick();
  EXPECT_EQ(tree.AllFiles(), before);
  EXPECT_FALSE(tree.DirectoryExists(kData));
  EXPECT_FALSE(tree.DirectoryExists(kSettings));
  EXPECT_TRUE(tree.copies.empty());
  EXPECT_TRUE(system.messages.empty());
  EXPECT_EQ(system.closed, 1);
}

TEST(SetupForm, SettingsFolderBesideTheWindowsDirectory) {
  // The settings folder follows the Windows directory's drive and parent folder.
  struct { const char16_t* windows; const char16_t* settings; } cases[] = {
      {u"C:\\WINDOWS", u"C:\\MarlinBenchWorks\\KumoyomiSaverData"},
      {u"C:\\OS\\Win", u"C:\\OS\\MarlinBenchWorks\\KumoyomiSaverData"},
  };
  for (const auto& c : cases) {
    const auto copies = InstallCopies(kDist, c.windows, c.settings);
    EXPECT_EQ(copies[3].to, In(c.settings, u"追加問題.txt"));
    TreeFileSystem tree;
    struct System : RecordingSystem {
      std::u16string dir;
      std::u16string WindowsDirectory() override { return dir; }
    } system;
    system.dir = c.windows;
    LayOutDistribution(tree);
    SetupForm form(tree, system);
    form.FormCreate(kDist);
    form.ButtonInstClick();
    EXPECT_TRUE(tree.FileExists(In(c.settings, u"追加問題.txt")));
    EXPECT_TRUE(tree.FileExists(In(c.windows, u"くもよみセーバー.scr")));
  }
}

TEST(SetupForm, NoWindowsDirectoryIsAFailureThatCopiesNothing) {
  TreeFileSystem tree;
  struct System : RecordingSystem {
    std::u16string WindowsDirectory() override { return u""; }
  } system;
  LayOutDistribution(tree);
  const auto before = tree.AllFiles();
  SetupForm form(tree, system);
  form.FormCreate(kDist);
  form.ButtonInstClick();
  EXPECT_EQ(tree.AllFiles(), before);
  EXPECT_TRUE(tree.copies.empty());
  EXPECT_EQ(system.messages, std::vector<std::u16string>{std::u16string(kFailedMessage)});
  EXPECT_TRUE(system.opened.empty());
  EXPECT_EQ(system.closed, 1);
}

TEST(SetupForm, RecognisesX64WindowsImages) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::string far_header(0x2000, '\0');
  far_header[0] = 'M', far_header[1] = 'Z', far_header[0x3C] = 0, far_header[0x3D] = 0x10;
  far_header.replace(0x1000, 6, std::string("PE\0\0\x64\x86", 6));
  std::string bad_offset = Pe(0x8664);
  bad_offset[0x3F] = char(0x7F);  // e_lfanew far past the end
  struct { const char* name; std::string head; bool x64; } cases[] = {
      {"x86-64", Pe(0x8664), true},
      {"PE header past the first page", far_header, true},
      {"i386", Pe(0x014C), false},
      {"ARM64", Pe(0xAA64), false},
      {"no MZ", "ZM" + Pe(0x8664).substr(2), false},
      {"no PE signature", std::string(Pe(0x8664)).replace(0x80, 2, "NE"), false},
      {"cut before the machine", Pe(0x8664).substr(0, 0x85), false},
      {"offset out of range", bad_offset, false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsX64WindowsImage(bytes(c.head)), c.x64) << c.name;
}

}  // namespace
}  // namespace kumoyomi::setup
