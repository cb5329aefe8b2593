#include <gtest/gtest.h>

#include <set>

#include "base/random.h"
#include "base/shorten_path.h"
#include "base/text.h"

namespace kumoyomi {
namespace {

TEST(ShortenPath, KeepsShortPathsAndCutsLongOnes) {
  struct Case { std::u16string in, out; };
  // The cut keeps the first 5 and the last 17 units around three dots, 5 + 3 + 17 = 25. The
  // 26-unit case therefore loses four digits, 3456, not one. Lengths count UTF-16 units, so the
  // Japanese path follows the same arithmetic.
  const Case cases[] = {
      {u"", u""},
      {u"C:\\Music\\a.mid", u"C:\\Music\\a.mid"},
      {u"C:\\1234567890123456789012", u"C:\\1234567890123456789012"},  // 25 units
      {u"C:\\12345678901234567890123", u"C:\\12...78901234567890123"},  // 26 units
      {u"D:\\音楽\\クラシック\\バッハ\\ゴルトベルク変奏曲.mp3", u"D:\\音楽...バッハ\\ゴルトベルク変奏曲.mp3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortenPath(c.in), c.out) << Utf16ToUtf8(c.in);
    EXPECT_LE(ShortenPath(c.in).size(), 25u);
  }
}

TEST(Text, Utf8RoundTripsThroughUtf16) {
  for (const char* s : {"", "abc", "くもよみセーバー", "四字熟語々", "\xF0\x9F\x90\x9F"}) {
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
  }
  // U+1F41F lies above U+FFFF, so it is stored as D83D DC1F.
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x90\x9F").size(), 2u);  // a surrogate pair
}

TEST(Text, BadUtf8BytesBecomeOneReplacementEachAndNothingAfterIsLost) {
  struct Case {
    const char* bytes;
    std::u16string want;
  };
  // Decoding resumes at the byte after a bad one: in E3 81 78 the x survives behind two
  // replacements. A decoder that skipped three bytes on seeing E3 would swallow the x, or a line
  // end.
  const Case cases[] = {
      {"a\xE3\n", u"a\uFFFD\n"},          // cut short by a line end
      {"a\xE3\x81", u"a\uFFFD\uFFFD"},     // cut short by the end
      {"\xE3\x81x\xE3\x81\x82", u"\uFFFD\uFFFDxあ"},
      {"\x80\xFF=", u"\uFFFD\uFFFD="},
      // Ill-formed sequences are bad bytes, never the character they seem to spell.
      {"a\xC0\x8A", u"a\uFFFD\uFFFD"},              // overlong line end
      {"\xC0\xAF..", u"\uFFFD\uFFFD.."},             // overlong "/"
      {"\xE0\x80\xBD", u"\uFFFD\uFFFD\uFFFD"},        // overlong "="
      {"\xF0\x80\x80\x8A", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},        // a surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\u0080\uFFFF\U0010FFFF"},  // the edges are fine
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.want) << c.bytes;
}

TEST(Text, ShiftJisIsCodePage932) {
  // ア is 83 41: its trail byte is an ASCII capital. ～ is FF5E in code page 932.
  EXPECT_EQ(SjisToUtf16("\x83\x41"), u"ア");
  EXPECT_EQ(SjisToUtf16("\x81\x60"), u"～");
  EXPECT_EQ(SjisToUtf16("\x8E\x6C\x8E\x9A\x8F\x6E\x8C\xEA"), u"四字熟語");
  EXPECT_EQ(Utf16ToSjis(u"追加問題.txt"), "\x92\xC7\x89\xC1\x96\xE2\x91\xE8.txt");
  EXPECT_EQ(Utf16ToSjis(u"a\u0E01b"), "a?b");  // Thai: no code page 932 form
  EXPECT_EQ(SjisToUtf16(Utf16ToSjis(u"ＭＳ Ｐゴシック")), u"ＭＳ Ｐゴシック");
}

TEST(Text, FileEncodingFromMarkOrUtf8Validity) {
  struct Case {
    const char* name;
    // A std::string with an explicit length where needed, since the UTF-16 cases contain zero
    // bytes that would end a plain literal early.
    std::string bytes;
    TextEncoding want;
  };
  // A mark decides even when the rest is not valid UTF-8. Without one, kUtf8 needs valid UTF-8
  // throughout and at least one non-ASCII byte; empty and pure ASCII input fall to kCp932.
  const Case cases[] = {
      {"empty", "", TextEncoding::kCp932},
      {"ASCII only", "[Clock]\r\nVisible=1\r\n", TextEncoding::kCp932},
      {"Shift_JIS", Utf16ToSjis(u"温厚篤実\r\nおんこうとくじつ"), TextEncoding::kCp932},
      {"Shift_JIS half-width katakana", "\xB1\xB2\xB3", TextEncoding::kCp932},
      {"UTF-8 without a mark", "\xE6\xB8\xA9\xE5\x8E\x9A", TextEncoding::kUtf8},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" "abc", TextEncoding::kUtf8Bom},
      {"UTF-8 mark, then bytes that are not UTF-8", "\xEF\xBB\xBF\x83\x41", TextEncoding::kUtf8Bom},
      {"UTF-16LE", std::string("\xFF\xFE" "a\0", 4), TextEncoding::kUtf16Le},
      {"UTF-16BE", std::string("\xFE\xFF\0a", 4), TextEncoding::kUtf16Be},
      {"overlong UTF-8 form", "\xC0\xAF", TextEncoding::kCp932},
      {"UTF-8 surrogate", "\xED\xA0\x80", TextEncoding::kCp932},
      {"above U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::kCp932},
      {"UTF-8 cut short at the end", "\xE6\xB8\xA9\xE5\x8E", TextEncoding::kCp932},
      {"valid UTF-8 then one Shift_JIS character", "\xE6\xB8\xA9\x83\x41", TextEncoding::kCp932},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectTextEncoding(c.bytes), c.want) << c.name;
}

TEST(Text, DecodesAndEncodesEachFileEncoding) {
  const std::u16string text = u"[Font]\r\nName=ＭＳ Ｐゴシック\r\n";
  for (TextEncoding e : {TextEncoding::kCp932, TextEncoding::kUtf8, TextEncoding::kUtf8Bom,
                         TextEncoding::kUtf16Le, TextEncoding::kUtf16Be}) {
    const std::string bytes = EncodeText(text, e);
    EXPECT_EQ(DecodeText(bytes, e), text) << int(e);
  }
  EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF\xE6\xB8\xA9"), u"温");
  EXPECT_EQ(DecodeTextFile(std::string("\xFF\xFE\x29\x6E\x41", 5)), u"温");  // odd byte dropped
  EXPECT_EQ(DecodeTextFile(std::string("\xFE\xFF\x6E\x29", 4)), u"温");
  // 89 cannot begin a UTF-8 sequence, so the two bytes are read as code page 932.
  EXPECT_EQ(DecodeTextFile("\x89\xB7"), u"温");
}

// Names match as Windows matches them here: A to Z fold, nothing else does.
TEST(Text, AsciiCaseFoldingFoldsOnlyAToZ) {
  struct Case {
    std::u16string_view a, b;
    bool same;
  } cases[] = {
      {u"settei.INI", u"SETTEI.ini", true},
      {u"[@Z]", u"[@z]", true},           // the neighbours of A and Z stay apart
      {u"@", u"`", false},
      {u"[", u"{", false},
      {u"ＭＳ Ｐゴシック", u"ｍｓ ｐゴシック", false},  // full-width letters keep their case
      {u"É", u"é", false},
      {u"abc", u"abcd", false},
      {u"", u"", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameIgnoringAsciiCase(c.a, c.b), c.same) << Utf16ToUtf8(c.a) << " ~ " << Utf16ToUtf8(c.b);
    EXPECT_EQ(SameIgnoringAsciiCase(c.b, c.a), c.same);
  }
  EXPECT_EQ(AsciiLowered(u"C:\\WINDOWS\\KumoyomiSaverData\\Ｄata.QDA"), u"c:\\windows\\kumoyomisaverdata\\Ｄata.qda");
}

TEST(Random, SameSeedSameSequenceAndEveryValueInRange) {
  Random a(42), b(42), c(43);
  std::vector<int> sa, sb, sc;
  for (int i = 0; i < 100; ++i) {
    sa.push_back(a(12));
    sb.push_back(b(12));
    sc.push_back(c(12));
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
  std::set<int> seen(sa.begin(), sa.end());
  // Twelve distinct values with minimum 0 and maximum 11 mean that 0 to 11 all came up; the bound
  // passed to the generator is exclusive. With a fixed seed the result cannot vary from run to
  // run.
  EXPECT_EQ(seen.size(), 12u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 11);
  EXPECT_EQ(a(1), 0);
}

TEST(Random, KnownSequenceForSeedStaysFixed) {
  // A seed must reproduce a run on every build and system: the first draws are pinned.
  Random r(1);
  std::vector<int> got;
  for (int i = 0; i < 8; ++i) got.push_back(r(1000));
  EXPECT_EQ(got, (std::vector<int>{199, 446, 908, 995, 314, 408, 749, 110}));
}

}  // namespace
}  // namespace kumoyomi
