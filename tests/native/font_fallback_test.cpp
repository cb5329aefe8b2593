// The Japanese face used when the named one is missing.
#include "platform/font_fallback.h"

#include <gtest/gtest.h>

namespace kumoyomi {
namespace {

TEST(JapaneseFaceFor, KeepsTheNamedFaceOrFindsTheClosestJapaneseOne) {
  struct Case {
    const char* what;
    std::u16string wanted;
    std::vector<std::u16string> faces;
    std::u16string expected;
  };
  const Case cases[] = {
      {"installed", u"ＭＳ Ｐゴシック", {u"@ＭＳ Ｐゴシック", u"ＭＳ Ｐゴシック", u"IPAPGothic"}, u"ＭＳ Ｐゴシック"},
      {"ASCII case does not matter", u"ms pgothic", {u"IPAGothic", u"MS PGothic"}, u"ms pgothic"},
      {"nothing known: as named", u"ＭＳ Ｐゴシック", {}, u"ＭＳ Ｐゴシック"},
      {"proportional gothic first", u"ＭＳ Ｐゴシック", {u"IPAMincho", u"IPAGothic", u"IPAPGothic"}, u"IPAPGothic"},
      {"Japanese names too", u"MS PGothic", {u"ＭＳ ゴシック", u"ＭＳ Ｐゴシック"}, u"ＭＳ Ｐゴシック"},
      {"a proportional face that is no gothic is no better", u"ＭＳ Ｐゴシック", {u"ＭＳ Ｐ明朝", u"ＭＳ ゴシック"},
       u"ＭＳ ゴシック"},
      {"Meiryo UI style names", u"ＭＳ Ｐゴシック", {u"Yu Gothic", u"MS UI Gothic"}, u"MS UI Gothic"},
      {"any gothic next", u"ＭＳ Ｐゴシック", {u"IPAMincho", u"Noto Sans CJK JP", u"IPAGothic"}, u"IPAGothic"},
      {"then any horizontal face", u"ＭＳ Ｐゴシック", {u"@IPAGothic", u"IPAMincho"}, u"IPAMincho"},
      {"only vertical faces: as named", u"ＭＳ Ｐゴシック", {u"@IPAGothic"}, u"ＭＳ Ｐゴシック"},
  };
  for (const Case& c : cases) EXPECT_EQ(JapaneseFaceFor(c.wanted, c.faces), c.expected) << c.what;
}

}  // namespace
}  // namespace kumoyomi
