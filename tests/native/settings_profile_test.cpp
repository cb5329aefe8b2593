// The INI reading and writing behind settei.ini: what the Windows profile services do,
// on code page 932 bytes, and the file replacement.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "base/text.h"
#include "saver/settings/ini_file.h"
#include "saver/settings/profile_text.h"
#include "saver/settings/show_settings.h"

namespace kumoyomi {
namespace {

namespace fs = std::filesystem;

std::string Sjis(std::u16string_view s) { return Utf16ToSjis(s); }

TEST(ProfileText, NamesIgnoreAsciiCaseAndBlanks) {
  const ProfileText ini("[clock]\r\n  VISIBLE =  1  \r\n[ Font ]\r\nname\t=\tArial\r\n");
  EXPECT_EQ(ini.Value(u"Clock", u"Visible"), u"1");
  EXPECT_EQ(ini.Value(u" CLOCK ", u"visible "), u"1");
  EXPECT_EQ(ini.Value(u"Font", u"Name"), u"Arial");
  EXPECT_TRUE(ini.KeyExists(u"FONT", u"NAME"));
  // Only ASCII letters fold: full-width ones are other names.
  const ProfileText wide(Sjis(u"[Ａ]\r\nｋ=1\r\n"));
  EXPECT_TRUE(wide.KeyExists(u"Ａ", u"ｋ"));
  EXPECT_FALSE(wide.KeyExists(u"ａ", u"ｋ"));
  EXPECT_FALSE(wide.KeyExists(u"Ａ", u"Ｋ"));
}

TEST(ProfileText, MissingSectionOrKeyGivesTheDefault) {
  const ProfileText empty;
  EXPECT_EQ(empty.ReadString(u"Font", u"Name", u"def"), u"def");
  EXPECT_EQ(empty.ReadInteger(u"BGM", u"Settei", 7), 7);
  EXPECT_TRUE(empty.ReadBool(u"Clock", u"Visible", true));

  const ProfileText ini("; a comment=1\r\n[Clock]\r\nVisible\r\n;Second=1\r\n[Other]\r\nHyoji=1\r\n");
  EXPECT_EQ(ini.Value(u"Clock", u"Visible"), std::nullopt);  // a line without "="
  EXPECT_EQ(ini.Value(u"Clock", u";Second"), std::nullopt);  // a comment
  EXPECT_EQ(ini.Value(u"Clock", u"Hyoji"), std::nullopt);    // a key of the next section
  EXPECT_EQ(ini.ReadInteger(u"Imi", u"Hyoji", -3), -3);
}

TEST(ProfileText, OnlyTheFirstSectionOfANameCounts) {
  ProfileText ini("[A]\r\nk=1\r\n[B]\r\n[a]\r\nk=2\r\nj=3\r\n");
  EXPECT_EQ(ini.Value(u"A", u"k"), u"1");
  EXPECT_EQ(ini.Value(u"A", u"j"), std::nullopt);
  ini.WriteString(u"A", u"j", u"4");
  EXPECT_EQ(ini.Bytes(), "[A]\r\nk=1\r\nj=4\r\n[B]\r\n[a]\r\nk=2\r\nj=3\r\n");
}

TEST(ProfileText, IntegersAreSignedDecimalOrTheDefault) {
  struct Case { const char* stored; int32_t expected; };
  const Case cases[] = {
      {"12", 12},          {" 12 ", 12},       {"+7", 7},           {"007", 7},
      {"-0", 0},           {"-5", -5},         {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},              {"2147483648", 99},  {"-2147483649", 99},
      {"99999999999999999999", 99},            {"abc", 99},         {"12abc", 99},
      {"0x10", 99},        {"$10", 99},        {"1 2", 99},         {"", 99},
      {"-", 99},           {"+", 99},          {"１２", 99},  // full-width digits
      {"\"5\"", 5},  // quotes go first, as for every string read
  };
  for (const Case& c : cases) {
    const ProfileText ini(std::string("[S]\r\nK=") + Sjis(Utf8ToUtf16(c.stored)) + "\r\n");
    EXPECT_EQ(ini.ReadInteger(u"S", u"K", 99), c.expected) << c.stored;
  }
}

TEST(ProfileText, BooleansAreIntegersAndAnyNonZeroIsTrue) {
  struct Case { const char* stored; bool if_default_false, if_default_true; };
  const Case cases[] = {
      {"0", false, false}, {"1", true, true},   {"-1", true, true}, {"2", true, true},
      {"abc", false, true}, {"", false, true},  {"true", false, true},
  };
  for (const Case& c : cases) {
    const ProfileText ini(std::string("[S]\r\nK=") + c.stored + "\r\n");
    EXPECT_EQ(ini.ReadBool(u"S", u"K", false), c.if_default_false) << c.stored;
    EXPECT_EQ(ini.ReadBool(u"S", u"K", true), c.if_default_true) << c.stored;
  }
  ProfileText ini;
  ini.WriteBool(u"S", u"T", true);
  ini.WriteBool(u"S", u"F", false);
  ini.WriteInteger(u"S", u"N", -42);
  EXPECT_EQ(ini.Bytes(), "[S]\r\nT=1\r\nF=0\r\nN=-42\r\n");
}

TEST(ProfileText, OnePairOfEnclosingQuotesIsDropped) {
  struct Case { const char* stored; const char16_t* read; };
  const Case cases[] = {
      {"\"a b\"", u"a b"}, {"'x'", u"x"},       {"\"\"", u""},      {"\"", u"\""},
      {"\"a'", u"\"a'"},   {"\"\"a\"\"", u"\"a\""}, {"a\"b\"", u"a\"b\""},
  };
  for (const Case& c : cases) {
    const ProfileText ini(std::string("[S]\r\nK=") + c.stored + "\r\n");
    EXPECT_EQ(ini.Value(u"S", u"K"), c.read) << c.stored;
  }
}

TEST(ProfileText, StringsStopAt2047BytesWithoutSplittingACharacter) {
  struct Case { std::u16string stored; size_t expected_units; };
  const Case cases[] = {
      {std::u16string(2047, u'a'), 2047},
      {std::u16string(2048, u'a'), 2047},
      {std::u16string(5000, u'a'), 2047},
      {std::u16string(1023, u'あ') + u'b', 1024},  // 2047 bytes
      {std::u16string(1024, u'あ'), 1023},         // 2048 bytes: no half character
      {u'b' + std::u16string(1024, u'あ'), 1024},  // 2049 bytes: 'b' + 1023 characters
  };
  for (const Case& c : cases) {
    const ProfileText ini("[S]\r\nK=" + Sjis(c.stored) + "\r\n");
    const std::u16string read = *ini.Value(u"S", u"K");
    EXPECT_EQ(read.size(), c.expected_units);
    EXPECT_EQ(read, c.stored.substr(0, c.expected_units));
    EXPECT_LE(Sjis(read).size(), kMaxValueBytes);
  }
}

TEST(ProfileText, Cp932TextRoundTripsAndTrailBytesAreNotSyntax) {
  // ゾ is 83 5D (a "]" trail byte), 表 and ソ end in 5C, ア is 83 41 ("A").
  const std::u16string section = u"ゾーン", key = u"表示ア", value = u"D:\\音楽\\表ソ～ゾ].mid";
  ProfileText ini;
  ini.WriteString(section, key, value);
  EXPECT_EQ(ini.Bytes(), "[" + Sjis(section) + "]\r\n" + Sjis(key) + "=" + Sjis(value) + "\r\n");
  const ProfileText again(ini.Bytes());
  EXPECT_EQ(again.Value(section, key), value);
  // ヂ is 83 61: it differs from ア only in the ASCII case of its trail byte.
  EXPECT_FALSE(again.KeyExists(section, u"表示ヂ"));
  EXPECT_FALSE(again.KeyExists(u"ゾ", key));
}

TEST(ProfileText, EditsKeepEveryOtherByte) {
  const std::string original =
      "; settings\n"
      "[Clock]\n"
      "  visible = 0\n"
      "SecondVisible=1\n"
      "\n"
      "[BGM]\r\n"
      "Settei=1\r\n"
      "MusicName=C:\\a.mid\r\n"
      "\r\n"
      "[Imi]\r\n"
      "Hyoji=0";  // no line end at the end of the file
  ProfileText ini(original);
  ini.WriteBool(u"Clock", u"Visible", true);         // replaced in place, spelling and line end kept
  ini.WriteString(u"BGM", u"MusicFolda", u"D:\\");  // new key before the blank line
  ini.DeleteKey(u"clock", u"secondvisible");
  ini.WriteBool(u"Imi", u"Extra", true);            // after a last line without a line end
  ini.WriteString(u"Font", u"Name", u"  Arial");    // new section; leading blanks dropped
  ini.DeleteKey(u"Nowhere", u"Key");                // nothing to delete
  EXPECT_EQ(ini.Bytes(),
            "; settings\n"
            "[Clock]\n"
            "visible=1\n"
            "\n"
            "[BGM]\r\n"
            "Settei=1\r\n"
            "MusicName=C:\\a.mid\r\n"
            "MusicFolda=D:\\\r\n"
            "\r\n"
            "[Imi]\r\n"
            "Hyoji=0\r\n"
            "Extra=1\r\n"
            "[Font]\r\n"
            "Name=Arial\r\n");
}

// A settei.ini saved by an editor as UTF-8 or UTF-16 is read in that encoding, and an edit
// is written in the file's own encoding, mark kept: never a file in two encodings.
TEST(ProfileText, ReadsAndWritesEachFileInItsOwnEncoding) {
  const std::u16string text = u"; 設定\r\n[Font]\r\nName=ＭＳ Ｐ明朝\r\n[Clock]\r\nVisible=0";
  struct Case {
    const char* name;
    std::string mark;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"code page 932", "", TextEncoding::kCp932},
      {"UTF-8", "", TextEncoding::kUtf8},
      {"UTF-8 with a mark", "\xEF\xBB\xBF", TextEncoding::kUtf8Bom},
      {"UTF-16LE", "\xFF\xFE", TextEncoding::kUtf16Le},
      {"UTF-16BE", "\xFE\xFF", TextEncoding::kUtf16Be},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileText ini(c.mark + EncodeText(text, c.encoding));
    EXPECT_EQ(ini.encoding(), c.encoding);
    EXPECT_EQ(ini.Value(u"font", u"name"), u"ＭＳ Ｐ明朝");
    EXPECT_FALSE(ini.ReadBool(u"Clock", u"Visible", true));
    ini.WriteString(u"Font", u"Name", u"游ゴシック");
    ini.WriteBool(u"Clock", u"Visible", true);          // the last line, without a line end
    ini.WriteString(u"BGM", u"MusicFolda", u"C:\\音楽");  // a new section
    ini.WriteInteger(u"Clock", u"SecondVisible", 1);    // a new key
    const std::string bytes = ini.Bytes();
    ASSERT_EQ(bytes.substr(0, c.mark.size()), c.mark);
    EXPECT_EQ(DecodeText(bytes.substr(c.mark.size()), c.encoding),
              u"; 設定\r\n[Font]\r\nName=游ゴシック\r\n[Clock]\r\nVisible=1\r\nSecondVisible=1\r\n"
              u"[BGM]\r\nMusicFolda=C:\\音楽\r\n");
    EXPECT_EQ(ProfileText(bytes).Value(u"BGM", u"MusicFolda"), u"C:\\音楽");
  }
  // A new file is code page 932.
  ProfileText fresh;
  fresh.WriteString(u"Font", u"Name", u"ＭＳ Ｐゴシック");
  EXPECT_EQ(fresh.Bytes(), Utf16ToSjis(u"[Font]\r\nName=ＭＳ Ｐゴシック\r\n"));
  // Half a UTF-16 unit at the end survives an edit, still at the end.
  ProfileText odd(std::string("\xFF\xFE[\0a\0]\0\x41", 9));
  odd.WriteString(u"a", u"k", u"v");
  EXPECT_EQ(odd.Bytes(), "\xFF\xFE" + EncodeText(u"[a]\r\nk=v\r\n", TextEncoding::kUtf16Le) + "\x41");
}

// A path outside code page 932 written as "?" would be lost: the whole file turns into UTF-8
// with a mark, once, every other line the same text as before.
TEST(ProfileText, AValueOutsideCodePage932TurnsTheFileIntoUtf8) {
  const std::u16string before =
      u"; 設定\r\n[Font]\r\nName=ＭＳ Ｐ明朝\r\n[BGM]\r\nSettei=1\r\nMusicName=C:\\曲\\a.mid\r\n\r\n[Clock]\nVisible=0";
  struct Case {
    const char* name;
    std::u16string value;
    bool converted;
  };
  const Case cases[] = {
      {"accented Latin", u"C:\\Musique\\Café Müller.mp3", true},
      {"an emoji", u"D:\\曲\\😀.mid", true},
      {"an ideograph outside JIS", u"D:\\𠮷野家\\a.mid", true},
      {"Korean", u"D:\\노래.mid", true},
      {"Japanese only", u"D:\\音楽\\ｶﾗｵｹ.mid", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileText ini(Utf16ToSjis(before));
    ASSERT_EQ(ini.encoding(), TextEncoding::kCp932);
    ini.WriteString(u"BGM", u"MusicName", c.value);
    std::u16string after = before;
    after.replace(after.find(u"C:\\曲\\a.mid"), 10, c.value);
    const std::string bytes = ini.Bytes();
    EXPECT_EQ(bytes, c.converted ? "\xEF\xBB\xBF" + Utf16ToUtf8(after) : Utf16ToSjis(after));
    // The show's reader takes the path as written.
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());
    EXPECT_EQ(ReadShowDeferredSettings(file).MusicName, c.value);
    // Later writes stay in the new encoding and change only their own line.
    ProfileText again(bytes);
    again.WriteInteger(u"BGM", u"Settei", 2);
    after.replace(after.find(u"Settei=1"), 8, u"Settei=2");
    EXPECT_EQ(again.Bytes(), c.converted ? "\xEF\xBB\xBF" + Utf16ToUtf8(after) : Utf16ToSjis(after));
  }
  // A new file that must hold such a value starts as UTF-8; files in UTF-8 or UTF-16 hold it
  // as they are.
  ProfileText fresh;
  fresh.WriteString(u"BGM", u"MusicFolda", u"E:\\Café");
  EXPECT_EQ(fresh.Bytes(), "\xEF\xBB\xBF[BGM]\r\nMusicFolda=E:\\Caf\xC3\xA9\r\n");
  for (TextEncoding encoding : {TextEncoding::kUtf8, TextEncoding::kUtf16Le}) {
    const std::string mark = encoding == TextEncoding::kUtf16Le ? "\xFF\xFE" : "";
    ProfileText ini(mark + EncodeText(u"[Font]\r\nName=明朝\r\n", encoding));
    ini.WriteString(u"Font", u"Name", u"Café");
    EXPECT_EQ(ini.Bytes(), mark + EncodeText(u"[Font]\r\nName=Café\r\n", encoding));
  }
}

// Removed lines and runs of blank lines and comments are kept as the file had them when keys
// come and go around them.
TEST(ProfileText, KeysComeAndGoAroundBlankLinesAndComments) {
  struct Case {
    const char* name;
    std::string before;
    std::function<void(ProfileText&)> edit;
    std::string after;
  };
  const Case cases[] = {
      {"after a comment, before blank lines",
       "[A]\r\nk=1\r\n; note\r\n\r\n \r\n[B]\r\n",
       [](ProfileText& t) { t.WriteString(u"A", u"x", u"2"); },
       "[A]\r\nk=1\r\n; note\r\nx=2\r\n\r\n \r\n[B]\r\n"},
      {"in place of a removed last key",
       "[A]\r\nk=1\r\nj=2\r\n\r\n[B]\r\n",
       [](ProfileText& t) { t.DeleteKey(u"A", u"j"); t.WriteString(u"A", u"x", u"3"); },
       "[A]\r\nk=1\r\nx=3\r\n\r\n[B]\r\n"},
      {"after the removed last line of the file",
       "[A]\r\nk=1\r\nj=2",
       [](ProfileText& t) { t.DeleteKey(u"A", u"j"); t.WriteString(u"A", u"x", u"3"); },
       "[A]\r\nk=1\r\nx=3\r\n"},
      {"every legacy key at once, repeated names too",
       "[PassWord]\r\n0=1\r\nUse=1\r\n1=2\r\n0=3\r\n[X]\r\n0=4\r\n",
       [](ProfileText& t) { t.DeleteKeysIf(u"PassWord", [](std::u16string_view n) { return n == u"0" || n == u"1"; }); },
       "[PassWord]\r\nUse=1\r\n[X]\r\n0=4\r\n"},
      {"a section between blank lines of millions",
       "[A]\n" + std::string(1000000, '\n') + "[B]\nk=1\n" + std::string(1000000, '\n'),
       [](ProfileText& t) { t.WriteString(u"A", u"x", u"1"); t.WriteString(u"B", u"k", u"2"); },
       "[A]\nx=1\r\n" + std::string(1000000, '\n') + "[B]\nk=2\n" + std::string(1000000, '\n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileText ini(c.before);
    c.edit(ini);
    EXPECT_EQ(ini.Bytes(), c.after);
    EXPECT_EQ(ProfileText(c.after).Bytes(), c.after);
  }
}

TEST(ProfileText, ACarriageReturnAloneEndsALine) {
  ProfileText ini("[A]\rk=1\r[B]\rj=2");
  EXPECT_EQ(ini.Value(u"A", u"k"), u"1");
  EXPECT_EQ(ini.Value(u"B", u"j"), u"2");
  ini.WriteInteger(u"A", u"k", 3);
  ini.WriteInteger(u"B", u"l", 4);
  EXPECT_EQ(ini.Bytes(), "[A]\rk=3\r[B]\rj=2\r\nl=4\r\n");
}

// A UTF-8 file whose last line ends in bytes that only seem to spell a line end: a key added
// after it starts a line of its own, so the password just registered is found again.
TEST(ProfileText, AKeyAfterALastLineEndingInAnOverlongLineEndStartsItsOwnLine) {
  ProfileText ini("\xEF\xBB\xBF[PassWord]\r\nUs\xC0\x8A");
  ini.WriteBool(u"PassWord", u"Use", true);
  EXPECT_EQ(ini.Bytes(), "\xEF\xBB\xBF[PassWord]\r\nUs\xC0\x8A\r\nUse=1\r\n");
  EXPECT_TRUE(ProfileText(ini.Bytes()).ReadBool(u"PassWord", u"Use", false));
}

TEST(ProfileText, ValuesWithLineBreaksAreRefused) {
  ProfileText ini("[S]\r\nK=1\r\n");
  EXPECT_THROW(ini.WriteString(u"S", u"K", u"a\r\n[PassWord]"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString(u"S", u"K", u"a\nb"), std::invalid_argument);
  EXPECT_EQ(ini.Bytes(), "[S]\r\nK=1\r\n");
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kumoyomi_settings_test_" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir_;
};

TEST_F(IniFileTest, WritesCreateTheFileAndTakeEffectAtOnce) {
  const fs::path path = dir_ / "settei.ini";
  IniFile writer(path), reader(path);
  writer.DeleteKey(u"Font", u"Name");  // changes nothing, so makes no file
  EXPECT_FALSE(reader.Exists());
  EXPECT_EQ(ReadSettingsFileBytes(path).status, FileReadStatus::kMissing);
  EXPECT_EQ(reader.Read().Bytes(), "");

  writer.WriteString(u"Font", u"Name", u"ＭＳ Ｐゴシック");
  EXPECT_TRUE(reader.Exists());
  EXPECT_EQ(reader.Read().Value(u"Font", u"Name"), u"ＭＳ Ｐゴシック");
  writer.WriteInteger(u"BGM", u"Settei", 2);
  writer.DeleteKey(u"Font", u"Name");
  EXPECT_EQ(FileBytes(path), "[Font]\r\n[BGM]\r\nSettei=2\r\n");
  const FileRead read = ReadSettingsFileBytes(path);
  ASSERT_EQ(read.status, FileReadStatus::kRead);
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), FileBytes(path));
  EXPECT_EQ(Names(), std::vector<std::string>{"settei.ini"});  // no temporary file left
}

TEST_F(IniFileTest, TheFileNameIgnoresCase) {
  { std::ofstream(dir_ / "SETTEI.INI", std::ios::binary) << "[Clock]\r\nVisible=0\r\n"; }
  IniFile file(dir_ / "settei.ini");
  EXPECT_TRUE(file.Exists());
  EXPECT_FALSE(file.Read().ReadBool(u"Clock", u"Visible", true));
  file.WriteBool(u"Clock", u"Visible", true);
  EXPECT_EQ(Names(), std::vector<std::string>{"SETTEI.INI"});
  EXPECT_EQ(FileBytes(dir_ / "SETTEI.INI"), "[Clock]\r\nVisible=1\r\n");
}

TEST_F(IniFileTest, ARefusedWriteRaisesTheErrorWithTheFullPath) {
  const fs::path path = dir_ / "missing folder" / "settei.ini";
  IniFile file(path);
  try {
    file.WriteBool(u"Clock", u"Visible", true);
    FAIL() << "no error";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(e.path(), path.u16string());
    EXPECT_EQ(e.Message(), path.u16string() + u" に書き込めません");
    EXPECT_EQ(std::string(e.what()), path.string() + " に書き込めません");
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing folder"));

  // A folder in the file's place: refused, and left as it was.
  fs::create_directories(dir_ / "settei.ini");
  EXPECT_THROW(IniFile(dir_ / "settei.ini").WriteBool(u"Clock", u"Visible", true), IniWriteError);
  EXPECT_TRUE(fs::is_directory(dir_ / "settei.ini"));
  EXPECT_EQ(ReadSettingsFileBytes(dir_ / "settei.ini").status, FileReadStatus::kMissing);
}

// A file that exists but cannot be read is not a missing one (nor an empty one): readers must
// not take the defaults for it, and a write must not replace what it could not read.
TEST_F(IniFileTest, TheReadTellsAMissingFileFromAnUnreadableOne) {
  const fs::path file = dir_ / "settei.ini", folder = dir_ / "folder.ini", socket_file = dir_ / "socket.ini";
  { std::ofstream(file, std::ios::binary) << "[Clock]\r\nVisible=0\r\n"; }
  fs::create_directories(folder);
  // A socket exists but does not open as a file, for root too (as a held file on Windows).
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_file.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  EXPECT_EQ(ReadSettingsFileBytes(file).status, FileReadStatus::kRead);
  EXPECT_EQ(ReadSettingsFileBytes(dir_ / "missing.ini").status, FileReadStatus::kMissing);
  EXPECT_EQ(ReadSettingsFileBytes(folder).status, FileReadStatus::kMissing);
  EXPECT_EQ(ReadSettingsFileBytes(socket_file).status, FileReadStatus::kUnreadable);
  EXPECT_TRUE(ReadSettingsFileBytes(socket_file).bytes.empty());

  EXPECT_TRUE(IniFile(socket_file).Exists());
  EXPECT_EQ(IniFile(socket_file).Load(), std::nullopt);
  EXPECT_EQ(IniFile(dir_ / "missing.ini").Load()->Bytes(), "");
  EXPECT_THROW(IniFile(socket_file).WriteBool(u"Clock", u"Visible", true), IniWriteError);
  EXPECT_TRUE(fs::is_socket(socket_file));
  close(fd);
}

TEST_F(IniFileTest, AFailedEditLeavesTheFileAsItWas) {
  const fs::path path = dir_ / "settei.ini";
  { std::ofstream(path, std::ios::binary) << "[S]\r\nK=1\r\n"; }
  IniFile file(path);
  EXPECT_THROW(file.Update([](ProfileText& t) {
    t.WriteString(u"S", u"K", u"2");
    t.WriteString(u"S", u"L", u"x\ny");
  }), std::invalid_argument);
  EXPECT_EQ(FileBytes(path), "[S]\r\nK=1\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"settei.ini"});
}

}  // namespace
}  // namespace kumoyomi
