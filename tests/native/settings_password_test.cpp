// The exit password in [PassWord]: the safe form we write, the legacy form we still read.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/sha256.h"
#include "base/text.h"
#include "saver/settings/ini_file.h"
#include "saver/settings/password.h"
#include "saver/settings/profile_text.h"

namespace kumoyomi {
namespace {

namespace fs = std::filesystem;

// A legacy entry as earlier installations wrote it: character code + LegacyOffset per key.
std::string LegacyFile(std::string_view password, std::string_view extra = "",
                       std::string_view use = "1") {
  // `password.size()` counts bytes, so the character keys run from 0 to ChrCount - 1: "abc" gives
  // ChrCount=3 and keys 0, 1 and 2. `extra` follows the last of them and still belongs to
  // [PassWord] until it opens a section of its own.
  std::string s = "[PassWord]\r\nUse=" + std::string(use) + "\r\nChrCount=" + std::to_string(password.size()) + "\r\n";
  // Where plain char is signed, a byte of 0x80 or more would turn negative before the offset is
  // added; the cast prevents that.
  for (size_t i = 0; i < password.size(); ++i)
    s += std::to_string(i) + "=" + std::to_string(static_cast<unsigned char>(password[i]) + LegacyOffset) + "\r\n";
  return s + std::string(extra);
}

TEST(PassWord, CharacterRule) {
  EXPECT_TRUE(IsValidPassWord("a"));
  // '!' (0x21) and '~' (0x7E) are the two ends of the accepted range.
  EXPECT_TRUE(IsValidPassWord("!~Az09#"));
  // '*' lies inside the range and is still refused. Space (0x20) and 0x7F are its direct
  // neighbours outside, and the last entry is one Japanese character as three UTF-8 bytes, each
  // above 0x7E.
  for (const char* bad : {"", "a b", "ab*", "*", "\x7F", "\t", "\xE3\x81\x82"})
    EXPECT_FALSE(IsValidPassWord(bad)) << bad;
}

TEST(PassWord, SafeFormIsSaltedSha256InLowerCaseHex) {
  // A fixed salt makes the stored text predictable. The bytes below 16 show that each takes two
  // digits (0 becomes "00"), and 0xFE and 0xFF show the letter case.
  const std::array<uint8_t, 16> salt = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xFE, 0xFF};
  // Use=1 has to be there already: StorePassWord does not write it, and without it the
  // LoadPassWord below would find no password.
  ProfileText ini("[Clock]\r\nVisible=1\r\n[PassWord]\r\nUse=1\r\n");
  StorePassWord(ini, "Secret!9", salt);
  // The hash covers the 16 salt bytes, then the 8 password bytes, with no separator or terminator:
  // 24 bytes in all.
  std::vector<uint8_t> input(salt.begin(), salt.end());
  for (char c : std::string("Secret!9")) input.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(ini.Bytes(),
            "[Clock]\r\nVisible=1\r\n[PassWord]\r\nUse=1\r\nChrCount=8\r\n"
            "Salt=000102030405060708090a0b0c0dfeff\r\n"
            "Hash=" + ToLowerHex(Sha256(input)) + "\r\n");

