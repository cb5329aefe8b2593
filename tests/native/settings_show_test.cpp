// What the show reads from settei.ini, and where the file lives.
#include <gtest/gtest.h>

#include "base/text.h"
#include "saver/settings/setting_keys.h"
#include "saver/settings/show_settings.h"

namespace kumoyomi {
namespace {

// Encodes the UTF-8 literal as Shift_JIS bytes by way of UTF-16. The result always holds a value,
// so File("") is a file that exists and is empty, which the readers treat differently from
// std::nullopt, a missing file.
std::optional<std::vector<uint8_t>> File(std::string_view text) {
  const std::string sjis = Utf16ToSjis(Utf8ToUtf16(text));
  return std::vector<uint8_t>(sjis.begin(), sjis.end());
}

// The clock is hidden here, while an empty file shows it (first row of ClockAndFontAtStart): a
// missing file and a missing key have separate defaults.
TEST(ShowSettings, NoFileMeansNoClockNoPasswordNoMusicAndTheFormFont) {
  const ShowStartSettings start = ReadShowStartSettings(std::nullopt);
  EXPECT_FALSE(start.ClockVisible);
  EXPECT_FALSE(start.SecondHandVisible);
  EXPECT_EQ(start.PassWordEntry.Form, PassWordForm::kNone);
  EXPECT_EQ(start.FontName, std::nullopt);
  const ShowDeferredSettings deferred = ReadShowDeferredSettings(std::nullopt);
  EXPECT_FALSE(deferred.MeaningAlways);
  EXPECT_EQ(deferred.BgmSettei, 0);
  EXPECT_EQ(deferred.MusicName, u"");
  EXPECT_EQ(deferred.MusicFolda, u"");
}

TEST(ShowSettings, ClockAndFontAtStart) {
  struct Case {
    const char* file;
    bool clock, second;
    // std::nullopt means there is no Name key; u"" means the key is there with nothing after its
    // "=".
    std::optional<std::u16string> font;
  };
  // The second hand follows the clock: SecondVisible=1 with Visible=0 gives false. Text that is no
  // number falls back to the default of an empty file, so "abc" shows the clock but not its second
  // hand.
  const Case cases[] = {
      {"", true, false, std::nullopt},  // a file without [Clock] Visible shows the clock
      {"[Clock]\r\nSecondVisible=1\r\n", true, true, std::nullopt},
      {"[Clock]\r\nVisible=0\r\nSecondVisible=1\r\n", false, false, std::nullopt},
      {"[Clock]\r\nVisible=1\r\nSecondVisible=0\r\n", true, false, std::nullopt},
      {"[clock]\r\nvisible=-1\r\nsecondvisible=2\r\n", true, true, std::nullopt},
      {"[Clock]\r\nVisible=abc\r\nSecondVisible=abc\r\n", true, false, std::nullopt},
      {"[Font]\r\nName=ＭＳ 明朝\r\n", true, false, u"ＭＳ 明朝"},
      {"[Font]\r\nName=\r\n", true, false, u""},
      {"[Font]\r\nName\r\n", true, false, std::nullopt},  // no "=": not a key
  };
  for (const Case& c : cases) {
    const ShowStartSettings s = ReadShowStartSettings(File(c.file));
    EXPECT_EQ(s.ClockVisible, c.clock) << c.file;
    EXPECT_EQ(s.SecondHandVisible, c.second) << c.file;
    EXPECT_EQ(s.FontName, c.font) << c.file;
    EXPECT_EQ(s.PassWordEntry.Form, PassWordForm::kNone) << c.file;
  }
}

// [Gamen] Kirikae asks for the switch to 640x480; anything but a number other than 0 leaves
// the show on the desktop as it is.
TEST(ShowSettings, OnlyATickedKirikaeAsksForTheSwitch) {
  constexpr auto kWindow = DisplayChoice::kDesktopWindow, kSwitch = DisplayChoice::kSwitchTo640x480;
  EXPECT_EQ(ReadShowStartSettings(std::nullopt).Display, kWindow) << "no file";
  struct Case {
    const char* file;
    DisplayChoice display;
  };
  const Case cases[] = {
      {"", kWindow},                                     // no key
      {"[Gamen]\r\nKirikae=0\r\n", kWindow},
      {"[Gamen]\r\nKirikae=1\r\n", kSwitch},
      {"[gamen]\r\nkirikae=1\r\n", kSwitch},           // names without regard to case
      {"[Gamen]\r\nKirikae=-1\r\n", kSwitch},          // any number but 0 is true
      {"[Gamen]\r\nKirikae=\r\n", kWindow},            // damaged: the default
      {"[Gamen]\r\nKirikae=yes\r\n", kWindow},
      {"[Gamen]\r\nKirikae=1.5\r\n", kWindow},
      {"[Gamen]\r\nKirikae=99999999999\r\n", kWindow},  // beyond 32 bits
      {"[Gamen]\r\nKirikae\r\n", kWindow},             // no "=": not a key
      {"[Clock]\r\nKirikae=1\r\n", kWindow},            // another section's key
  };
  for (const Case& c : cases) EXPECT_EQ(ReadShowStartSettings(File(c.file)).Display, c.display) << c.file;
}

TEST(ShowSettings, PasswordAtStart) {
  // This form keeps one character per key, numbered from 0, as the decimal text of its code plus
  // LegacyOffset, with ChrCount giving the number of characters. The sum is formed before
  // std::to_string, so a number is written and not a letter.
  const ShowStartSettings s = ReadShowStartSettings(File(
      "[PassWord]\r\nUse=1\r\nChrCount=2\r\n0=" + std::to_string('o' + LegacyOffset) + "\r\n1=" +
      std::to_string('k' + LegacyOffset) + "\r\n"));
  EXPECT_EQ(s.PassWordEntry.Form, PassWordForm::kLegacy);
  EXPECT_TRUE(VerifyPassWord(s.PassWordEntry, "ok"));
}

TEST(ShowSettings, MeaningAndMusicInTheDeferredStart) {
  // Both keys follow Settei in the rows that use this text, so Settei alone decides what comes
  // back: 1 gives the name, 2 the folder, and 0, 3 or -1 neither. The number itself is returned
  // unchanged, while "one" reads as 0.
  const std::string names = "MusicName=C:\\曲.mid\r\nMusicFolda=D:\\\r\n";
  struct Case {
    std::string file;
    bool meaning;
    int32_t settei;
    std::u16string name, folder;
  };
  const Case cases[] = {
      {"[Imi]\r\nHyoji=1\r\n", true, 0, u"", u""},
      {"[BGM]\r\nSettei=0\r\n" + names, false, 0, u"", u""},
      {"[BGM]\r\nSettei=1\r\n" + names, false, 1, u"C:\\曲.mid", u""},
      {"[BGM]\r\nSettei=2\r\n" + names, false, 2, u"", u"D:\\"},
      {"[BGM]\r\nSettei=3\r\n" + names, false, 3, u"", u""},
      {"[BGM]\r\nSettei=-1\r\n" + names, false, -1, u"", u""},
      {"[BGM]\r\nSettei=one\r\n" + names, false, 0, u"", u""},
      {"[BGM]\r\nSettei=1\r\n", false, 1, u"", u""},
  };
  for (const Case& c : cases) {
    const ShowDeferredSettings s = ReadShowDeferredSettings(File(c.file));
    EXPECT_EQ(s.MeaningAlways, c.meaning) << c.file;
    EXPECT_EQ(s.BgmSettei, c.settei) << c.file;
    EXPECT_EQ(s.MusicName, c.name) << c.file;
    EXPECT_EQ(s.MusicFolda, c.folder) << c.file;
  }
}

// A damaged file past the show's limit: what ends within it is read, the rest is not, in every
// encoding (a UTF-16 file is cut after a whole line-end unit).
TEST(ShowSettings, OnlyTheLinesWithinTheLimitAreRead) {
  const std::u16string prefix = u"[BGM]\r\nSettei=1\r\n", key = u"MusicName=C:\\曲.mid\r\n";
  struct Encoding {
    const char* name;
    TextEncoding encoding;
    std::string bom;
  };
  const Encoding encodings[] = {
      {"code page 932", TextEncoding::kCp932, ""},
      {"UTF-8", TextEncoding::kUtf8Bom, "\xEF\xBB\xBF"},
      {"UTF-16LE", TextEncoding::kUtf16Le, "\xFF\xFE"},
      {"UTF-16BE", TextEncoding::kUtf16Be, "\xFE\xFF"},
  };
  struct Case {
    const char* what;
    int64_t key_end;  // where the key's line ends, from the limit (bytes)
    bool read;
  };
  // With key_end 4 the last four bytes of the key's line lie past the limit. In UTF-16 those are
  // just CR LF, so the whole value is inside and still must not count; in the other two encodings
  // the cut falls within the value, after ".m".
  const Case cases[] = {
      {"the key's line ends at the limit", 0, true},
      {"it ends well before it", -1000, true},
      {"it crosses the limit", 4, false},
      {"it lies past the limit", 10000, false},
  };
  for (const Encoding& e : encodings) {
    // Bytes taken by one line feed, used to turn distances in bytes into numbers of characters.
    const size_t unit = e.encoding == TextEncoding::kUtf16Le || e.encoding == TextEncoding::kUtf16Be ? 2 : 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(e.name) + ": " + c.what);
      // Measured in encoded bytes, since 曲 takes two bytes in code page 932 and UTF-16 but three
      // in UTF-8.
      const size_t head = e.bom.size() + EncodeText(prefix + key, e.encoding).size();
      const size_t end = static_cast<size_t>(static_cast<int64_t>(kShowSettingsLimitBytes) + c.key_end);
      // The first run of line feeds pushes the key's line so that it ends at byte end; the second,
      // a whole limit long, puts [Imi] past the limit in every case. The gap must divide evenly by
      // unit, or the assertion below fails.
      const std::u16string text = prefix + std::u16string((end - head) / unit, u'\n') + key +
                                  std::u16string(kShowSettingsLimitBytes / unit, u'\n') + u"[Imi]\r\nHyoji=1\r\n";
      const std::string bytes = e.bom + EncodeText(text, e.encoding);
      // Checks the layout before the reader is judged by it: a wrong padding count would otherwise
      // look like a reader that cuts at the wrong place.
      ASSERT_EQ(bytes.find(EncodeText(key, e.encoding)) + EncodeText(key, e.encoding).size(), end);
      const std::optional<std::vector<uint8_t>> file = std::vector<uint8_t>(bytes.begin(), bytes.end());
      const ShowDeferredSettings s = ReadShowDeferredSettings(file);
      EXPECT_EQ(s.BgmSettei, 1);
      EXPECT_EQ(s.MusicName, c.read ? u"C:\\曲.mid" : u"");
      EXPECT_FALSE(s.MeaningAlways) << "past the limit";
    }
  }
}

