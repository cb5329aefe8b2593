// Folder listing and folder identity on the real file system, as the music walks of the show
// (through the host) and of the settings dialog use them.
#include "platform/folder_listing_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/win_host_win.h"

namespace kumoyomi {
namespace {

namespace fs = std::filesystem;

class FolderListing : public ::testing::Test {
 protected:
  FolderListing() : root_(fs::temp_directory_path() / (L"kumoyomi_folders_" + std::to_wstring(std::random_device()()))) {
    fs::create_directories(root_ / L"sub");
    fs::create_directories(root_ / L"other");
    std::ofstream(root_ / L"Song.Mp3") << "x";
    std::ofstream(root_ / L"sub" / L"a.mid") << "x";
  }
  ~FolderListing() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The Windows path of a name in the test's folder.
  std::u16string Path(const std::wstring& name) const {
    const std::wstring path = root_.wstring() + L"\\" + name;
    return std::u16string(path.begin(), path.end());
  }

  fs::path root_;
};

TEST_F(FolderListing, GivesEveryEntryWithItsKind) {
  WinHost host;
  std::vector<std::u16string> names;
  bool sub_is_folder = false;
  for (const Host::FolderEntry& e : host.ListFolder(Path(L""))) {
    names.push_back(e.name);
    if (e.name == u"sub") sub_is_folder = e.is_folder;
    if (e.name == u"Song.Mp3") {
      EXPECT_FALSE(e.is_folder);
    }
  }
  EXPECT_TRUE(sub_is_folder);
  EXPECT_NE(std::find(names.begin(), names.end(), u"Song.Mp3"), names.end()) << "case kept";
  EXPECT_NE(std::find(names.begin(), names.end(), u".."), names.end());
  EXPECT_TRUE(host.FolderExists(Path(L"sub")));
  EXPECT_FALSE(host.FolderExists(Path(L"Song.Mp3")));
  EXPECT_FALSE(host.FolderExists(Path(L"nothing")));
  EXPECT_TRUE(host.ListFolder(Path(L"nothing\\")).empty());
}

// The walks take a folder they meet a second time for one they have walked: two paths of one
// folder must give one identity, and two folders two.
TEST_F(FolderListing, TwoPathsOfOneFolderGiveOneIdentity) {
  const std::optional<FolderId> sub = IdentifyFolderWin(Path(L"sub\\"));
  ASSERT_TRUE(sub.has_value()) << "a folder is identified";
  for (const wchar_t* same : {L"sub", L"SUB\\", L"other\\..\\sub\\", L".\\sub\\"}) {
    const std::wstring name = same;
    EXPECT_EQ(IdentifyFolderWin(Path(name)), sub) << std::string(name.begin(), name.end());
  }
  const std::optional<FolderId> other = IdentifyFolderWin(Path(L"other\\"));
  ASSERT_TRUE(other.has_value());
  EXPECT_NE(*other, *sub);
  EXPECT_FALSE(IdentifyFolderWin(Path(L"nothing\\")).has_value());
}

}  // namespace
}  // namespace kumoyomi
