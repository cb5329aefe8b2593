// The exit password in [PassWord]: the PBKDF2 form we write, the salted SHA-256 and the legacy
// forms we still read.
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
  // ChrCount counts bytes, and `extra` is appended as it stands after the last character key, so a
  // caller can add stray keys to [PassWord] or open another section with it.
  std::string s = "[PassWord]\r\nUse=" + std::string(use) + "\r\nChrCount=" + std::to_string(password.size()) + "\r\n";
  // The cast to unsigned char keeps a byte above 0x7F positive before the offset is added. For
  // "ab" the keys are 0 and 1, with the values 97 + LegacyOffset and 98 + LegacyOffset.
  for (size_t i = 0; i < password.size(); ++i)
    s += std::to_string(i) + "=" + std::to_string(static_cast<unsigned char>(password[i]) + LegacyOffset) + "\r\n";
  return s + std::string(extra);
}

TEST(PassWord, CharacterRule) {
  EXPECT_TRUE(IsValidPassWord("a"));
  EXPECT_TRUE(IsValidPassWord("!~Az09#"));
  // One refused sample per reason: empty, a blank inside, '*' (though it lies between '!' and
  // '~'), DEL just above '~', a control character, and the UTF-8 bytes of あ, which are all above
  // 0x7F.
  for (const char* bad : {"", "a b", "ab*", "*", "\x7F", "\t", "\xE3\x81\x82"})
    EXPECT_FALSE(IsValidPassWord(bad)) << bad;
}

// The salted SHA-256 form as the previous version registered it.
std::string SafeFile(std::string_view password, std::span<const uint8_t, 16> salt) {
  // The hash covers the salt first, then the password bytes, with no separator or terminator: 16 +
  // 8 = 24 bytes for "Secret!9". In the other order the digests would not match what
  // VerifyPassWord computes for this form.
  std::vector<uint8_t> input(salt.begin(), salt.end());
  input.insert(input.end(), password.begin(), password.end());
  return "[PassWord]\r\nUse=1\r\nChrCount=" + std::to_string(password.size()) + "\r\nSalt=" + ToLowerHex(salt) +
         "\r\nHash=" + ToLowerHex(Sha256(input)) + "\r\n";
}

// The bytes below 0x10 show that each byte is written as two digits (0a, not a), and the last two
// bring in hex letters, so a change of digit case shows up too.
constexpr std::array<uint8_t, 16> kSalt = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xFE, 0xFF};

TEST(PassWord, RegisteringWritesPbkdf2InLowerCaseHexWithItsCount) {
  // Use=1 is part of the starting text because StorePassWord does not write it, and without it
  // LoadPassWord below would report kNone.
  ProfileText ini("[Clock]\r\nVisible=1\r\n[PassWord]\r\nUse=1\r\n");
  // This overload takes the salt and the count from the caller, which makes the output fixed and
  // lets the whole file be compared byte for byte.
  StorePassWord(ini, "Secret!9", kSalt, 1000);
  // PBKDF2-HMAC-SHA256("Secret!9", salt, 1000), 32 bytes, from Python's hashlib.
  EXPECT_EQ(ini.Bytes(),
            "[Clock]\r\nVisible=1\r\n[PassWord]\r\nUse=1\r\nChrCount=8\r\n"
            "Salt=000102030405060708090a0b0c0dfeff\r\nIterations=1000\r\n"
            "DerivedKey=8fa4f2718c265c16f105b23394b5824cd678f572e98f90976aa4752c24c67e9d\r\n");
  const TPassWordEntry entry = LoadPassWord(ini);
  EXPECT_EQ(entry.Form, PassWordForm::kPbkdf2);
  EXPECT_EQ(entry.ChrCount, 8);
  EXPECT_EQ(entry.Iterations, 1000u);
}