TEST(SettingKeys, EveryReaderTakesItsDefaultFromTheTable) {
  const ProfileText empty;
  // The same missing key reads as false for the dialog and true for the show, so a caller has to
  // pass the right SettingReader. A third default, show_without_file, covers the missing file.
  EXPECT_FALSE(ReadBool(empty, kClockVisible, SettingReader::kDialog));
  EXPECT_TRUE(ReadBool(empty, kClockVisible, SettingReader::kShow));
  EXPECT_EQ(ReadString(empty, kFontName, SettingReader::kDialog), u"ＭＳ Ｐゴシック");
  EXPECT_EQ(ReadInteger(empty, kBgmSettei, SettingReader::kDialog), 0);
  EXPECT_EQ(kClockVisible.show_without_file.number, 0);
}

TEST(SettingsDir, DirectoryPartOfTheWindowsDirectory) {
  struct Case { std::u16string windows, settings; };
  // The Windows directory is 251 characters long and the expected result 278, beyond the classic
  // MAX_PATH of 260, so a result cut to a fixed buffer would fail.
  const std::u16string long_dir = u"C:\\" + std::u16string(240, u'x') + u"\\WINDOWS";
  // What is kept ends with the last backslash or colon. A trailing backslash therefore leaves
  // "D:\Win\" whole, and "F:WINDOWS" becomes "F:" with no backslash added.
  const Case cases[] = {
      {u"C:\\WINDOWS", u"C:\\MarlinBenchWorks\\KumoyomiSaverData"},
      {u"D:\\Win\\", u"D:\\Win\\MarlinBenchWorks\\KumoyomiSaverData"},
      {u"E:\\", u"E:\\MarlinBenchWorks\\KumoyomiSaverData"},
      {u"C:\\Program Files\\Windows", u"C:\\Program Files\\MarlinBenchWorks\\KumoyomiSaverData"},
      {u"\\\\server\\share\\Windows", u"\\\\server\\share\\MarlinBenchWorks\\KumoyomiSaverData"},
      {u"F:WINDOWS", u"F:MarlinBenchWorks\\KumoyomiSaverData"},
      {long_dir, u"C:\\" + std::u16string(240, u'x') + u"\\MarlinBenchWorks\\KumoyomiSaverData"},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsDirFromWindowsDir(c.windows), c.settings) << Utf16ToUtf8(c.windows);
}

}  // namespace
}  // namespace kumoyomi
