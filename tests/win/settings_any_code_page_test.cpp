// settei.ini on a Windows of any language: what the saver writes is Shift_JIS, which a
// Japanese Windows (and our own reader) reads back the same. The end-to-end tests run this
// under an English Wine prefix (code page 1252) as well.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "base/text.h"
#include "saver/settings/ini_file.h"

namespace kumoyomi {
namespace {

namespace fs = std::filesystem;

TEST(SettingsOnAnyCodePage, JapaneseValuesAreWrittenAsShiftJisAndReadBackTheSame) {
  const fs::path dir = fs::temp_directory_path() / L"設定テスト" / std::to_wstring(std::random_device()());
  fs::create_directories(dir);
  const fs::path path = dir / L"settei.ini";
  struct Value {
    const char16_t* section;
    const char16_t* key;
    std::u16string text;
  };
  const Value values[] = {
      {u"Font", u"Name", u"ＭＳ Ｐゴシック"},
      {u"BGM", u"MusicName", u"C:\\音楽\\表ソ～ゾーン].mid"},  // trail bytes "\" and "]", a 932 special
      {u"BGM", u"MusicFolda", u"D:\\ミュージック\\四字熟語"},
  };
  IniFile ini(path);
  for (const Value& v : values) ini.WriteString(v.section, v.key, v.text);

  const ProfileText read = IniFile(path).Read();
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const Value& v : values) {
    EXPECT_EQ(read.ReadString(v.section, v.key, u"(none)"), v.text);
    EXPECT_NE(bytes.find(Utf16ToSjis(v.text)), std::string::npos) << Utf16ToUtf8(v.text) << " not in Shift_JIS";
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::remove(dir.parent_path(), ec);  // once empty: another suite may be using it now
}

}  // namespace
}  // namespace kumoyomi
