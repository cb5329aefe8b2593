/*
 * Tests a catalogue of four-character idioms and the draw that deals three of them onto twelve
 * balls for each game. Built-in entries hold the numbers 0 to 169 and entries from a user file
 * follow from 170, so the built-in part is filled first and a user file is read after it. User
 * files, except for the one that ships, are put together in memory as bytes, and Read collects
 * what was accepted through the lookups by number. The draw tests build an IdiomDraw on the loaded
 * catalogue and give it a seeded Random, so each run deals the same games.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/text.h"
#include "saver/show/catalogue.h"

namespace kumoyomi {
namespace {

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

// The range runs from small ぁ to small ゖ, so katakana, the long-vowel mark ー, spaces and
// punctuation all fail.
bool IsHiragana(char16_t c) { return c >= u'\u3041' && c <= u'\u3096'; }

// True when the text survives code page 932, the form the show hands its text writers.
bool FitsCodePage932(const std::u16string& s) {
  // A character that the code page lacks cannot come back as itself, so the round trip then
  // differs from the input.
  return SjisToUtf16(Utf16ToSjis(s)) == s;
}

// GoogleTest builds a new fixture object for each test, so each one starts from a freshly filled
// catalogue with no user entries.
class CatalogueBuiltIn : public ::testing::Test {
 protected:
  void SetUp() override { catalogue_.FillBuiltIn(); }
  IdiomCatalogue catalogue_;
};

TEST_F(CatalogueBuiltIn, HasTheShapeTheDisplayNeeds) {
  // ASSERT stops the test here if a table has the wrong size, before the loop below walks all 170
  // numbers.
  ASSERT_EQ(catalogue_.IdiomTable.size(), 170u);
  ASSERT_EQ(catalogue_.ReadingTable.size(), 170u);
  ASSERT_EQ(catalogue_.MeaningTable.size(), 170u);
  EXPECT_EQ(catalogue_.Total(), 170);
  std::set<std::u16string> seen;
  for (int n = 0; n < 170; ++n) {
    const std::u16string& idiom = catalogue_.Idiom(n);
    const std::u16string& reading = catalogue_.Reading(n);
    const std::u16string& meaning = catalogue_.Meaning(n);
    SCOPED_TRACE(std::to_string(n) + " " + U8(idiom));
    // Three idioms of four units fill the twelve balls, one unit to a ball.
    EXPECT_EQ(idiom.size(), 4u);
    EXPECT_TRUE(seen.insert(idiom).second) << "duplicate";
    EXPECT_GE(reading.size(), 5u);
    EXPECT_LE(reading.size(), 10u);
    EXPECT_TRUE(std::all_of(reading.begin(), reading.end(), IsHiragana)) << U8(reading);
    EXPECT_GE(meaning.size(), 7u);
    // 39 units are three full display lines of 13.
    EXPECT_LE(meaning.size(), 39u) << "more than three display lines";
    for (const std::u16string* s : {&idiom, &reading, &meaning})
      EXPECT_TRUE(FitsCodePage932(*s)) << U8(*s);
  }
}

// An idiom's number is its position in the table. The user part begins right after it and the
// pinned draws below name idioms by number, so reordering the table changes what those numbers
// mean.
TEST_F(CatalogueBuiltIn, KeepsCatalogueNumbers) {
  // Ten idioms to a row, without separators: idiom n is the four units from 4 * n. Number 13, for
  // example, starts at unit 52, in the second row, and is 月下氷人.
  const std::u16string order =
      u"挙措進退気宇壮大半死半生千紫万紅剛毅木訥一心不乱海千山千同床異夢付和雷同縦横無尽"
      u"勢力伯仲浅学非才奇想天外月下氷人行雲流水全知全能人面獣心余裕綽々羊頭狗肉阿鼻叫喚"
      u"急転直下牛飲馬食人跡未踏順風満帆五里霧中三拝九拝巧言令色沈思黙考清廉潔白有為転変"
      u"雲散霧消空理空論群雄割拠軽挙妄動面従腹背無病息災無為無策大器晩成大言壮語意志薄弱"
      u"以心伝心紆余曲折切磋琢磨千客万来前人未踏隔靴掻痒我田引水画竜点睛喜色満面疑心暗鬼"
      u"喜怒哀楽孤立無援言語道断荒唐無稽枝葉末節頑固一徹旧態依然馬耳東風拍手喝采千載一遇"
      u"閑話休題興味津々旭日昇天公平無私時代錯誤終始一貫粗製濫造創意工夫温故知新気息奄々"
      u"博覧強記絶体絶命不撓不屈物情騒然一触即発一心同体栄枯盛衰栄耀栄華二律背反破顔一笑"
      u"博学多才一宿一飯一騎当千一挙両得一刻千金有象無象一気呵成不言実行夫唱婦随二股膏薬"
      u"天涯孤独電光石火天下泰平平穏無事平身低頭変幻自在傍若無人茫然自失満身創痍焼肉定食"
      u"水戸黄門無芸大食大同小異右往左往曖昧模糊悪戦苦闘悪口雑言暗中模索異口同音一期一会"
      u"一日千秋一念発起一網打尽一目瞭然一蓮托生一喜一憂一切合切一世一代一石二鳥一刀両断"
      u"円満具足岡目八目音信不通快刀乱麻偕老同穴臥薪嘗胆勧善懲悪完全無欠艱難辛苦危機一髪"
      u"起死回生起承転結虚々実々欣喜雀躍金科玉条苦心惨憺乾坤一擲権謀術数厚顔無恥呉越同舟"
      u"孤軍奮闘虎視眈々後生大事古色蒼然五臓六腑誇大妄想才色兼備三々五々自画自賛試行錯誤"
      u"千差万別全身全霊戦々恐々前代未聞前途多難前途洋々千変万化即決即断隠忍自重大盤振舞"
      u"百鬼夜行魑魅魍魎百戦錬磨眉目秀麗百家争鳴針小棒大百花繚乱風光明媚不倶戴天晴耕雨読";
  // One character too many or too few would shift every slice after it, so the length is settled
  // before any idiom is compared.
  ASSERT_EQ(order.size(), 4u * 170);
  for (int n = 0; n < 170; ++n) EXPECT_EQ(catalogue_.Idiom(n), order.substr(4 * n, 4)) << n;
}

// The order test looks at idioms alone; these rows also tie readings and meanings to their
// numbers, so a table that slipped by one row against the others shows up here. The first and last
// numbers are among them.
TEST_F(CatalogueBuiltIn, TellingRowsAreExact) {
  struct Row { int n; std::u16string idiom, reading, meaning; };
  const Row rows[] = {
      {0, u"挙措進退", u"きょそしんたい", u"日常のちょっとした動作、身のこなし"},
      {10, u"勢力伯仲", u"せいりょくはくちゅう", u"互いの勢力が同じくらいで、優劣が付けにくいこと"},
      {13, u"月下氷人", u"げっかひょうじん", u"男女の縁を取り持つ人。媒酌人のたとえ。"},
      {17, u"余裕綽々", u"よゆうしゃくしゃく", u"心にゆとりがあり、落ち着きはらっている様子"},
      {51, u"孤立無援", u"こりつむえん",
       u"志や行動を共にする仲間がいず、ひとりぼっちで周囲から何の援助も得られないこと"},
      {99, u"焼肉定食", u"やきにくていしょく", u"食堂のメニューの一つ"},
      {100, u"水戸黄門", u"みとこうもん", u"江戸時代の大名の一人の別名"},
      {169, u"晴耕雨読", u"せいこううどく", u"悠々自適の生活"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(catalogue_.Idiom(r.n), r.idiom) << r.n;
    EXPECT_EQ(catalogue_.Reading(r.n), r.reading) << r.n;
    EXPECT_EQ(catalogue_.Meaning(r.n), r.meaning) << r.n;
  }
  // One unit below the limit of 39, so this meaning fills display lines of 13, 13 and 12 units.
  EXPECT_EQ(catalogue_.Meaning(51).size(), 38u);
}

// The show cuts a meaning into lines of 13 units, at most three. A line that begins with a
// closing mark or a small kana reads as a mistake to a Japanese reader, and a last line of
// one character alone (a lone 「と」) as a slip.
void ExpectDisplayLinesReadWell(const std::string& what, const std::u16string& meaning) {
  const std::u16string closing = u"、。）」，．』】ぁぃぅぇぉっゃゅょァィゥェォッャュョ";
  for (size_t at = 13; at < meaning.size(); at += 13)
    EXPECT_EQ(closing.find(meaning[at]), std::u16string::npos)
        << what << ": line " << at / 13 + 1 << " of " << U8(meaning);
  // Lengths such as 14 and 27 leave a single unit over. The first condition keeps a meaning of one
  // unit, which is its own only line, from counting as a slip.
  EXPECT_FALSE(meaning.size() > 13 && meaning.size() % 13 == 1)
      << what << ": one character alone on the last line of " << U8(meaning);
}

TEST_F(CatalogueBuiltIn, MeaningDisplayLinesReadWell) {
  for (int n = 0; n < 170; ++n)
    ExpectDisplayLinesReadWell(std::to_string(n) + " " + U8(catalogue_.Idiom(n)), catalogue_.Meaning(n));
}

TEST_F(CatalogueBuiltIn, LookupsOutsideTheCatalogueAreEmpty) {
  // One below the range, the first number past it and one far beyond. No user file has been read
  // here, so 170 belongs to no entry yet.
  for (int n : {-1, 170, 1000}) {
    EXPECT_EQ(catalogue_.Idiom(n), u"") << n;
    EXPECT_EQ(catalogue_.Meaning(n), u"") << n;
    EXPECT_EQ(catalogue_.Reading(n), u"") << n;
  }
}

// A user idiom file: 15 header lines, then body, in code page 932. Every header line is a
// valid-looking idiom, so a reader that does not skip the header finds entries in it.
std::vector<uint8_t> UserFile(const std::vector<std::string>& body, const std::string& eol = "\r\n",
                              bool final_eol = true) {
  std::vector<std::string> lines(15, "頭書説明");
  lines.insert(lines.end(), body.begin(), body.end());
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The literals are UTF-8 in the source and go through UTF-16 to reach code page 932. The line
    // end is added after the conversion, as plain bytes.
    out += Utf16ToSjis(Utf8ToUtf16(lines[i]));
    // Only the last line can lose its line end; the ones between lines stay whatever final_eol
    // says.
    if (i + 1 < lines.size() || final_eol) out += eol;
  }
  return {out.begin(), out.end()};
}

struct Entry { std::u16string idiom, meaning, reading; };
bool operator==(const Entry& a, const Entry& b) {
  return a.idiom == b.idiom && a.meaning == b.meaning && a.reading == b.reading;
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Entry.
// Without it a failed comparison would print entries in a form that nobody can read as text.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << U8(e.idiom) << "/" << U8(e.meaning) << "/" << U8(e.reading);
}

// Runs the bytes through a new catalogue, so no entry carries over from one call to the next. A
// missing value stands for a file that is not there.
std::vector<Entry> Read(const std::optional<std::vector<uint8_t>>& bytes) {
  IdiomCatalogue c;
  c.FillBuiltIn();
  c.ReadUserFile(bytes);
  // The three user lists are parallel: index i in each belongs to the same entry, so their sizes
  // must agree whatever was skipped.
  EXPECT_EQ(c.UserMeanings.size(), c.UserIdioms.size());
  EXPECT_EQ(c.UserReadings.size(), c.UserIdioms.size());
  std::vector<Entry> out;
  // User entry i has catalogue number 170 + i, so this also checks that the lookups pass from the
  // built-in part to the user part.
  for (int32_t i = 0; i < c.UserIdiomCount(); ++i)
    out.push_back({c.Idiom(170 + i), c.Meaning(170 + i), c.Reading(170 + i)});
  return out;
}

// The braces select the constructor from two iterators, because iterators do not convert to
// uint8_t elements.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(CatalogueUserFile, ReadsGroupsOfThreeAfterTheHeader) {
  const Entry onko{u"温厚篤実", u"穏やかで情に厚く、誠実なこと", u"おんこうとくじつ"};
  const Entry ichi{u"一石二鳥", u"一度に二つの得", u"いっせきにちょう"};
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<Entry> want;
  };
  // With 15 header lines and three lines to an entry, 17 lines hold no whole group and 18 hold
  // one. A rejected group still uses up its three lines, so the next one stays aligned. A meaning
  // or reading that is empty or a single space, half or full width, rejects the group, while two
  // spaces are accepted. Length is counted in characters, not in code page 932 bytes: ｱ takes one
  // byte and 温 two, yet each counts as one.
  const Case cases[] = {
      {"17 lines: no whole group", UserFile({"温厚篤実", "穏やか"}), {}},
      {"18 lines", UserFile({"温厚篤実", "穏やかで情に厚く、誠実なこと", "おんこうとくじつ"}), {onko}},
      {"18 lines, last without line end",
       UserFile({"温厚篤実", "穏やかで情に厚く、誠実なこと", "おんこうとくじつ"}, "\r\n", false), {onko}},
      {"18 lines, invalid group", UserFile({"温厚篤実", "", "おんこうとくじつ"}), {}},
      {"incomplete tail dropped",
       UserFile({"甲乙丙丁", "意味一", "よみ", "甲乙丙戊", "意味二", "よみ", "甲乙丙己", "意味三", "よみ",
                 "甲乙丙庚", "意味四", "よみ", "甲乙丙辛", "意味五"}),
       {{u"甲乙丙丁", u"意味一", u"よみ"}, {u"甲乙丙戊", u"意味二", u"よみ"},
        {u"甲乙丙己", u"意味三", u"よみ"}, {u"甲乙丙庚", u"意味四", u"よみ"}}},
      {"one line of tail dropped",
       UserFile({"甲乙丙丁", "意味一", "よみ", "甲乙丙戊"}), {{u"甲乙丙丁", u"意味一", u"よみ"}}},
      {"five-character idiom skipped without shifting",
       UserFile({"五文字熟語", "意味", "よみ", "温厚篤実", "穏やかで情に厚く、誠実なこと",
                 "おんこうとくじつ"}),
       {onko}},
      {"three-character idiom skipped", UserFile({"三文字", "意味", "よみ"}), {}},
      {"spaces are not trimmed from the idiom", UserFile({" 温厚篤実", "意味", "よみ"}), {}},
      {"blank meanings and readings",
       UserFile({"一二三四", " ", "よみ", "一二三五", "　", "よみ", "一二三六", "意味", " ",
                 "一二三七", "意味", "　", "一二三八", "  ", "よみ", "一二三九", "意味", "　　"}),
       {{u"一二三八", u"  ", u"よみ"}, {u"一二三九", u"意味", u"　　"}}},
      {"four half-width letters", UserFile({"ABCD", "abc", "xyz"}), {{u"ABCD", u"abc", u"xyz"}}},
      {"half-width katakana count one each", UserFile({"ｱｲｳｴ", "意味", "よみ"}),
       {{u"ｱｲｳｴ", u"意味", u"よみ"}}},
      {"a built-in idiom is taken again",
       UserFile({"一石二鳥", "一度に二つの得", "いっせきにちょう", "一石二鳥", "一度に二つの得",
                 "いっせきにちょう"}),
       {ichi, ichi}},
      {"LF", UserFile({"温厚篤実", "穏やかで情に厚く、誠実なこと", "おんこうとくじつ"}, "\n"), {onko}},
      {"CR", UserFile({"温厚篤実", "穏やかで情に厚く、誠実なこと", "おんこうとくじつ"}, "\r"), {onko}},
      {"trail bytes that look like ASCII",  // ア 83 41, ソ 83 5C, 表 95 5C
       UserFile({"アソ表示", "ソフトの表", "あそひょうじ"}), {{u"アソ表示", u"ソフトの表", u"あそひょうじ"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.file), c.want) << c.name;
}

TEST(CatalogueUserFile, MixedLineEndsAndNul) {
  const std::string header = "1\r\n2\n3\r4\r\n5\n\n7\r\r9\r\n10\n11\r12\r\n13\n14\r15\r\n";
  // The three lines end in CR LF, LF and CR in turn, so the group tries each kind of line end
  // inside an entry as well.
  const std::string group = "\x89\xB7\x8C\xFA\x93\xC4\x8E\xC0\r\n"  // 温厚篤実
                            "m\n"
                            "r\r";
  EXPECT_EQ(Read(Bytes(header + group)).size(), 1u);
  EXPECT_EQ(Read(Bytes(header + group + group)).size(), 2u);
  // A NUL byte ends the text, even in the middle of a line: what follows is never read.
  const std::string nul(1, '\0');
  const std::vector<Entry> first{{u"温厚篤実", u"m", u"r"}};
  // With the final CR gone, the NUL directly follows the reading, which must still complete the
  // entry.
  const std::string group_open = group.substr(0, group.size() - 1);  // no final line end
  // The bytes after the NUL hold a whole valid group, so a reader that went on would return two
  // entries.
  EXPECT_EQ(Read(Bytes(header + group_open + nul + "\r" + group)), first);
  // Here the NUL splits a fourth line. If it were merely dropped, ABCD, m and r would make a
  // second valid entry.
  EXPECT_EQ(Read(Bytes(header + group + "AB" + nul + "CD\nm\nr")), first);
}

// Today's Notepad saves UTF-8 (with or without a mark); other editors UTF-16.
TEST(CatalogueUserFile, ReadsUtf8AndUtf16Files) {
  const std::vector<Entry> onko{{u"温厚篤実", u"穏やかで情に厚く、誠実なこと", u"おんこうとくじつ"}};
  std::u16string text;
  for (int i = 0; i < 15; ++i) text += u"頭書説明\r\n";
  text += u"温厚篤実\r\n穏やかで情に厚く、誠実なこと\r\nおんこうとくじつ\r\n";
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The byte-order marks are put in front by hand. The first and last cases have none, so UTF-8
  // and code page 932 must be told apart by their content. In UTF-16 the NUL has to be looked for
  // as a whole unit: CR is stored as 0D 00, and a search by bytes would stop at the end of the
  // first header line.
  const Case cases[] = {
      {"UTF-8", EncodeText(text, TextEncoding::kUtf8)},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + EncodeText(text, TextEncoding::kUtf8)},
      {"UTF-16LE", "\xFF\xFE" + EncodeText(text, TextEncoding::kUtf16Le)},
      {"UTF-16BE", "\xFE\xFF" + EncodeText(text, TextEncoding::kUtf16Be)},
      {"UTF-16LE, LF line ends and no final one",
       "\xFF\xFE" + EncodeText(text.substr(0, text.size() - 2), TextEncoding::kUtf16Le)},
      {"UTF-16LE, a NUL ends the text",
       "\xFF\xFE" + EncodeText(text + std::u16string(1, u'\0') + u"一二三四\r\n意味\r\nよみ\r\n",
                                TextEncoding::kUtf16Le)},
      {"code page 932", Utf16ToSjis(text)},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(Bytes(c.bytes)), onko) << c.name;
}

// A ball carries one UTF-16 unit: an idiom line of four units that are not four whole
// characters is skipped like a line of the wrong length, and the groups after it still count.
TEST(CatalogueUserFile, SkipsIdiomsOfFourUnitsThatAreNotFourCharacters) {
  const Entry onko{u"温厚篤実", u"意味", u"よみ"};
  struct Case {
    const char* name;
    std::u16string idiom;
    std::vector<Entry> want;
    bool in_utf8 = true;  // UTF-8 cannot hold a lone surrogate
  };
  // An emoji outside the BMP takes two units, so 😀😀 and 一二😀 both measure four units and pass a
  // check of the length alone; only a look for surrogates rejects them. 𠮷野家丼 is four characters
  // but five units, and is rejected by its length.
  const Case cases[] = {
      {"two emoji", u"😀😀", {onko}},
      {"three characters, one outside the BMP", u"一二😀", {onko}},
      {"four characters, one outside the BMP: five units", u"𠮷野家丼", {onko}},
      {"a lone high surrogate", std::u16string(u"一二三") + char16_t(0xD83D), {onko}, false},
      {"a lone low surrogate", char16_t(0xDE00) + std::u16string(u"一二三"), {onko}, false},
      {"four characters of the BMP", u"一二三四", {{u"一二三四", u"意味", u"よみ"}, onko}},
  };
  for (const Case& c : cases) {
    std::u16string text;
    for (int i = 0; i < 15; ++i) text += u"頭書説明\r\n";
    // A valid group follows each tried idiom, so a reader that lost its place after skipping would
    // not return the last entry.
    text += c.idiom + u"\r\n意味\r\nよみ\r\n温厚篤実\r\n意味\r\nよみ\r\n";
    EXPECT_EQ(Read(Bytes("\xFF\xFE" + EncodeText(text, TextEncoding::kUtf16Le))), c.want) << c.name << ", UTF-16";
    if (c.in_utf8)
      EXPECT_EQ(Read(Bytes(EncodeText(text, TextEncoding::kUtf8))), c.want) << c.name << ", UTF-8";
  }
}

TEST(CatalogueUserFile, MissingOrEmptyGivesNoEntries) {
  EXPECT_TRUE(Read(std::nullopt).empty());
  EXPECT_TRUE(Read(std::vector<uint8_t>{}).empty());
  // After 15 header lines, 25 empty lines remain: eight whole groups with an empty idiom, and one
  // line over.
  EXPECT_TRUE(Read(Bytes(std::string(40, '\n'))).empty());
}

TEST(CatalogueUserFile, ReadingAgainReplacesTheUserPart) {
  IdiomCatalogue c;
  c.FillBuiltIn();
  c.ReadUserFile(UserFile({"ABCD", "abc", "xyz"}));
  // A missing file on the second read must clear the entry left by the first, not keep it.
  c.ReadUserFile(std::nullopt);
  EXPECT_EQ(c.UserIdiomCount(), 0);
}

TEST(CatalogueUserFile, ShippedFileHasHeaderAndTheExamplesTheDrawKnows) {
  // The u8 literal makes the path take the name as UTF-8 when char8_t is in force. A plain char
  // name would go through the platform's narrow encoding, which on Windows may not be UTF-8.
  const std::filesystem::path path =
      std::filesystem::path(KUMOYOMI_SOURCE_DIR) / std::filesystem::path(u8"assets/texts/追加問題.txt");
  // Binary mode keeps the line ends as they are on disk, which the byte count further down relies
  // on.
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // As the build ships it: UTF-8 with a byte-order mark and CR LF.
  std::string shipped = "\xEF\xBB\xBF";
  // Expects LF alone in the source file. A CR already there would be doubled, and the reader would
  // take the extra one as a line end of its own.
  for (char ch : utf8) {
    if (ch == '\n') shipped += '\r';
    shipped += ch;
  }
  IdiomCatalogue c;
  c.FillBuiltIn();
  c.ReadUserFile(Bytes(shipped));
  ASSERT_GE(c.UserIdiomCount(), 1) << "header must be exactly 15 lines";
  EXPECT_EQ(c.UserIdioms[0], u"温厚篤実");
  // Ties the number of lines to the number of accepted entries: two entries need 15 + 6 = 21 line
  // ends. A skipped group, a stray line or a missing final line end breaks the equality.
  EXPECT_EQ(std::count(utf8.begin(), utf8.end(), '\n'), 15 + 3 * c.UserIdiomCount());
  for (int32_t i = 0; i < c.UserIdiomCount(); ++i) {
    const std::u16string& idiom = c.UserIdioms[i];
    // The reader accepts an idiom that is already built in, so a repeated one in the shipped file
    // can only be caught here.
    EXPECT_EQ(std::count(c.IdiomTable.begin(), c.IdiomTable.end(), idiom), 0) << U8(idiom);
    EXPECT_TRUE(FitsCodePage932(idiom + c.UserMeanings[i] + c.UserReadings[i])) << U8(idiom);
    ExpectDisplayLinesReadWell(U8(idiom), c.UserMeanings[i]);
  }
  // Every example is one the first deal passes over.
  EXPECT_TRUE(c.AddedUserEntries().empty());
}

TEST(CatalogueUserFile, AddedEntriesAreThoseNotEqualToAShippedExample) {
  struct Case {
    const char* name;
    std::vector<std::string> body;
    std::vector<int32_t> added;
  };
  const std::vector<std::string> examples = {"温厚篤実", "穏やかで情に厚く誠実なこと", "おんこうとくじつ",
                                             "質実剛健", "飾り気がなく真面目で、心身ともに強くたくましいこと",
                                             "しつじつごうけん"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> body = examples;
    body.insert(body.end(), more.begin(), more.end());
    return body;
  };
  // The results are positions in the user part counted from 0, not catalogue numbers: after two
  // examples, an added idiom is 2. Matching the idiom alone is not enough to be passed over, since
  // an example with a changed meaning counts as added. The older wording of the first example,
  // with its comma, is still recognised.
  const Case cases[] = {
      {"the examples alone", examples, {}},
      {"the example as earlier installations wrote it", {"温厚篤実", "穏やかで情に厚く、誠実なこと", "おんこうとくじつ"}, {}},
      {"one idiom added after them", with({"花鳥風月", "自然の美しい風景", "かちょうふうげつ"}), {2}},
      {"an example whose meaning the user changed", {"温厚篤実", "穏やかで誠実な人柄", "おんこうとくじつ"}, {0}},
      {"a built-in idiom added", with({"温故知新", "昔を学んで新しきを知る", "おんこちしん"}), {2}},
      {"idioms added before and after the examples",
       {"花鳥風月", "自然の美しい風景", "かちょうふうげつ", examples[0], examples[1], examples[2], "一期一会",
        "一生に一度の出会い", "いちごいちえ"},
       {0, 2}},
  };
  for (const Case& c : cases) {
    IdiomCatalogue catalogue;
    catalogue.FillBuiltIn();
    catalogue.ReadUserFile(UserFile(c.body));
    EXPECT_EQ(catalogue.AddedUserEntries(), c.added) << c.name;
  }
}

// The draw.
constexpr std::array<int32_t, 3> kPinnedNumbers = {139, 16, 68};  // seed 1
// The idioms 139, 16 and 68 are 呉越同舟, 人面獣心 and 温故知新; these are their twelve characters after the
// shuffle. Reordering the built-in table changes this as surely as a change in the draw.
constexpr char kPinnedBalls[] = "心獣温故知舟人呉同越新面";
// 171 is the second user entry, 170 + 1: a user idiom leads the first game.
constexpr std::array<int32_t, 3> kPinnedNumbersWithUserIdioms = {171, 150, 80};  // seed 1, two user entries

class CatalogueDraw : public ::testing::Test {
 protected:
  // Each made-up idiom is three kanji and a letter, so it has the required four characters and
  // differs from the others. None equals a shipped example, so they all count as added by the
  // user.
  void Load(int user_entries) {
    catalogue_.FillBuiltIn();
    std::vector<std::string> body;
    for (int i = 0; i < user_entries; ++i) {
      body.push_back("利用者" + std::string(1, static_cast<char>('A' + i)));
      body.push_back("利用者の熟語");
      body.push_back("りようしゃ");
    }
    catalogue_.ReadUserFile(UserFile(body));
    // A failure here only returns from Load; the calling test goes on.
    ASSERT_EQ(catalogue_.UserIdiomCount(), user_entries);
  }
  void Pick(IdiomDraw& draw) {
    draw.PickGameIdioms(random_, [](int) {});
  }
  IdiomCatalogue catalogue_;
  Random random_{20261215};
};

TEST_F(CatalogueDraw, CycleResetsWhenFewerThanThreeRemain) {
  struct Case { int user_entries; int distinct_games; };
  // The number of games is the catalogue size divided by three, rounded down: 170 gives 56 with
  // two idioms left over, 172 gives 57 with one left, and 174 gives 58 with none.
  for (const Case c : {Case{0, 56}, Case{2, 57}, Case{4, 58}}) {
    SCOPED_TRACE(c.user_entries);
    Load(c.user_entries);
    IdiomDraw draw(catalogue_);
    std::set<int32_t> seen;
    for (int game = 1; game <= c.distinct_games; ++game) {
      Pick(draw);
      for (int32_t n : draw.GameNumbers) {
        ASSERT_GE(n, 0);
        ASSERT_LT(n, catalogue_.Total());
        EXPECT_TRUE(seen.insert(n).second) << "game " << game << " repeats " << n;
      }
    }
    EXPECT_EQ(draw.IdiomUsedCount + draw.UserIdiomUsedCount, 3 * c.distinct_games);
    // The flags and the counters record the same thing twice and have to be changed together, also
    // when a cycle starts again.
    EXPECT_EQ(std::count(draw.IdiomUsed.begin(), draw.IdiomUsed.end(), true), draw.IdiomUsedCount);
    EXPECT_EQ(std::count(draw.UserIdiomUsed.begin(), draw.UserIdiomUsed.end(), true),
              draw.UserIdiomUsedCount);
    // Fewer than three idioms are unused by now, so the flags are cleared before this game is
    // dealt. The leftovers are not used up first, which is why the count is exactly 3.
    Pick(draw);  // the next game starts a new cycle
    EXPECT_EQ(draw.IdiomUsedCount + draw.UserIdiomUsedCount, 3);
  }
}

TEST_F(CatalogueDraw, DealsTheThreeIdiomsOntoTheBalls) {
  Load(2);
  IdiomDraw draw(catalogue_);
  // With 172 idioms a cycle lasts 57 games, so 200 games pass through three resets.
  for (int game = 0; game < 200; ++game) {
    std::vector<int> calls;
    std::array<std::u16string, 12> at_call;
    // Copies each ball's text at the moment of its callback. Comparing the copies with the final
    // balls shows that no ball is changed after it has been announced.
    draw.PickGameIdioms(random_, [&](int j) {
      calls.push_back(j);
      at_call[j] = draw.BallChars[j];
    });
    std::vector<int> order(12);
    for (int j = 0; j < 12; ++j) order[j] = j;
    EXPECT_EQ(calls, order);
    EXPECT_EQ(at_call, draw.BallChars);  // each ball's char is set before its callback

    std::u16string joined;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(draw.GameIdioms[k], catalogue_.Idiom(draw.GameNumbers[k]));
      joined += draw.GameIdioms[k];
    }
    EXPECT_NE(draw.GameNumbers[0], draw.GameNumbers[1]);
    EXPECT_NE(draw.GameNumbers[0], draw.GameNumbers[2]);
    EXPECT_NE(draw.GameNumbers[1], draw.GameNumbers[2]);
    std::u16string balls;
    for (const std::u16string& b : draw.BallChars) {
      ASSERT_EQ(b.size(), 1u);
      balls += b;
    }
    // Sorting both sides ignores the shuffle but still counts repeats, so a character that occurs
    // twice in the idioms must be on two balls.
    std::sort(joined.begin(), joined.end());
    std::sort(balls.begin(), balls.end());
    EXPECT_EQ(balls, joined) << "game " << game;
  }
}

TEST_F(CatalogueDraw, SeedReproducesTheGames) {
  Load(0);
  // Each run has its own generator and its own draw, so nothing but the seed can make a
  // difference. Sixty games go past the 56 of a full cycle, so the reset is covered as well.
  auto run = [&](uint64_t seed) {
    Random random(seed);
    IdiomDraw draw(catalogue_);
    std::u16string log;
    for (int game = 0; game < 60; ++game) {
      draw.PickGameIdioms(random, nullptr);
      for (const std::u16string& b : draw.BallChars) log += b;
    }
    return log;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));

  // Pinned, so that a change in the order of draws shows up on every build.
  Random random(1);
  IdiomDraw draw(catalogue_);
  draw.PickGameIdioms(random, nullptr);
  std::u16string balls;
  for (const std::u16string& b : draw.BallChars) balls += b;
  EXPECT_EQ(draw.GameNumbers, kPinnedNumbers);
  EXPECT_EQ(U8(balls), kPinnedBalls);
}

TEST_F(CatalogueDraw, FirstGameHoldsOneOfTheUsersIdiomsChosenAtRandom) {
  struct Case { int user_entries; };
  for (const Case c : {Case{0}, Case{1}, Case{3}}) {
    SCOPED_TRACE(c.user_entries);
    Load(c.user_entries);
    std::map<int32_t, int> first_user;
    int later_games_with_user = 0;
    // Each seed gets a new IdiomDraw, because the rule under test applies only to the first game a
    // draw deals.
    for (uint64_t seed = 1; seed <= 300; ++seed) {
      Random random(seed);
      IdiomDraw draw(catalogue_);
      draw.PickGameIdioms(random, nullptr);
      if (c.user_entries == 0) {
        for (int32_t n : draw.GameNumbers) EXPECT_LT(n, kBuiltInIdiomCount);
        continue;
      }
      ASSERT_GE(draw.GameNumbers[0], kBuiltInIdiomCount) << "seed " << seed;
      ++first_user[draw.GameNumbers[0]];
      // Idioms 1 and 2 of the first game may be user idioms too, so the counter is compared with
      // all three numbers.
      EXPECT_EQ(draw.UserIdiomUsedCount, std::count_if(draw.GameNumbers.begin(), draw.GameNumbers.end(),
                                                       [](int32_t n) { return n >= kBuiltInIdiomCount; }));
      // Later games draw from the whole catalogue as before: a user idiom comes rarely.
      for (int game = 0; game < 5; ++game) {
        draw.PickGameIdioms(random, nullptr);
        later_games_with_user += draw.GameNumbers[0] >= kBuiltInIdiomCount;
      }
    }
    if (c.user_entries == 0) continue;
    ASSERT_EQ(first_user.size(), static_cast<size_t>(c.user_entries));
    // The limit is half of an even share: with three entries each should lead about 100 of the 300
    // first games and must lead more than 50.
    for (const auto& [n, count] : first_user) EXPECT_GT(count, 300 / c.user_entries / 2) << n;
    // With three entries at most two are still unused after the first game, out of 170, so about
    // 18 of the 1500 later games should start with one. The limit of 150 leaves ample room for
    // chance.
    EXPECT_LT(later_games_with_user, 300 * 5 / 10);
  }

  // Pinned, as the plain draw is.
  Load(2);
  Random random(1);
  IdiomDraw draw(catalogue_);
  draw.PickGameIdioms(random, nullptr);
  EXPECT_EQ(draw.GameNumbers, kPinnedNumbersWithUserIdioms);
}

// With only the shipped examples in the file the first game is drawn like any other; one
// idiom the user added is idiom 0 of every first game.
TEST_F(CatalogueDraw, TheShippedExamplesDoNotTakeTheFirstGame) {
  const std::vector<std::string> examples = {"温厚篤実", "穏やかで情に厚く誠実なこと", "おんこうとくじつ",
                                             "質実剛健", "飾り気がなく真面目で、心身ともに強くたくましいこと",
                                             "しつじつごうけん"};
  catalogue_.FillBuiltIn();
  catalogue_.ReadUserFile(UserFile(examples));
  ASSERT_EQ(catalogue_.UserIdiomCount(), 2);
  int first_games_with_an_example = 0;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    // Both generators start from the same seed, so equal numbers mean that the first game made the
    // same draws as a later one, with nothing extra taken from the generator.
    Random random(seed), plain_random(seed);
    IdiomDraw draw(catalogue_), plain(catalogue_);
    plain.GamesDealt = 1;  // a later game: the draw of every game but the first
    draw.PickGameIdioms(random, nullptr);
    plain.PickGameIdioms(plain_random, nullptr);
    EXPECT_EQ(draw.GameNumbers, plain.GameNumbers) << "seed " << seed;
    first_games_with_an_example +=
        std::any_of(draw.GameNumbers.begin(), draw.GameNumbers.end(), [](int32_t n) { return n >= 170; });
  }
  // Two examples among 172 idioms, with three drawn for each game, should turn up in about 7 of
  // 200 games; the limit is 20.
  EXPECT_LT(first_games_with_an_example, 200 / 10);

  std::vector<std::string> added = examples;
  for (const char* line : {"花鳥風月", "自然の美しい風景", "かちょうふうげつ"}) added.push_back(line);
  catalogue_.ReadUserFile(UserFile(added));
  for (uint64_t seed = 1; seed <= 50; ++seed) {
    Random random(seed);
    IdiomDraw draw(catalogue_);
    draw.PickGameIdioms(random, nullptr);
    // The added idiom is the third user entry, so its number is 170 + 2.
    EXPECT_EQ(draw.GameNumbers[0], 172) << "seed " << seed;
  }
}

// The draw is made while the user part is still empty, so its flags for user idioms cannot be
// sized once and for all at construction. By the end of the next pick they have to match the
// catalogue as it is then.
TEST_F(CatalogueDraw, UserPartReadAfterTheDrawWasMade) {
  catalogue_.FillBuiltIn();
  IdiomDraw draw(catalogue_);
  catalogue_.ReadUserFile(UserFile({"ABCD", "abc", "xyz"}));
  Pick(draw);
  EXPECT_EQ(draw.UserIdiomUsed.size(), 1u);
}

}  // namespace
}  // namespace kumoyomi