// Every form an earlier or this version wrote reads and verifies for exactly its password.
TEST(PassWord, EachStoredFormVerifiesItsPasswordOnly) {
  ProfileText pbkdf2("[PassWord]\r\nUse=1\r\n");
  StorePassWord(pbkdf2, "Secret!9", kSalt, 1000);
  struct Case {
    const char* name;
    std::string file;
    PassWordForm form;
  };
  // The last row spells out its digits because SafeFile writes lower case only. Its salt is kSalt
  // and its password the same "Secret!9", so the digit case is the one difference from the second
  // row.
  const Case cases[] = {
      {"PBKDF2, as registering writes it", pbkdf2.Bytes(), PassWordForm::kPbkdf2},
      {"salted SHA-256 of the previous version", SafeFile("Secret!9", kSalt), PassWordForm::kSafe},
      {"legacy, one key per character", LegacyFile("Secret!9"), PassWordForm::kLegacy},
      {"salted SHA-256 in upper-case digits",
       "[PassWord]\r\nUse=1\r\nChrCount=8\r\nSalt=000102030405060708090A0B0C0DFEFF\r\n"
       "Hash=E886FEBE80032DCF8C4FF574B4A2044BCC8173F990B13D1A52952B1D4A568857\r\n",
       PassWordForm::kSafe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ProfileText is a temporary that is gone after this statement, so the entry must hold its
    // own copy of whatever VerifyPassWord needs.
    const TPassWordEntry entry = LoadPassWord(ProfileText(c.file));
    EXPECT_EQ(entry.Form, c.form);
    EXPECT_EQ(entry.ChrCount, 8);
    EXPECT_TRUE(VerifyPassWord(entry, "Secret!9"));
    // "secret!9" and "Secret!8" have the right length of 8, so a check of ChrCount alone would let
    // them through; the others differ in length, the last by nothing but a trailing blank.
    for (const char* wrong : {"", "Secret!", "Secret!99", "secret!9", "Secret!8", "Secret!9 "})
      EXPECT_FALSE(VerifyPassWord(entry, wrong)) << wrong;
  }
}

// A damaged PBKDF2 entry is no password, never a fall-back to another form, and never a
// check that runs for long.
TEST(PassWord, DamagedPbkdf2EntriesReadAsNoPassword) {
  // The four parts together form a well-formed entry. Each case leaves out or spoils one of them,
  // so the part named in the case is the sole reason for kNone.
  const std::string head = "[PassWord]\r\nUse=1\r\nChrCount=3\r\n";
  const std::string salt = "Salt=000102030405060708090a0b0c0d0e0f\r\n";
  const std::string key = "DerivedKey=" + std::string(64, 'c') + "\r\n";
  const std::string count = "Iterations=1000\r\n";
  struct Case { const char* name; std::string file; };
  const Case cases[] = {
      {"no Iterations", head + salt + key},
      {"Iterations 0", head + salt + "Iterations=0\r\n" + key},
      {"Iterations negative", head + salt + "Iterations=-1000\r\n" + key},
      {"Iterations not a number", head + salt + "Iterations=1000x\r\n" + key},
      {"Iterations empty", head + salt + "Iterations=\r\n" + key},
      {"Iterations one above the maximum",
       head + salt + "Iterations=" + std::to_string(kMaxPassWordIterations + 1) + "\r\n" + key},
      {"Iterations the largest integer", head + salt + "Iterations=2147483647\r\n" + key},
      {"Iterations beyond 32 bits", head + salt + "Iterations=99999999999\r\n" + key},
      {"no Salt", head + count + key},
      {"Salt of 31 digits", head + "Salt=000102030405060708090a0b0c0d0e0\r\n" + count + key},
      {"Salt not hex", head + "Salt=000102030405060708090a0b0c0d0e0g\r\n" + count + key},
      {"DerivedKey of 63 digits", head + salt + count + "DerivedKey=" + std::string(63, 'c') + "\r\n"},
      {"DerivedKey not hex", head + salt + count + "DerivedKey=" + std::string(63, 'c') + "z\r\n"},
  };
  for (const Case& c : cases) {
    const TPassWordEntry entry = LoadPassWord(ProfileText(c.file));
    // The form is the telling check: the DerivedKey is 64 times 'c' rather than a key derived from
    // "abc", so a failed verification alone would not show that the entry was refused on reading.
    EXPECT_EQ(entry.Form, PassWordForm::kNone) << c.name;
    EXPECT_FALSE(VerifyPassWord(entry, "abc")) << c.name;
  }
  // The bounds themselves are counts a file may hold.
  for (uint32_t n : {1u, kMaxPassWordIterations}) {
    // These entries are read but not verified: reading costs nothing like a derivation, while a
    // check at the maximum count would run the full number of iterations.
    const TPassWordEntry entry = LoadPassWord(ProfileText(head + salt + "Iterations=" + std::to_string(n) + "\r\n" + key));
    EXPECT_EQ(entry.Form, PassWordForm::kPbkdf2) << n;
    EXPECT_EQ(entry.Iterations, n);
  }
  // An entry damaged after it was read cannot start a long derivation either.
  TPassWordEntry forged = LoadPassWord(ProfileText(head + salt + count + key));
  // Iterations can be changed after loading, so VerifyPassWord has to check the range itself.
  // Without that check this call would start about 4.3 billion iterations.
  forged.Iterations = UINT32_MAX;
  EXPECT_FALSE(VerifyPassWord(forged, "abc"));
}

// An earlier version registering over our form writes Salt and Hash and leaves Iterations and
// DerivedKey, which no longer fit the new Salt: its password is the one in force, as it said.
TEST(PassWord, AnEarlierVersionRegisteringOverOurFormIsRead) {
  ProfileText ini("[PassWord]\r\nUse=1\r\n");
  // "ours1" and "old22" both have 5 characters, so ChrCount is 5 either way and cannot tell which
  // of the two passwords is in force.
  StorePassWord(ini, "ours1", kSalt, 1000);
  constexpr std::array<uint8_t, 16> kOtherSalt = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  const std::string earlier = SafeFile("old22", kOtherSalt);  // its writes, over ours
  ProfileText merged(ini.Bytes());
  const ProfileText keys(earlier);
  // Only these three keys are carried over, so Iterations and DerivedKey stay behind from our own
  // entry. SafeFile writes all three, so each Value holds something to dereference.
  for (const char16_t* name : {u"ChrCount", u"Salt", u"Hash"})
    merged.WriteString(u"PassWord", name, *keys.Value(u"PassWord", name));
  const TPassWordEntry entry = LoadPassWord(merged);
  // With Hash and DerivedKey both present, Hash decides the form. That is why StorePassWord has to
  // remove an old Hash: left in place, it would override the key just written.
  EXPECT_EQ(entry.Form, PassWordForm::kSafe);
  EXPECT_TRUE(VerifyPassWord(entry, "old22"));
  EXPECT_FALSE(VerifyPassWord(entry, "ours1"));
  // Whatever became of the DerivedKey meanwhile.
  merged.WriteString(u"PassWord", u"DerivedKey", u"xyz");
  // Without a Hash such a DerivedKey would make the entry read as no password; beside one it is
  // not consulted.
  EXPECT_TRUE(VerifyPassWord(LoadPassWord(merged), "old22"));
}

TEST(PassWord, TheCountIsScaledFromATrialToTheCheckTimeAndBounded) {
  struct Case { uint32_t probe; double ms; uint32_t count; };
  // The count is probe / ms * 75, rounded down to a multiple of 1000 and then held within the
  // bounds. 10000 / 2.9 * 75 is about 258620, giving 258000; 10000 / 0.5 * 75 is 1500000, cut to
  // the maximum; 10000 / 1000 * 75 is 750, raised to the minimum.
  const Case cases[] = {
      {10000, 12.5, 60000},    // 75 ms at 800 iterations a millisecond
      {10000, 3.0, 250000},
      {10000, 2.9, 258000},    // a multiple of 1000, rounded down
      {10000, 0.5, kMaxPassWordIterations},
      {10000, 0.0, kMaxPassWordIterations},   // a clock that saw no time
      {10000, -1.0, kMaxPassWordIterations},
      {10000, 1000.0, kMinPassWordIterations},  // a slow or busy trial: never below the minimum
  };
  for (const Case& c : cases) EXPECT_EQ(PassWordIterationsFor(c.probe, c.ms), c.count) << c.ms;
  // The result depends on the speed and load of the machine, so only the bounds and the rounding
  // can be checked. As a clamped result is possible as well, the last check needs both bounds to
  // be multiples of 1000.
  const uint32_t here = CalibratePassWordIterations();
  EXPECT_GE(here, kMinPassWordIterations);
  EXPECT_LE(here, kMaxPassWordIterations);
  EXPECT_EQ(here % 1000, 0u);
}

TEST(PassWord, ACountOutOfRangeIsRefusedBeforeAnythingIsWritten) {
  // The two values next to the accepted range 1 to kMaxPassWordIterations, one on each side.
  for (uint32_t n : {0u, kMaxPassWordIterations + 1}) {
    ProfileText ini(SafeFile("abc", kSalt));
    // The file starts with a complete salted SHA-256 entry, so removing the old Hash or changing
    // ChrCount before the count is checked would show in the bytes.
    const std::string before = ini.Bytes();
    EXPECT_THROW(StorePassWord(ini, "xyz", kSalt, n), std::invalid_argument) << n;
    EXPECT_EQ(ini.Bytes(), before);
  }
}

TEST(PassWord, LegacyEntryVerifiesForExactlyItsCharacters) {
  const TPassWordEntry entry = LoadPassWord(ProfileText(LegacyFile("k!Y~")));
  EXPECT_EQ(entry.Form, PassWordForm::kLegacy);
  EXPECT_EQ(entry.ChrCount, 4);
  EXPECT_EQ(entry.Legacy, "k!Y~");
  EXPECT_TRUE(VerifyPassWord(entry, "k!Y~"));
  // A prefix, an extra character and a change of case in either direction must all fail: the
  // comparison covers the full length and is case-sensitive.
  for (const char* wrong : {"", "k", "k!Y", "k!Y~~", "K!Y~", "k!y~"})
    EXPECT_FALSE(VerifyPassWord(entry, wrong)) << wrong;

  // Only the low 8 bits of value - LegacyOffset count.
  const std::string wrapped = "[PassWord]\r\nUse=1\r\nChrCount=2\r\n0=" +
                              std::to_string('A' + LegacyOffset + 256) + "\r\n1=" +
                              std::to_string('B' + LegacyOffset - 512) + "\r\n";
  // Less the offset, the stored values are 65 + 256 = 321 and 66 - 512 = -446; their low 8 bits
  // are 65 and 66, which spell "AB".
  EXPECT_TRUE(VerifyPassWord(LoadPassWord(ProfileText(wrapped)), "AB"));
}

// The section is read once, in any key order; each position takes the first key of its name.
TEST(PassWord, LegacyKeysInAnyOrderAndAnyNumber) {
  const auto code = [](char c) { return std::to_string(c + LegacyOffset); };
  const std::string head = "[PassWord]\r\nUse=1\r\nChrCount=3\r\n";
  struct Case {
    const char* name;
    std::string file;
    PassWordForm form;
    std::string password;
  };
  // Positions 0 to ChrCount - 1 must each have a key, spelled without leading zeros, so "01"
  // leaves position 1 empty. The huge ChrCount must end at the first missing key rather than
  // reserve or loop for two billion. With 20,000 characters, a fresh scan of the section per
  // position would take some 200 million steps.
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
  // A well-formed pair of Salt and Hash, so in the rows using it only Use or ChrCount can be the
  // reason for kNone.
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
    // An entry without a password does not accept the empty input either. Callers must look at
    // Form to learn that no password is set, since a false result here also means a wrong one.
    EXPECT_FALSE(VerifyPassWord(entry, "")) << c.file;
    EXPECT_FALSE(VerifyPassWord(entry, "abc")) << c.file;
  }
}

