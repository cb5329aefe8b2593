// The Japanese face used when the named one is missing.
#include "platform/font_fallback.h"

#include <gtest/gtest.h>

namespace kumoyomi {
namespace {

// The faces Debian's IPA packages give Wine in a Japanese locale, in Wine's list order.
const JapaneseFaceInfo kIpaGothic{u"IPAゴシック", true};
// The flag is true for a fixed-pitch face and false for a proportional one. Faces written without
// a flag below count as proportional.
const JapaneseFaceInfo kIpaPGothic{u"IPA Pゴシック", false};
const JapaneseFaceInfo kIpaMincho{u"IPA明朝", true};
const JapaneseFaceInfo kIpaPMincho{u"IPA P明朝", false};

// An installed face is returned as the caller spelt it, so "ms pgothic" stays in small letters.
// Otherwise the choice goes down a list of preferred names, then to a proportional gothic, another
// proportional face, and last the first horizontal face. A name starting with @ is a vertical
// face: it is never chosen, and a request for one is answered with an upright face.
TEST(JapaneseFaceFor, KeepsTheNamedFaceOrChoosesAProportionalOneByPitch) {
  struct Case {
    const char* what;
    std::u16string wanted;
    std::vector<JapaneseFaceInfo> faces;
    std::u16string expected;
  };
  // List order decides only among equals: メイリオ listed first still loses to ＭＳ Ｐゴシック. A fixed face
  // is kept when it is asked for as IPAゴシック, but one that carries the name ＭＳ Ｐゴシック is passed
  // over.
  const Case cases[] = {
      {"installed", u"ＭＳ Ｐゴシック", {{u"@ＭＳ Ｐゴシック"}, {u"ＭＳ Ｐゴシック"}, kIpaPGothic}, u"ＭＳ Ｐゴシック"},
      {"ASCII case does not matter", u"ms pgothic", {kIpaGothic, {u"MS PGothic"}}, u"ms pgothic"},
      {"a fixed face the user chose stays", u"IPAゴシック", {kIpaPGothic, kIpaGothic}, u"IPAゴシック"},
      {"nothing known: as named", u"ＭＳ Ｐゴシック", {}, u"ＭＳ Ｐゴシック"},
      {"nothing known, vertical: upright", u"@IPAゴシック", {}, u"IPAゴシック"},
      {"IPA: the proportional gothic, whatever its P", u"ＭＳ Ｐゴシック", {kIpaGothic, kIpaMincho, kIpaPMincho, kIpaPGothic},
       u"IPA Pゴシック"},
      {"a vertical face asked for is missing", u"@IPAゴシック", {{u"@IPAゴシック", true}, kIpaGothic, kIpaPGothic},
       u"IPA Pゴシック"},
      {"ＭＳ Ｐゴシック first", u"Arial", {{u"メイリオ"}, {u"ＭＳ Ｐゴシック"}, {u"Yu Gothic UI"}}, u"ＭＳ Ｐゴシック"},
      {"its English name too", u"ＭＳ Ｐゴシック", {{u"Meiryo"}, {u"MS PGothic"}}, u"MS PGothic"},
      {"then Yu Gothic UI", u"ＭＳ Ｐゴシック", {{u"游ゴシック"}, {u"メイリオ"}, {u"Meiryo UI"}, {u"Yu Gothic UI"}},
       u"Yu Gothic UI"},
      {"then Meiryo UI", u"ＭＳ Ｐゴシック", {{u"游ゴシック"}, {u"メイリオ"}, {u"Meiryo UI"}}, u"Meiryo UI"},
      {"then Meiryo", u"ＭＳ Ｐゴシック", {kIpaPGothic, {u"游ゴシック"}, {u"メイリオ"}}, u"メイリオ"},
      {"then Yu Gothic", u"ＭＳ Ｐゴシック", {kIpaPGothic, {u"Yu Gothic"}}, u"Yu Gothic"},
      {"a proportional gothic before other proportional faces", u"ＭＳ Ｐゴシック",
       {kIpaPMincho, {u"Noto Sans CJK JP", true}, {u"Takao Pゴシック"}}, u"Takao Pゴシック"},
      {"any proportional face before a fixed gothic", u"ＭＳ Ｐゴシック", {kIpaGothic, kIpaPMincho}, u"IPA P明朝"},
      {"ＭＳ Ｐゴシック that is a fixed face under its name", u"ＭＳ Ｐゴシック",
       {{u"ＭＳ Ｐゴシック", true}, kIpaGothic, kIpaPGothic}, u"IPA Pゴシック"},
      {"a fixed stand-in for a preferred face is skipped", u"Arial", {{u"メイリオ", true}, {u"Yu Gothic"}},
       u"Yu Gothic"},
      {"only fixed faces: the first horizontal one", u"ＭＳ Ｐゴシック", {{u"@IPAゴシック", true}, kIpaMincho, kIpaGothic},
       u"IPA明朝"},
      {"only vertical faces: as named", u"ＭＳ Ｐゴシック", {{u"@IPAゴシック", true}}, u"ＭＳ Ｐゴシック"},
  };
  for (const Case& c : cases) EXPECT_EQ(JapaneseFaceFor(c.wanted, c.faces), c.expected) << c.what;
}

// With plain names there is no pitch flag, so a P before the gothic part, or UI, marks a
// proportional face. ＭＳ Ｐ明朝 comes earlier in its list than Takao Ｐゴシック and still loses, because a
// gothic is preferred.
TEST(JapaneseFaceFor, NamesAloneGuessThePitchFromTheName) {
  struct Case {
    const char* what;
    std::vector<std::u16string> faces;
    std::u16string expected;
  };
  const Case cases[] = {
      {"half-width P", {u"IPAゴシック", u"IPA Pゴシック"}, u"IPA Pゴシック"},
      {"full-width Ｐ", {u"ＭＳ ゴシック", u"ＭＳ Ｐ明朝", u"Takao Ｐゴシック"}, u"Takao Ｐゴシック"},
      {"English names", {u"IPAGothic", u"IPAPGothic"}, u"IPAPGothic"},
      {"UI gothic", {u"IPAGothic", u"MS UI Gothic"}, u"MS UI Gothic"},
      {"nothing proportional: the first", {u"@IPAGothic", u"IPAMincho", u"IPAGothic"}, u"IPAMincho"},
  };
  // The list of strings selects the overload without pitch flags.
  for (const Case& c : cases) EXPECT_EQ(JapaneseFaceFor(u"ＭＳ Ｐゴシック", c.faces), c.expected) << c.what;
}

}  // namespace
}  // namespace kumoyomi
