#include "saver/show/catalogue.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/text.h"
#include "saver/show/builtin_idioms.h"

namespace kumoyomi {
namespace {

constexpr size_t kHeaderLines = 15;

// Calls line(view) for each line, split at CR LF, LF or CR. A line end at the very end adds no
// empty line. Splitting the bytes before decoding is safe: CR and LF are never trail bytes in
// code page 932 or UTF-8. Nothing is kept: a file of millions of lines costs no more than itself.
template <typename View, typename Visit>
void ForEachLine(View text, Visit line) {
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto c = text[i];
    if (c == '\r' || c == '\n') {
      line(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) line(text.substr(start));
}

bool IsBlank(const std::u16string& s) { return s.empty() || s == u" " || s == u"\u3000"; }

// Each ball carries one unit of the idiom: half a surrogate pair would be drawn as a box.
bool IsFourWholeCharacters(const std::u16string& idiom) {
  return idiom.size() == 4 &&
         std::none_of(idiom.begin(), idiom.end(), [](char16_t u) { return u >= 0xD800 && u <= 0xDFFF; });
}

const std::u16string& Lookup(const std::vector<std::u16string>& built_in,
                             const std::vector<std::u16string>& user, int32_t n) {
  static const std::u16string kNone;
  if (n >= kBuiltInIdiomCount) {
    const size_t i = static_cast<size_t>(n - kBuiltInIdiomCount);
    return i < user.size() ? user[i] : kNone;
  }
  // Numbers outside both ranges give an empty text rather than reading past the tables.
  return n >= 0 && static_cast<size_t>(n) < built_in.size() ? built_in[n] : kNone;
}

}  // namespace

void IdiomCatalogue::FillBuiltIn() {
  IdiomTable.clear();
  ReadingTable.clear();
  MeaningTable.clear();
  for (const BuiltInIdiom& e : kBuiltInIdioms) {
    IdiomTable.emplace_back(e.idiom);
    ReadingTable.emplace_back(e.reading);
    MeaningTable.emplace_back(e.meaning);
  }
}

namespace {

// The groups of the file, lines 16, 19, 22, ... in threes (an incomplete last group is dropped);
// group(idiom, meaning, reading) gets each complete one as raw lines.
template <typename View, typename Group>
void ForEachGroup(View text, Group group) {
  size_t n = 0;
  std::array<View, 3> lines;
  ForEachLine(text, [&](View line) {
    if (n++ < kHeaderLines) return;
    const size_t at = (n - kHeaderLines - 1) % 3;
    lines[at] = line;
    if (at == 2) group(lines[0], lines[1], lines[2]);
  });
}

// Only the valid groups are decoded past their idiom line and kept, in two passes (count, then
// fill tables of exactly that size), so that neither damage (millions of empty lines) nor
// growth of the tables holds more than the entries the catalogue needs.
template <typename View, typename Decode>
void ReadGroups(View text, Decode decode, std::vector<std::u16string>& idioms, std::vector<std::u16string>& meanings,
                std::vector<std::u16string>& readings) {
  const auto valid = [&](View idiom, View meaning, View reading, std::array<std::u16string, 3>& out) {
    if (idiom.empty()) return false;  // the common damage: no need to decode
    out[0] = decode(idiom);
    if (!IsFourWholeCharacters(out[0])) return false;
    out[1] = decode(meaning);
    out[2] = decode(reading);
    return !IsBlank(out[1]) && !IsBlank(out[2]);
  };
  std::array<std::u16string, 3> group;
  size_t count = 0;
  ForEachGroup(text, [&](View i, View m, View r) { count += valid(i, m, r, group) ? 1 : 0; });
  idioms.reserve(count);
  meanings.reserve(count);
  readings.reserve(count);
  ForEachGroup(text, [&](View i, View m, View r) {
    if (!valid(i, m, r, group)) return;
    idioms.push_back(std::move(group[0]));
    meanings.push_back(std::move(group[1]));
    readings.push_back(std::move(group[2]));
  });
}

}  // namespace

void IdiomCatalogue::ReadUserFile(const std::optional<std::vector<uint8_t>>& bytes) {
  UserIdioms.clear();
  UserMeanings.clear();
  UserReadings.clear();
  if (!bytes) return;

  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Today's Notepad saves UTF-8; other editors UTF-16; older files are code page 932.
  const TextEncoding encoding = DetectTextEncoding(text);
  text.remove_prefix(ByteOrderMarkSize(encoding));
  if (encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be) {
    std::u16string decoded = DecodeText(text, encoding);
    decoded.resize(std::min(decoded.size(), decoded.find(u'\0')));  // a NUL ends the text
    ReadGroups(
        std::u16string_view(decoded), [](std::u16string_view line) { return std::u16string(line); }, UserIdioms,
        UserMeanings, UserReadings);
  } else {
    text = text.substr(0, text.find('\0'));  // a NUL byte ends the text
    ReadGroups(
        text, [encoding](std::string_view line) { return DecodeText(line, encoding); }, UserIdioms, UserMeanings,
        UserReadings);
  }
}

std::vector<int32_t> IdiomCatalogue::AddedUserEntries() const {
  std::vector<int32_t> added;
  for (size_t i = 0; i < UserIdioms.size(); ++i) {
    const bool example = std::any_of(kShippedExamples.begin(), kShippedExamples.end(), [&](const ShippedExample& e) {
      return UserIdioms[i] == e.idiom && UserMeanings[i] == e.meaning && UserReadings[i] == e.reading;
    });
    if (!example) added.push_back(static_cast<int32_t>(i));
  }
  return added;
}

const std::u16string& IdiomCatalogue::Idiom(int32_t n) const {
  return Lookup(IdiomTable, UserIdioms, n);
}
const std::u16string& IdiomCatalogue::Reading(int32_t n) const {
  return Lookup(ReadingTable, UserReadings, n);
}
const std::u16string& IdiomCatalogue::Meaning(int32_t n) const {
  return Lookup(MeaningTable, UserMeanings, n);
}

IdiomDraw::IdiomDraw(const IdiomCatalogue& catalogue) : catalogue_(catalogue) { ResetCycle(); }

void IdiomDraw::ResetCycle() {
  IdiomUsed.assign(kBuiltInIdiomCount, false);
  IdiomUsedCount = 0;
  UserIdiomUsed.assign(static_cast<size_t>(catalogue_.UserIdiomCount()), false);
  UserIdiomUsedCount = 0;
}

void IdiomDraw::Take(int k, int32_t n) {
  if (n < kBuiltInIdiomCount) {
    IdiomUsed[n] = true;
    ++IdiomUsedCount;
  } else {
    UserIdiomUsed[static_cast<size_t>(n - kBuiltInIdiomCount)] = true;
    ++UserIdiomUsedCount;
  }
  GameIdioms[k] = catalogue_.Idiom(n);
  GameNumbers[k] = n;
}

void IdiomDraw::PickGameIdioms(Random& random, const std::function<void(int ball)>& on_ball) {
  // The catalogue is filled once before the first draw; should the user part have been read
  // after this object was made, start a fresh cycle sized to it.
  if (UserIdiomUsed.size() != static_cast<size_t>(catalogue_.UserIdiomCount())) ResetCycle();

  const int32_t total = catalogue_.Total();
  if (IdiomUsedCount + UserIdiomUsedCount > total - 3) {
    std::fill(IdiomUsed.begin(), IdiomUsed.end(), false);
    IdiomUsedCount = 0;
    std::fill(UserIdiomUsed.begin(), UserIdiomUsed.end(), false);
    UserIdiomUsedCount = 0;
  }

  int k = 0;
  if (GamesDealt++ == 0) {
    const std::vector<int32_t> added = catalogue_.AddedUserEntries();
    if (!added.empty())
      Take(k++, kBuiltInIdiomCount + added[static_cast<size_t>(random(static_cast<int32_t>(added.size())))]);
  }
  for (; k < 3; ++k) {
    int32_t n;
    do {
      n = random(total);
    } while (n < kBuiltInIdiomCount ? IdiomUsed[n] : UserIdiomUsed[static_cast<size_t>(n - kBuiltInIdiomCount)]);
    Take(k, n);
  }

  const std::u16string s = GameIdioms[0] + GameIdioms[1] + GameIdioms[2];
  std::array<bool, 12> taken{};
  for (int j = 0; j < 12; ++j) {
    int32_t p;
    do {
      p = random(12);
    } while (taken[p]);
    taken[p] = true;
    BallChars[j] = static_cast<size_t>(p) < s.size() ? s.substr(static_cast<size_t>(p), 1) : u"";
    if (on_ball) on_ball(j);
  }
}

}  // namespace kumoyomi