TEST(PassWord, DamagedEntriesReadAsNoPassword) {
  const std::string head = "[PassWord]\r\nUse=1\r\nChrCount=3\r\n";
  const std::string salt = "000102030405060708090a0b0c0d0e0f", hash(64, 'c');
  // Most spoiled values keep the right length so that length alone cannot refuse them: 31 digits
  // plus "g" is still 32, and 62 digits plus "-1" still 64, which a number parser working on pairs
  // might accept as signed.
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
    // Three times the character that 200 decodes to: the password a legacy row would have if its
    // broken or missing key were taken to be like its neighbours.
    EXPECT_FALSE(VerifyPassWord(entry, std::string(3, static_cast<char>(200 - LegacyOffset)))) << file;
  }
  // The digits may come in either case.
  std::string upper = head + "Salt=" + salt + "\r\nHash=" + std::string(64, 'C') + "\r\n";
  // Only the form is checked, as the digest is made up and no password is known for it.
  EXPECT_EQ(LoadPassWord(ProfileText(upper)).Form, PassWordForm::kSafe);
}

class StorePassWordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number gives each test a folder of its own, so tests running at the same time do
    // not see each other's settei.ini, and TearDown can delete the whole folder.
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
  // An ASSERT, since the checks after the store mean something only if the old password was really
  // in force before it.
  ASSERT_TRUE(VerifyPassWord(LoadPassWord(file.Read()), "abcdefgh"));

  StorePassWord(file, "xyz");
  const ProfileText ini = file.Read();
  // The exact list shows that keys 0 to 7 are gone and the stray 9 as well, although it lay beyond
  // the old ChrCount of 8, while Use keeps its place at the front.
  EXPECT_EQ(ini.Keys(u"PassWord"),
            (std::vector<std::u16string>{u"Use", u"ChrCount", u"Salt", u"Iterations", u"DerivedKey"}));
  // The default is true, so false can come only from the stored 0: the neighbouring section
  // survived.
  EXPECT_FALSE(ini.ReadBool(u"Clock", u"Visible", true));
  const TPassWordEntry entry = LoadPassWord(ini);
  EXPECT_EQ(entry.Form, PassWordForm::kPbkdf2);
  EXPECT_TRUE(VerifyPassWord(entry, "xyz"));
  EXPECT_FALSE(VerifyPassWord(entry, "abcdefgh"));
  // "abc" is what character keys 0 to 2 would spell under the new ChrCount of 3, had they been
  // left behind.
  EXPECT_FALSE(VerifyPassWord(entry, "abc"));
}