  const TPassWordEntry entry = LoadPassWord(ini);
  EXPECT_EQ(entry.Form, PassWordForm::kSafe);
  EXPECT_EQ(entry.ChrCount, 8);
  EXPECT_TRUE(VerifyPassWord(entry, "Secret!9"));
  // "secret!9" and "Secret!8" keep the length of 8, so a comparison with ChrCount alone could not
  // refuse them.
  for (const char* wrong : {"", "Secret!", "Secret!99", "secret!9", "Secret!8", "Secret!9 "})
    EXPECT_FALSE(VerifyPassWord(entry, wrong)) << wrong;
}

TEST(PassWord, LegacyEntryVerifiesForExactlyItsCharacters) {
  const TPassWordEntry entry = LoadPassWord(ProfileText(LegacyFile("k!Y~")));
  EXPECT_EQ(entry.Form, PassWordForm::kLegacy);
  EXPECT_EQ(entry.ChrCount, 4);
  EXPECT_EQ(entry.Legacy, "k!Y~");
  EXPECT_TRUE(VerifyPassWord(entry, "k!Y~"));
  for (const char* wrong : {"", "k", "k!Y", "k!Y~~", "K!Y~", "k!y~"})
    EXPECT_FALSE(VerifyPassWord(entry, wrong)) << wrong;

  // Only the low 8 bits of value - LegacyOffset count.
  const std::string wrapped = "[PassWord]\r\nUse=1\r\nChrCount=2\r\n0=" +
                              std::to_string('A' + LegacyOffset + 256) + "\r\n1=" +
                              std::to_string('B' + LegacyOffset - 512) + "\r\n";
  // Key 0 leaves 65 + 256 = 321 = 0x141, whose low byte is 0x41, 'A'. Key 1 leaves 66 - 512 =
  // -446, whose low byte is 0x42, 'B'.
  EXPECT_TRUE(VerifyPassWord(LoadPassWord(ProfileText(wrapped)), "AB"));
}

// The section is read once, in any key order; each position takes the first key of its name.
TEST(PassWord, LegacyKeysInAnyOrderAndAnyNumber) {
  // The characters passed in are ASCII, so this needs no unsigned cast as LegacyFile does.
  const auto code = [](char c) { return std::to_string(c + LegacyOffset); };
  const std::string head = "[PassWord]\r\nUse=1\r\nChrCount=3\r\n";
  struct Case {
    const char* name;
    std::string file;
    PassWordForm form;
    std::string password;
  };
  // With ChrCount=3, positions 0, 1 and 2 must each be found, or the whole entry counts as none;
  // "01" therefore leaves position 1 empty. "3=abc" is no integer, so an entry that still loads
  // shows the key was passed over. With ChrCount=2147483647 the reading has to end at the missing
  // key 1, not work through the full count.
  const Case cases[] = {
      {"reversed", head + "2=" + code('c') + "\r\n1=" + code('b') + "\r\n0=" + code('a') + "\r\n",
       PassWordForm::kLegacy, "abc"},
      {"a repeated key: the first counts",
       head + "0=" + code('a') + "\r\n1=" + code('b') + "\r\n1=" + code('x') + "\r\n2=" + code('c') + "\r\n",
       PassWordForm::kLegacy, "abc"},
      {"leading zeros name no position",
       head + "0=" + code('a') + "\r\n01=" + code('b') + "\r\n2=" + code('c') + "\r\n", PassWordForm::kNone, ""},
      {"keys beyond ChrCount are not read",
       head + "0=" + code('a') + "\r\n1=" + code('b') + "\r\n2=" + code('c') + "\r\n3=abc\r\n",
       PassWordForm::kLegacy, "abc"},
      {"keys of another section do not count",
       head + "[Other]\r\n0=" + code('a') + "\r\n1=" + code('b') + "\r\n2=" + code('c') + "\r\n",
       PassWordForm::kNone, ""},
      {"a ChrCount beyond any file's keys",
       "[PassWord]\r\nUse=1\r\nChrCount=2147483647\r\n0=" + code('a') + "\r\n", PassWordForm::kNone, ""},
      {"20,000 characters", LegacyFile(std::string(20000, 'q')), PassWordForm::kLegacy,
       std::string(20000, 'q')},
  };
  for (const Case& c : cases) {
    const TPassWordEntry entry = LoadPassWord(ProfileText(c.file));
    EXPECT_EQ(entry.Form, c.form) << c.name;
    if (c.form == PassWordForm::kLegacy) {
      EXPECT_TRUE(VerifyPassWord(entry, c.password)) << c.name;
    }
  }
}

TEST(PassWord, NoPasswordUnlessUseAndAPositiveChrCount) {
  // Salt and Hash are well formed here (32 and 64 digits), so only Use or ChrCount can be the
  // reason for a refusal.
  const std::string safe_keys = "Salt=000102030405060708090a0b0c0d0e0f\r\nHash=" + std::string(64, 'a') + "\r\n";
  struct Case { std::string file; };
  const Case cases[] = {
      {""},
      {"[PassWord]\r\nChrCount=3\r\n" + safe_keys},                     // no Use
      {"[PassWord]\r\nUse=0\r\nChrCount=3\r\n" + safe_keys},
      {"[PassWord]\r\nUse=1\r\n" + safe_keys},                          // no ChrCount
      {"[PassWord]\r\nUse=1\r\nChrCount=0\r\n" + safe_keys},
      {"[PassWord]\r\nUse=1\r\nChrCount=-2\r\n" + safe_keys},
      {"[PassWord]\r\nUse=1\r\nChrCount=abc\r\n" + safe_keys},
      {LegacyFile("abc", "", "0")},
  };
  for (const Case& c : cases) {
    const TPassWordEntry entry = LoadPassWord(ProfileText(c.file));
    EXPECT_EQ(entry.Form, PassWordForm::kNone) << c.file;
    // No password is not the same as an empty one: even an empty guess must fail.
    EXPECT_FALSE(VerifyPassWord(entry, "")) << c.file;
    EXPECT_FALSE(VerifyPassWord(entry, "abc")) << c.file;
  }
}

TEST(PassWord, DamagedEntriesReadAsNoPassword) {
  const std::string head = "[PassWord]\r\nUse=1\r\nChrCount=3\r\n";
  const std::string salt = "000102030405060708090a0b0c0d0e0f", hash(64, 'c');
  // Rows that swap characters keep the full length, so only the bad digit can be at fault: 31
  // digits plus "g" make 32, and 62 plus "-1" make 64. The second would slip through a number
  // parser that accepts a sign.
  const std::string cases[] = {
      head + "Salt=" + salt.substr(1) + "\r\nHash=" + hash + "\r\n",          // 31 digits
      head + "Salt=" + salt + "0\r\nHash=" + hash + "\r\n",                   // 33 digits
      head + "Salt=" + salt.substr(1) + "g\r\nHash=" + hash + "\r\n",         // not hex
      head + "Salt=" + salt + "\r\nHash=" + hash.substr(1) + "\r\n",
      head + "Salt=" + salt + "\r\nHash=" + hash.substr(2) + "-1\r\n",
      head + "Salt=" + salt + "\r\n",                                          // Salt alone: legacy, no keys
      head + "Hash=" + hash + "\r\n",
      head + "0=200\r\n1=200\r\n",                                             // legacy key 2 missing
      head + "0=200\r\n1=abc\r\n2=200\r\n",                                    // not an integer
      head + "0=200\r\n1=" + std::to_string(32 + LegacyOffset) + "\r\n2=200\r\n",   // a space
      head + "0=200\r\n1=" + std::to_string(127 + LegacyOffset) + "\r\n2=200\r\n",  // DEL
      head + "0=200\r\n1=\r\n2=200\r\n",                                       // empty: the default 0
      "[PassWord]\r\nUse=1\r\nChrCount=2000000000\r\n0=200\r\n1=200\r\n",      // stops at key 2
  };
  for (const std::string& file : cases) {
    const TPassWordEntry entry = LoadPassWord(ProfileText(file));
    EXPECT_EQ(entry.Form, PassWordForm::kNone) << file;
    // The guess repeats the character that 200 decodes to, which a reader would accept if it
    // filled or skipped the damaged position.
    EXPECT_FALSE(VerifyPassWord(entry, std::string(3, static_cast<char>(200 - LegacyOffset)))) << file;
  }
  // The digits may come in either case.
  std::string upper = head + "Salt=" + salt + "\r\nHash=" + std::string(64, 'C') + "\r\n";
  // The hash is made up, so only the form can be checked here, not a match.
  EXPECT_EQ(LoadPassWord(ProfileText(upper)).Form, PassWordForm::kSafe);
}

class StorePassWordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test runs at the same time out of each other's folder, which
    // TearDown deletes whole.
    dir_ = fs::temp_directory_path() / ("kumoyomi_password_test_" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(StorePassWordTest, StoringOverALongerLegacyEntryLeavesNoCharacterKeys) {
  IniFile file(dir_ / "settei.ini");
  // A stray key beyond ChrCount and a neighbouring section stay out of the way.
  file.Update([](ProfileText& t) { t = ProfileText(LegacyFile("abcdefgh", "9=150\r\n[Clock]\r\nVisible=0\r\n")); });
  // Without a working legacy entry to begin with, the checks below could pass with nothing
  // replaced.
  ASSERT_TRUE(VerifyPassWord(LoadPassWord(file.Read()), "abcdefgh"));

  StorePassWord(file, "xyz");
  const ProfileText ini = file.Read();
  // Keys 0 to 7 and the stray 9 must all be gone, since each would still give away a character of
  // the old password.
  EXPECT_EQ(ini.Keys(u"PassWord"), (std::vector<std::u16string>{u"Use", u"ChrCount", u"Salt", u"Hash"}));
  // The default is true, so false can only come from the stored Visible=0.
  EXPECT_FALSE(ini.ReadBool(u"Clock", u"Visible", true));
  const TPassWordEntry entry = LoadPassWord(ini);
  EXPECT_EQ(entry.Form, PassWordForm::kSafe);
  EXPECT_TRUE(VerifyPassWord(entry, "xyz"));
  EXPECT_FALSE(VerifyPassWord(entry, "abcdefgh"));
  // "abc" is the old password cut to the new ChrCount of 3, which is what surviving character keys
  // would spell.
  EXPECT_FALSE(VerifyPassWord(entry, "abc"));
}

TEST_F(StorePassWordTest, TwoStoresOfOnePasswordDifferAndBothVerify) {
  IniFile a(dir_ / "a.ini"), b(dir_ / "b.ini");
  for (IniFile* f : {&a, &b}) {
    f->WriteBool(u"PassWord", u"Use", true);
    StorePassWord(*f, "same");
  }
  const ProfileText ia = a.Read(), ib = b.Read();
  // This StorePassWord takes no salt from the caller and must draw a new one per call, so equal
  // passwords do not show as equal hashes. Two missing values would compare equal and fail here
  // too.
  EXPECT_NE(ia.Value(u"PassWord", u"Salt"), ib.Value(u"PassWord", u"Salt"));
  EXPECT_NE(ia.Value(u"PassWord", u"Hash"), ib.Value(u"PassWord", u"Hash"));
  EXPECT_TRUE(VerifyPassWord(LoadPassWord(ia), "same"));
  EXPECT_TRUE(VerifyPassWord(LoadPassWord(ib), "same"));
}

TEST_F(StorePassWordTest, UseIsLeftAloneAndTheFileIsMadeWhenMissing) {
  IniFile file(dir_ / "settei.ini");
  StorePassWord(file, "abc");  // creates the file
  EXPECT_FALSE(file.Read().KeyExists(u"PassWord", u"Use"));
  EXPECT_EQ(LoadPassWord(file.Read()).Form, PassWordForm::kNone);  // stored, not in force

  file.WriteBool(u"PassWord", u"Use", false);
  StorePassWord(file, "abcd");
  // The raw text is compared because ReadBool could not tell a stored 0 from a missing key.
  EXPECT_EQ(file.Read().Value(u"PassWord", u"Use"), u"0");
  file.WriteBool(u"PassWord", u"Use", true);
  // Turning Use on is enough to put the password stored earlier in force. It is "abcd", so the
  // second store replaced "abc".
  EXPECT_TRUE(VerifyPassWord(LoadPassWord(file.Read()), "abcd"));
}

TEST_F(StorePassWordTest, AnInvalidPasswordIsRefusedBeforeAnythingIsWritten) {
  IniFile file(dir_ / "settei.ini");
  EXPECT_THROW(StorePassWord(file, "a b"), std::invalid_argument);
  EXPECT_THROW(StorePassWord(file, ""), std::invalid_argument);
  // The check has to come before the file is touched; otherwise a refused password would leave a
  // new settei.ini behind.
  EXPECT_FALSE(file.Exists());
}

}  // namespace
}  // namespace kumoyomi
