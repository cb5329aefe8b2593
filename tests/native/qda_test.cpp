/*
 * Tests reading, expanding and packing QDA archives: a 256-byte header, a directory of 268-byte
 * entries, then the data. Archives come from two sources: QDAPack for ordinary ones, and
 * MakeArchive with hand-written blocks for layouts and damage the packer does not produce. Reads
 * go through QDAReadFromStream, which finds a name and returns its bytes, expanding them when the
 * storage form is 1; QDAExpand is also tested alone. ReadError and ExpandError turn the thrown
 * EQDAError into its text, so the tables can tell a missing name, a wrong magic and a corrupt
 * archive apart.
 */
#include "saver/archive/qda.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "saver/archive/qda_writer.h"

namespace kumoyomi {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Low byte first: 3 is written as 03 00 00 00.
void PutLe32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Hand-made archives, for layouts the packer never writes.
struct DirEntry {
  // offset counts from the start of the archive, packed is the size in the file and unpacked the
  // size after expansion. A stored entry is read by its unpacked size.
  uint32_t offset, packed, unpacked;
  std::string name;
};

// The header holds the storage form at 0, the magic at 4 and the entry count at 8. A negative
// count_override writes the true count; other values let the header lie about the directory.
Bytes MakeArchive(uint32_t storage_form, const std::vector<DirEntry>& dir, const Bytes& tail = {},
                  const char* magic = "QDA0", int64_t count_override = -1) {
  Bytes out;
  PutLe32(out, storage_form);
  out.insert(out.end(), magic, magic + 4);
  PutLe32(out, count_override >= 0 ? uint32_t(count_override) : uint32_t(dir.size()));
  out.resize(256, 0xEE);  // reserved bytes are not read
  for (const DirEntry& e : dir) {
    PutLe32(out, e.offset);
    PutLe32(out, e.packed);
    PutLe32(out, e.unpacked);
    const size_t at = out.size();
    out.insert(out.end(), e.name.begin(), e.name.end());
    // Pads the name with zeros to its 256-byte field. A name of exactly 256 bytes gets no
    // terminator.
    out.resize(at + 256, 0);
  }
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// Offset of the first byte after the directory: for two entries 256 + 2 * 268 = 792.
uint32_t DataStart(size_t entries) { return uint32_t(256 + 268 * entries); }

// One block: code 201 = (200, 'C'), 200 = ('A', 'B'); the data is the single code 201.
const Bytes kAbcBlock = {0xFF, 0x80,              // skip 0..127, code 128 a literal
                         0xC6, 0x41, 0x42,        // skip 129..199, code 200 = 'A' 'B'
                         0x00, 0xC8, 0x43,        // one entry: code 201 = 200 'C'
                         0xB5,                    // skip 202..255
                         0x01, 0x00, 0x00, 0x00,  // N = 1
                         0xC9};

// Every code a literal: the block is a copy of its data.
Bytes LiteralBlock(std::string_view data) {
  // A table byte above 127 skips that many less 127 codes, which stay literals, and one explicit
  // entry follows unless the table is full. 0xFF skips codes 0 to 127, and 0x80 makes code 128
  // stand for itself, so it has no second half. 0xFE then skips the 127 codes from 129 to 255.
  Bytes out = {0xFF, 0x80, 0xFE};
  PutLe32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Requests are code page 932 bytes, but the message quotes the name in UTF-8, so callers pass the
// converted form here.
std::string NotFound(const std::string& utf8_name) {
  return "アーカイブ内には指定されたID '" + utf8_name + "' を持つデータが見つかりません";
}
constexpr char kNotArchive[] = "Quadruple D Archiveの扱えるデータではありません";

// The error message of a read, or "" when it succeeds.
std::string ReadError(const Bytes& archive, std::string_view name) {
  // Only EQDAError becomes text; another exception leaves the helper and fails the test.
  try {
    QDAReadFromStream(archive, name);
    return "";
  } catch (const EQDAError& e) {
    return e.what();
  }
}

std::string ExpandError(const Bytes& packed, uint32_t size) {
  try {
    QDAExpand(packed, size);
    return "";
  } catch (const EQDAError& e) {
    return e.what();
  }
}

// --- Names ---------------------------------------------------------------------------------

TEST(QDALowerName, LowersLikeWindowsOnCodePage932) {
  // Lowering has to step over whole characters: in 83 41 the second byte looks like 'A' but
  // belongs to ア. The distance to the small letter differs by alphabet: 0x21 for Latin, 0x20 for
  // Greek, and 0x30 for Cyrillic up to 84 4E. From 84 4F on it is 0x31, because the small letters
  // jump over 7F.
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"Haikei.BMP", "haikei.bmp"},
      {"\x83\x41", "\x83\x41"},                  // ア: trail byte 'A' stays
      {"A\x83\x41Z", "a\x83\x41z"},
      {"\x83\x5A\x81\x5B", "\x83\x5A\x81\x5B"},  // セー: trail 'Z' and '[' stay
      {"\x82\x60\x82\x79", "\x82\x81\x82\x9A"},  // ＡＺ -> ａｚ
      {"\x82\x81", "\x82\x81"},                  // ａ already small
      {"\x83\x9F\x83\xB6", "\x83\xBF\x83\xD6"},  // ΑΩ -> αω
      {"\x84\x40\x84\x46\x84\x4E", "\x84\x70\x84\x76\x84\x7E"},  // АЁН -> аён
      {"\x84\x4F\x84\x60", "\x84\x80\x84\x91"},  // ОЯ -> оя, past the unused trail 7F
      {"\xB1\xDF", "\xB1\xDF"},                  // half-width katakana: single bytes
      {"AB\x83", "ab\x83"},                      // a lead byte cut off at the end
      {"@[`{", "@[`{"},
  };
  for (const Case& c : cases) EXPECT_EQ(QDALowerName(c.in), c.out) << c.in;
}

// Cross-checked against Unicode: a double-byte character changes exactly when it is a
// full-width Latin, Greek or Cyrillic capital, and becomes the code page 932 form of its
// small letter.
TEST(QDALowerName, DoubleByteCapitalsMatchTheirUnicodeSmallLetters) {
  // In these three Unicode ranges the small letter lies 0x20 above the capital. Ё lies outside the
  // Cyrillic range and needs its own pair.
  auto unicode_lower = [](char16_t u) -> char16_t {
    if ((u >= 0xFF21 && u <= 0xFF3A) || (u >= 0x0391 && u <= 0x03A9) || (u >= 0x0410 && u <= 0x042F))
      return char16_t(u + 0x20);
    if (u == 0x0401) return 0x0451;
    return u;
  };
  int changed = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // Skips the values between the two lead ranges, which are single-byte half-width katakana.
    if (!IsSjisLeadByte(uint8_t(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string ch = {char(lead), char(trail)};
      const std::string lowered = QDALowerName(ch);
      // Full-width Latin, Greek and Cyrillic letters sit under leads 82 to 84, so characters under
      // the other leads must come back unchanged.
      if (lead < 0x82 || lead > 0x84) {
        ASSERT_EQ(lowered, ch);
        continue;
      }
      const std::u16string u = SjisToUtf16(ch);
      std::string expected = ch;
      // A pair that does not decode to exactly one UTF-16 unit is expected to stay as it is.
      if (u.size() == 1 && unicode_lower(u[0]) != u[0]) expected = Utf16ToSjis(std::u16string(1, unicode_lower(u[0])));
      EXPECT_EQ(lowered, expected) << std::hex << lead << " " << trail;
      changed += lowered != ch;
    }
  }
  // 26 Latin, 24 Greek and 33 Cyrillic capitals, the last being 32 in a row plus Ё. The total
  // guards against a run in which both sides wrongly leave a letter alone.
  EXPECT_EQ(changed, 26 + 24 + 33);
}

// --- Lookup ---------------------------------------------------------------------------------

class QDALookup : public ::testing::Test {
 protected:
  // The same entries are packed stored and compressed, so a lookup must give the same result in
  // both forms. ball0.bmp and BALL0.BMP become equal once lowered, which tests which of them wins.
  void SetUp() override {
    const std::vector<QDAPackEntry> entries = {
        {"Haikei.bmp", B("background")},
        {"ball0.bmp", B("ball zero")},
        {"\x82\x60\x82\x61.bmp", B("full-width AB")},  // ＡＢ.bmp
        {"\x83\x41.bmp", B("katakana a")},             // ア.bmp
        {"BALL0.BMP", B("second ball zero")},
    };
    stored_ = QDAPack(entries, false);
    packed_ = QDAPack(entries, true);
  }
  Bytes stored_, packed_;
};

// Case is ignored on both sides, for full-width letters as well as ASCII, and the first match in
// directory order is taken.
TEST_F(QDALookup, FindsNamesWithoutRegardToCase) {
  struct Case { std::string request, content; };
  const Case cases[] = {
      {"Haikei.bmp", "background"},
      {"haikei.BMP", "background"},
      {"HAIKEI.BMP", "background"},
      {"Ball0.bmp", "ball zero"},                 // the first of two equal names
      {"\x82\x81\x82\x82.BMP", "full-width AB"},  // ａｂ.BMP
      {"\x83\x41.bmp", "katakana a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsString(QDAReadFromStream(stored_, c.request)), c.content) << c.request;
    EXPECT_EQ(AsString(QDAReadFromStream(packed_, c.request)), c.content) << c.request;
  }
}

// The message keeps the request's own capitals although the search ignores them. 83 61 is the
// trap: lowering the trail byte of 83 41 as if it were 'A' would give 83 61, and ヂ.bmp would
// wrongly find ア.bmp.
TEST_F(QDALookup, NotFoundQuotesTheNameAsRequested) {
  struct Case { std::string request, quoted; };
  const Case cases[] = {
      {"Nothing.BMP", "Nothing.BMP"},
      {"\x83\x61.bmp", "ヂ.bmp"},  // 83 61 is not ア lower-cased
      {"Haikei", "Haikei"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(packed_, c.request), NotFound(c.quoted));
}

// A header with a count of zero is a valid archive, so the error is about the name, not about
// damage.
TEST(QDAReadFromStream, EmptyDirectoryFindsNothing) {
  EXPECT_EQ(ReadError(MakeArchive(1, {}), "a.bmp"), NotFound("a.bmp"));
  EXPECT_EQ(ReadError(MakeArchive(0, {}), "a.bmp"), NotFound("a.bmp"));
}

// Offset 0 is reported as not found instead of returning header bytes, even for an entry with a
// size of zero.
TEST(QDAReadFromStream, AnEntryAtOffsetZeroIsNeverFound) {
  const Bytes data = B("xyz");
  // The first match ends the search, even when a later entry of that name could be read.
  const Bytes archive = MakeArchive(0, {{0, 3, 3, "a.bmp"}, {DataStart(2), 3, 3, "A.BMP"}}, data);
  EXPECT_EQ(ReadError(archive, "a.bmp"), NotFound("a.bmp"));
  EXPECT_EQ(ReadError(MakeArchive(0, {{0, 0, 0, "e"}}), "e"), NotFound("e"));
}

// The four magic bytes are compared with case, and a near miss is enough to refuse the archive.
TEST(QDAReadFromStream, MagicMustBeExact) {
  const char* magics[] = {"QDA1", "qDA0", "QDA\0", "QDB0", " QDA"};
  for (const char* m : magics) {
    // Everything but the magic is in order here, so the error can come from nothing else.
    const Bytes archive = MakeArchive(0, {{DataStart(1), 3, 3, "a"}}, B("xyz"), m);
    EXPECT_EQ(ReadError(archive, "a"), kNotArchive) << m;
    EXPECT_FALSE(QDAIsArchive(archive));
  }
  for (const Bytes& b : {Bytes{}, B("\1\0\0\0QDA")}) EXPECT_EQ(ReadError(b, "a"), kNotArchive);
  // Eight bytes are enough for this check, and the storage form in front of the magic does not
  // matter to it.
  EXPECT_TRUE(QDAIsArchive(B("\xFF\xFF\xFF\xFFQDA0")));
}

// The same 14 bytes are read both ways: form 1 expands them to ABC, while the other forms return
// the first three raw bytes, FF 80 C6.
TEST(QDAReadFromStream, OnlyStorageFormOneMeansCompressed) {
  struct Case { uint32_t form; std::string content; };
  const Case cases[] = {
      {0, "\xFF\x80\xC6"},  // stored: the first UnpackedSize bytes as they are
      {2, "\xFF\x80\xC6"},
      {0xFFFFFFFF, "\xFF\x80\xC6"},
      {1, "ABC"},
  };
  for (const Case& c : cases) {
    const Bytes archive =
        MakeArchive(c.form, {{DataStart(1), uint32_t(kAbcBlock.size()), 3, "abc"}}, kAbcBlock);
    EXPECT_EQ(AsString(QDAReadFromStream(archive, "abc")), c.content) << c.form;
  }
}

// In the tail "second!" begins at 4 and is 7 long, so "first" begins at 11. The directory names
// them in the opposite order, so a reader that walked the data in sequence would mix them up.
TEST(QDAReadFromStream, EntriesAreFoundWhereverTheirOffsetPoints) {
  // Data in reverse order, with a gap before it.
  const Bytes tail = B("....second!first");
  const uint32_t at = DataStart(2);
  const Bytes archive = MakeArchive(0, {{at + 11, 5, 5, "one"}, {at + 4, 7, 7, "two"}}, tail);
  EXPECT_EQ(AsString(QDAReadFromStream(archive, "one")), "first");
  EXPECT_EQ(AsString(QDAReadFromStream(archive, "two")), "second!");
}

// --- Corrupt archives -----------------------------------------------------------------------

TEST(QDAReadFromStream, CorruptArchivesAreErrorsNotReadsOutOfBounds) {
  // The damage is always behind an intact magic, so these cases get past that check and must be
  // caught by the size checks.
  const uint32_t at1 = DataStart(1);
  Bytes short_header = MakeArchive(0, {});
  short_header.resize(100);
  Bytes cut_directory = MakeArchive(0, {{at1, 3, 3, "a"}});
  // One entry needs 256 + 268 = 524 bytes; 456 ends inside its name field.
  cut_directory.resize(256 + 200);
  // Sums must not wrap: in 32 bits 0xFFFFFFFF + 3 is 2, which would look like a position inside
  // the file. A count of 2 needs 792 bytes where the archive has 527. The packed block is 14 bytes
  // long and expands to 3, so sizes on either side of those numbers must fail.
  struct Case { const char* what; Bytes archive; };
  const Case cases[] = {
      {"header cut short", short_header},
      {"directory cut short", cut_directory},
      {"EntryCount far beyond the file", MakeArchive(0, {{at1, 3, 3, "a"}}, B("xyz"), "QDA0", 0xFFFFFFFF)},
      {"EntryCount one too many", MakeArchive(0, {{at1, 3, 3, "a"}}, B("xyz"), "QDA0", 2)},
      {"offset past the end", MakeArchive(0, {{at1 + 10, 3, 3, "a"}}, B("xyz"))},
      {"stored size past the end", MakeArchive(0, {{at1, 3, 4, "a"}}, B("xyz"))},
      {"stored size huge", MakeArchive(0, {{at1, 3, 0xFFFFFFFF, "a"}}, B("xyz"))},
      {"offset near 4 GiB", MakeArchive(0, {{0xFFFFFFFF, 3, 3, "a"}}, B("xyz"))},
      {"packed size past the end", MakeArchive(1, {{at1, 15, 3, "a"}}, kAbcBlock)},
      {"packed entry cut short", MakeArchive(1, {{at1, 13, 3, "a"}}, kAbcBlock)},
      {"packed entry longer than its size", MakeArchive(1, {{at1, 14, 2, "a"}}, kAbcBlock)},
      {"packed entry shorter than its size", MakeArchive(1, {{at1, 14, 4, "a"}}, kAbcBlock)},
      {"unpacked size absurd", MakeArchive(1, {{at1, 14, 0xFFFFFFFF, "a"}}, kAbcBlock)},
  };
  for (const Case& c : cases) {
    const std::string error = ReadError(c.archive, "a");
    // Position 0 makes rfind test for a prefix, which leaves the detail after it free.
    EXPECT_EQ(error.rfind("アーカイブが壊れています", 0), 0u) << c.what << ": " << error;
  }
}

// The comparison has to stop at the end of the field without finding a zero. The 255-byte request
// is a prefix of the stored name and must not match it.
TEST(QDAReadFromStream, ANameFillingItsWholeFieldIsComparedInFull) {
  const std::string name(256, 'n');  // no terminator: all 256 bytes are the name
  const Bytes archive = MakeArchive(0, {{DataStart(1), 3, 3, name}}, B("xyz"));
  EXPECT_EQ(AsString(QDAReadFromStream(archive, name)), "xyz");
  EXPECT_EQ(ReadError(archive, name.substr(0, 255)), NotFound(name.substr(0, 255)));
}

// --- Expansion ------------------------------------------------------------------------------

TEST(QDAExpand, ExpandsBlocks) {
  // In the explicit run, 0x02 means three entries, for codes 0 to 2. Code 1 expands to two zeros
  // and code 2 to four, so the data 2, 0, 1 gives 4 + 1 + 2 = 7 zeros. 0xFF then skips 3 to 130,
  // 0x83 is code 131 as a literal, and 0xFB skips the rest.
  struct Case { const char* what; Bytes packed; std::string out; };
  const Case cases[] = {
      {"nested pairs, left half first", kAbcBlock, "ABC"},
      {"every code literal", LiteralBlock("copy me"), "copy me"},
      {"N = 0 adds nothing", Concat({LiteralBlock(""), LiteralBlock("x"), LiteralBlock("")}), "x"},
      {"blocks concatenate", Concat({kAbcBlock, LiteralBlock("de"), kAbcBlock}), "ABCdeABC"},
      {"no blocks", {}, ""},
      // One explicit run of three entries: 0 literal, 1 = (0, 0), 2 = (1, 1); then skip to 256.
      {"run of explicit entries", Concat({{0x02, 0x00, 0x00, 0x00, 0x01, 0x01, 0xFF, 0x83, 0xFB}, {3, 0, 0, 0}, {2, 0, 1}}),
       std::string("\0\0\0\0\0\0\0", 7)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsString(QDAExpand(c.packed, uint32_t(c.out.size()))), c.out) << c.what;
  }
}

// Skipping one code fewer would give the pair to 127 instead of 128, and the data byte 0x80 would
// no longer expand to "hi".
TEST(QDAExpand, RunCount255SkipsExactly128Codes) {
  // 255 skips 0..127; the one entry that follows is code 128 = ('h', 'i').
  const Bytes packed = Concat({{0xFF, 0x68, 0x69, 0xFE}, {2, 0, 0, 0}, {0x80, 0x21}});
  EXPECT_EQ(AsString(QDAExpand(packed, 3)), "hi!");
}

TEST(QDAExpand, NestingUpTo256PendingBytesIsAccepted) {
  // Code k = (k - 1, 0) for k = 1..255: expanding 255 keeps 256 bytes pending at its deepest.
  Bytes packed = {0x7F, 0x00};
  // The 0x7F before this loop opens a run of 128 entries. Code 0 is a literal and takes one byte,
  // the pairs that follow take two; the second 0x7F covers codes 128 to 255.
  for (int k = 1; k < 128; ++k) packed.insert(packed.end(), {uint8_t(k - 1), 0});
  packed.push_back(0x7F);
  for (int k = 128; k < 256; ++k) packed.insert(packed.end(), {uint8_t(k - 1), 0});
  packed.insert(packed.end(), {1, 0, 0, 0, 0xFF});
  // Code k expands to k + 1 zeros, so the single data byte 255 gives 256.
  EXPECT_EQ(QDAExpand(packed, 256), Bytes(256, 0));
}

TEST(QDAExpand, CorruptBlocksAreErrors) {
  // Code 1 = (2, 0) and 2 = (1, 0): a cycle whose pending bytes grow without end.
  const Bytes cycle = {0x01, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x83, 0xFB, 1, 0, 0, 0, 1};
  // Code 1 = (0, 1): endless output with nothing pending.
  const Bytes endless = {0x01, 0x00, 0x00, 0x01, 0xFF, 0x82, 0xFC, 1, 0, 0, 0, 1};
  // detail is a part of the message that tells which check fired, so a case cannot pass because
  // another check caught it.
  struct Case { const char* what; Bytes packed; uint32_t size; const char* detail; };
  // After code 128 the table stands at 129, so a skip of 128 would end at 257, past the 256 codes.
  // In the second case 0xFC leads to code 254, and the run of six then starts at 255. The cycle is
  // stopped by the limit on pending bytes, the endless pair only by the size of the output.
  const Case cases[] = {
      {"skip past code 255", {0xFF, 0x80, 0xFF, 0, 0, 0, 0}, 0, "pair table"},
      {"explicit run past code 255", {0xFF, 0x80, 0xFC, 0xFE, 0x05, 0, 0, 0, 0, 0, 0}, 0, "pair table"},
      {"pairs nested past 256 bytes", cycle, 1000, "nested"},
      {"endless expansion", endless, 1000, "past its size"},
      {"longer than its size", kAbcBlock, 2, "past its size"},
      {"shorter than its size", kAbcBlock, 4, "short"},
      {"table cut short", Bytes(kAbcBlock.begin(), kAbcBlock.begin() + 4), 3, "truncated"},
      {"length cut short", Bytes(kAbcBlock.begin(), kAbcBlock.begin() + 11), 3, "truncated"},
      {"data cut short", Bytes(kAbcBlock.begin(), kAbcBlock.end() - 1), 3, "truncated"},
      {"length beyond the data", Concat({{0xFF, 0x80, 0xFE}, {0xFF, 0xFF, 0xFF, 0xFF}, {1}}), 1, "truncated"},
      {"size beyond any picture", LiteralBlock("x"), kQDAMaxUnpackedSize + 1, "too large"},
  };
  for (const Case& c : cases) {
    const std::string error = ExpandError(c.packed, c.size);
    EXPECT_EQ(error.rfind("アーカイブが壊れています", 0), 0u) << c.what << ": " << error;
    EXPECT_NE(error.find(c.detail), std::string::npos) << c.what << ": " << error;
  }
}

// --- Packer ---------------------------------------------------------------------------------

Bytes RandomBytes(size_t n, int alphabet, uint32_t seed) {
  // The standard fixes the output of mt19937 for a given seed, so the data, and with it the size
  // limits below, are the same on each run.
  std::mt19937 gen(seed);
  Bytes out(n);
  for (auto& b : out) b = uint8_t(gen() % unsigned(alphabet));
  return out;
}

Bytes Text(size_t n) {
  const std::string line =
      "一石二鳥 いっせきにちょう: one stone, two birds. 四字熟語 / yojijukugo 0123456789\n";
  Bytes out;
  while (out.size() < n) out.insert(out.end(), line.begin(), line.end());
  // The loop adds whole lines, so the last one is cut to reach exactly n bytes, possibly inside a
  // character.
  out.resize(n);
  return out;
}

TEST(QDAPack, RoundTripsAndCompresses) {
  // max_ratio limits the packed size as a share of the input size.
  struct Case { const char* name; Bytes data; double max_ratio; };
  const Case cases[] = {
      {"random.bin", RandomBytes(100000, 256, 1), 1.01},
      {"few-values.bin", RandomBytes(70000, 16, 2), 0.75},
      {"same.bin", Bytes(300000, 0x42), 0.01},
      {"zeros.bin", Bytes(40000, 0), 0.01},
      {"empty.bin", {}, 0},
      {"one.bin", {7}, 10},
      {"text.txt", Text(50000), 0.2},
      {"ramp.bin", [] { Bytes b(65536); for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i); return b; }(), 1.01},
  };
  std::vector<QDAPackEntry> entries;
  for (const Case& c : cases) entries.push_back({c.name, c.data});
  // The first pass reads the entries back through the directory in both forms; the loop after it
  // checks the compressor alone, where its size can be measured.
  for (bool compress : {false, true}) {
    const Bytes archive = QDAPack(entries, compress);
    for (const Case& c : cases) {
      EXPECT_EQ(QDAReadFromStream(archive, c.name), c.data) << c.name << " compress " << compress;
    }
  }
  for (const Case& c : cases) {
    const Bytes packed = QDACompress(c.data);
    EXPECT_EQ(QDAExpand(packed, uint32_t(c.data.size())), c.data) << c.name;
    // The 16 extra bytes cover the fixed cost of a block, which a ratio cannot express for tiny
    // input: the empty case has a ratio of 0 and may still take up to 16 bytes.
    EXPECT_LE(double(packed.size()), c.max_ratio * double(c.data.size()) + 16) << c.name;
  }
}

TEST(QDAPack, WritesTheArchiveLayout) {
  const std::vector<QDAPackEntry> entries = {{"a.bmp", B("first")}, {"bb.bmp", B("second")}};
  for (bool compress : {false, true}) {
    const Bytes archive = QDAPack(entries, compress);
    // Reads a little-endian field straight from the bytes, so the layout is checked without the
    // reader's help.
    auto le32 = [&](size_t at) {
      return uint32_t(archive[at] | archive[at + 1] << 8 | archive[at + 2] << 16 | archive[at + 3] << 24);
    };
    EXPECT_EQ(le32(0), compress ? 1u : 0u);
    EXPECT_EQ(AsString(Bytes(archive.begin() + 4, archive.begin() + 8)), "QDA0");
    EXPECT_EQ(le32(8), 2u);
    EXPECT_EQ(le32(256), DataStart(2));                   // first data right after the directory
    // The first entry's fields lie at 256, 260 and 264 (offset, packed size, unpacked size) and
    // its name at 268. Adding the packed size from 260 to the first offset holds in both forms.
    EXPECT_EQ(le32(256 + 268), DataStart(2) + le32(260));  // the second follows the first
    EXPECT_EQ(le32(256 + 8), 5u);
    EXPECT_EQ(le32(256 + 268 + 8), 6u);
    EXPECT_EQ(AsString(Bytes(archive.begin() + 268, archive.begin() + 274)), std::string("a.bmp\0", 6));
    // The archive ends with the last entry's data, with no padding after it.
    EXPECT_EQ(archive.size(), DataStart(2) + le32(260) + le32(256 + 268 + 4));
    if (!compress) {
      EXPECT_EQ(AsString(Bytes(archive.end() - 11, archive.end())), "firstsecond");
    }
  }
}

// The packer takes at most 255 bytes so that a zero still fits behind the name, although the
// reader accepts a full field of 256. An empty name or one with a zero inside is refused, since a
// zero marks where a name ends.
TEST(QDAPack, NamesMustFitTheirField) {
  const std::string longest(255, 'x');
  const Bytes archive = QDAPack(std::vector<QDAPackEntry>{{longest, B("ok")}}, true);
  EXPECT_EQ(AsString(QDAReadFromStream(archive, longest)), "ok");
  for (const std::string& bad : {std::string(256, 'x'), std::string(), std::string("a\0b", 3)}) {
    EXPECT_THROW(QDAPack(std::vector<QDAPackEntry>{{bad, B("no")}}, true), std::invalid_argument);
  }
}

// --- Files ----------------------------------------------------------------------------------

TEST(QDAReadEntry, ReadsFromAFileAndReportsAMissingOne) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "qda_test";
  std::filesystem::create_directories(dir);
  const auto path = dir / "data.qda";
  const Bytes archive = QDAPack(std::vector<QDAPackEntry>{{"Haikei.bmp", Text(20000)}}, true);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
  EXPECT_EQ(QDAReadEntry(path, "HAIKEI.bmp"), Text(20000));
  try {
    QDAReadEntry(path, "same0.bmp");
    // Reached only when the read did not throw; without it a missing error would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const EQDAError& e) {
    EXPECT_EQ(std::string(e.what()), NotFound("same0.bmp"));
  }
  // A file that cannot be opened is a system error, kept apart from the archive errors above.
  EXPECT_THROW(QDAReadEntry(dir / "missing.qda", "Haikei.bmp"), std::system_error);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kumoyomi