// A version that knows only the salted SHA-256 form must not find a Hash beside the new
// form (it would take it for the password and never match); every copy of the key goes.
TEST_F(StorePassWordTest, StoringOverTheSaltedSha256FormRemovesItsHash) {
  IniFile file(dir_ / "settei.ini");
  // SafeFile ends inside [PassWord], so the added line is a second copy of Hash there, names being
  // compared without regard to ASCII case. The first copy counts, which is why "old" still
  // verifies below.
  file.Update([](ProfileText& t) { t = ProfileText(SafeFile("old", kSalt) + "hash=" + std::string(64, 'a') + "\r\n"); });
  ASSERT_TRUE(VerifyPassWord(LoadPassWord(file.Read()), "old"));

  StorePassWord(file, "new");
  const ProfileText ini = file.Read();
  // Removing just the first copy would not do: the second would then become the Hash in force and
  // hide the new DerivedKey.
  EXPECT_EQ(ini.Keys(u"PassWord"),
            (std::vector<std::u16string>{u"Use", u"ChrCount", u"Salt", u"Iterations", u"DerivedKey"}));
  const TPassWordEntry entry = LoadPassWord(ini);
  EXPECT_EQ(entry.Form, PassWordForm::kPbkdf2);
  // This overload chooses the count itself, so the test can only require that it lies within the
  // bounds.
  EXPECT_GE(entry.Iterations, kMinPassWordIterations);
  EXPECT_LE(entry.Iterations, kMaxPassWordIterations);
  EXPECT_TRUE(VerifyPassWord(entry, "new"));
  EXPECT_FALSE(VerifyPassWord(entry, "old"));
}

