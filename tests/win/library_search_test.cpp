// Where the programs take their libraries from once their start-up helper has run: a library
// put beside the program is not loaded by its bare name.
#include "base/library_search_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win_host_win.h"

namespace kumoyomi {
namespace {

TEST(LibrarySearch, ALibraryBesideTheProgramIsNotLoadedByItsName) {
  // A stand-in under a name no test has loaded (a loaded module is found by name wherever it
  // came from), only beside this program: the standard search order looks there first.
  const std::u16string dir = WinHost().ExeDir();
  const std::wstring name = L"kumoyomi_beside_" + std::to_wstring(GetCurrentProcessId()) + L".dll";
  const std::wstring beside = std::wstring(dir.begin(), dir.end()) + name;
  ASSERT_TRUE(CopyFileW((std::wstring(dir.begin(), dir.end()) + L"vbmp3_other.dll").c_str(), beside.c_str(), FALSE));
  LoadLibrariesFromSystemOnly();
  HMODULE loaded = LoadLibraryW(name.c_str());
  EXPECT_EQ(loaded, nullptr) << "a library beside the program was loaded by its name";
  if (loaded) FreeLibrary(loaded);
  // Still loaded where it is named by its full path (the saver's own VBMP3.dll).
  HMODULE named = LoadLibraryExW(beside.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  EXPECT_NE(named, nullptr);
  if (named) FreeLibrary(named);
  DeleteFileW(beside.c_str());
}

}  // namespace
}  // namespace kumoyomi
