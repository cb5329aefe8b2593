#include <gtest/gtest.h>

#include <set>

#include "base/random.h"
#include "base/shorten_path.h"
#include "base/text.h"

namespace kumoyomi {
namespace {

TEST(ShortenPath, KeepsShortPathsAndCutsLongOnes) {
  struct Case { std::u16string in, out; };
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
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x90\x9F").size(), 2u);  // a surrogate pair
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