TEST_F(StorePassWordTest, TwoStoresOfOnePasswordDifferAndBothVerify) {
  IniFile a(dir_ / "a.ini"), b(dir_ / "b.ini");
  for (IniFile* f : {&a, &b}) {
    // Use has to be set separately, or both entries would read as kNone and the last two checks
    // would fail.
    f->WriteBool(u"PassWord", u"Use", true);
    StorePassWord(*f, "same");
  }
  const ProfileText ia = a.Read(), ib = b.Read();
  // Each store must draw a fresh salt. With a fixed one, equal passwords stored at equal counts
  // would give equal keys, and two files could be seen to share a password.
  EXPECT_NE(ia.Value(u"PassWord", u"Salt"), ib.Value(u"PassWord", u"Salt"));
  EXPECT_NE(ia.Value(u"PassWord", u"DerivedKey"), ib.Value(u"PassWord", u"DerivedKey"));
  EXPECT_TRUE(VerifyPassWord(LoadPassWord(ia), "same"));
  EXPECT_TRUE(VerifyPassWord(LoadPassWord(ib), "same"));
}

TEST_F(StorePassWordTest, UseIsLeftAloneAndTheFileIsMadeWhenMissing) {
  IniFile file(dir_ / "settei.ini");
  StorePassWord(file, "abc");  // creates the file
  EXPECT_FALSE(file.Read().KeyExists(u"PassWord", u"Use"));
  EXPECT_EQ(LoadPassWord(file.Read()).Form, PassWordForm::kNone);  // stored, not in force

  file.WriteBool(u"PassWord", u"Use", false);
  // Storing again replaces "abc" but does not switch the password on: Use still reads 0 below, and
  // "abcd" verifies only once Use is set to 1.
  StorePassWord(file, "abcd");
  EXPECT_EQ(file.Read().Value(u"PassWord", u"Use"), u"0");
  file.WriteBool(u"PassWord", u"Use", true);
  EXPECT_TRUE(VerifyPassWord(LoadPassWord(file.Read()), "abcd"));
}

TEST_F(StorePassWordTest, AnInvalidPasswordIsRefusedBeforeAnythingIsWritten) {
  IniFile file(dir_ / "settei.ini");
  EXPECT_THROW(StorePassWord(file, "a b"), std::invalid_argument);
  EXPECT_THROW(StorePassWord(file, ""), std::invalid_argument);
  // No file may appear, not even an empty one. A valid password does create it, so its absence
  // shows that the characters are checked before the file is touched.
  EXPECT_FALSE(file.Exists());
}

}  // namespace
}  // namespace kumoyomi
