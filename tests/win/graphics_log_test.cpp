// The graphics log goes to the first of its files that can be written: beside the program,
// else (the installed saver in the Windows folder, which a user cannot write) the settings folder.
#include "platform/graphics_log_win.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kumoyomi {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GraphicsLog, ALineGoesToTheFirstFileThatCanBeWritten) {
  const fs::path root = fs::temp_directory_path() / L"kumoyomi_graphics_log_test";
  fs::remove_all(root);
  fs::create_directories(root / L"program");
  fs::create_directories(root / L"settings");
  // A folder where the log file should be: it cannot be opened for writing, as a file in a
  // folder without the right to write cannot.
  fs::create_directories(root / L"blocked" / kGraphicsLogName);
  const fs::path program = root / L"program" / kGraphicsLogName, settings = root / L"settings" / kGraphicsLogName;
  const fs::path blocked = root / L"blocked" / kGraphicsLogName, missing = root / L"gone" / kGraphicsLogName;

  const std::string kLine = "IDirect3D9::CreateDevice failed: hr=0x8876086A D3DERR_NOTAVAILABLE";
  struct Case {
    const char* what;
    std::vector<fs::path> paths;
    fs::path lands_in;  // empty: nowhere
  };
  const Case cases[] = {
      {"beside the program", {program, settings}, program},
      {"the program's folder cannot be written", {blocked, settings}, settings},
      {"the program's folder is gone", {missing, settings}, settings},
      {"neither can be written", {blocked, missing}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(program);
    fs::remove(settings);
    std::vector<std::wstring> paths;
    for (const fs::path& p : c.paths) paths.push_back(p.wstring());
    AppendGraphicsLog(paths, kLine);
    for (const fs::path& p : {program, settings}) {
      if (p == c.lands_in) {
        const std::string text = Read(p);
        // "yyyy/mm/dd hh:mm:ss " then the line, CR LF.
        ASSERT_EQ(text.size(), 20 + kLine.size() + 2) << text;
        EXPECT_EQ(text.substr(20), kLine + "\r\n");
      } else {
        EXPECT_FALSE(fs::exists(p)) << p;
      }
    }
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace kumoyomi
