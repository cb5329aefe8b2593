#include "saver/show/catalogue.h"

#include <algorithm>
#include <string_view>

#include "base/text.h"
#include "saver/show/builtin_idioms.h"

namespace kumoyomi {
namespace {

constexpr size_t kHeaderLines = 15;
constexpr size_t kMinimumLines = kHeaderLines + 3;

// Splits at CR LF, LF or CR. A line end at the very end adds no empty line. Splitting the
// bytes before decoding is safe: CR and LF are never trail bytes in code page 932 or UTF-8.
template <typename View>
std::vector<View> SplitLines(View text) {
  std::vector<View> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool IsBlank(const std::u16string& s) { return s.empty() || s == u" " || s == u"\u3000"; }

// Each ball carries one unit of the idiom: half a surrogate pair would be drawn as a box.
bool IsFourWholeCharacters(const std::u16string& idiom) {
  return idiom.size() == 4 &&
         std::none_of(idiom.begin(), idiom.end(), [](char16_t u) { return u >= 0xD800 && u <= 0xDFFF; });
}

bool IsValidGroup(const std::u16string& idiom, const std::u16string& meaning,
                  const std::u16string& reading) {
  return IsFourWholeCharacters(idiom) && !IsBlank(meaning) && !IsBlank(reading);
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

void IdiomCatalogue::ReadUserFile(const std::optional<std::vector<uint8_t>>& bytes) {
  UserIdioms.clear();
  UserMeanings.clear();
  UserReadings.clear();
  if (!bytes) return;

  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Today's Notepad saves UTF-8; other editors UTF-16; older files are code page 932.
  const TextEncoding encoding = DetectTextEncoding(text);
  text.remove_prefix(ByteOrderMarkSize(encoding));
  std::vector<std::u16string> w;
  if (encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be) {
    std::u16string decoded = DecodeText(text, encoding);
    decoded.resize(std::min(decoded.size(), decoded.find(u'\0')));  // a NUL ends the text
    std::vector<std::u16string_view> lines = SplitLines(std::u16string_view(decoded));
    if (lines.size() < kMinimumLines) return;
    lines.resize(lines.size() - (lines.size() - kHeaderLines) % 3);  // drop an incomplete group
    w.assign(lines.begin() + kHeaderLines, lines.end());
  } else {
    text = text.substr(0, text.find('\0'));  // a NUL byte ends the text
    std::vector<std::string_view> lines = SplitLines(text);
    if (lines.size() < kMinimumLines) return;
    lines.resize(lines.size() - (lines.size() - kHeaderLines) % 3);  // drop an incomplete group
    w.reserve(lines.size() - kHeaderLines);
    for (size_t i = kHeaderLines; i < lines.size(); ++i) w.push_back(DecodeText(lines[i], encoding));
  }

  // Groups stay aligned to lines 16, 19, 22, ... whether or not the one before was valid.
  for (size_t i = 0; i + 2 < w.size(); i += 3) {
    if (!IsValidGroup(w[i], w[i + 1], w[i + 2])) continue;
    UserIdioms.push_back(std::move(w[i]));
    UserMeanings.push_back(std::move(w[i + 1]));
    UserReadings.push_back(std::move(w[i + 2]));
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
