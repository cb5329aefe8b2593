#include "saver/settings/profile_text.h"

#include <stdexcept>
#include <type_traits>

#include "base/text.h"

namespace kumoyomi {
namespace {

constexpr size_t npos = std::u16string_view::npos;

// The blanks the profile services trim: controls 9 to 13, ^Z (an old end-of-file mark) and space.
constexpr bool IsBlank(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::u16string ToU16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool IsUtf16(TextEncoding e) { return e == TextEncoding::kUtf16Le || e == TextEncoding::kUtf16Be; }

// One line's meaning; the views point into the decoded line.
enum class LineKind { kOther, kSection, kKey };
struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::u16string_view name, value;
};

ParsedLine ParseLineText(std::u16string_view text) {
  const std::u16string_view s = Trim(text);
  if (s.empty() || s.front() == u';') return {};
  if (s.front() == u'[') {
    const size_t close = s.rfind(u']');
    if (close != npos && close > 0) return {LineKind::kSection, Trim(s.substr(1, close - 1)), {}};
    // No closing bracket: the system reads the line as a key line.
  }
  const size_t eq = s.find(u'=');
  if (eq == npos) return {};  // a line without "=" holds no value
  return {LineKind::kKey, Trim(s.substr(0, eq)), Trim(s.substr(eq + 1))};
}

// Where the line that starts at start ends, its line end (LF, CR LF, or a CR alone as old
// editors wrote them) included.
template <typename View>
size_t LineEnd(View text, size_t start) {
  size_t end = start;
  while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
  if (end == text.size()) return end;
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
  return end + 1;
}

// True when an 8-bit line needs no decoding to be known as blank or a comment: its first
// byte that is not an ASCII blank is ";" or there is none. (In code page 932 and UTF-8 a byte
// below 0x80 at a character's start is that ASCII character.)
bool BlankOrComment(std::string_view line) {
  for (char b : line) {
    if (IsBlank(static_cast<unsigned char>(b))) continue;
    return b == ';';
  }
  return true;
}

}  // namespace

std::optional<int32_t> ParseInteger(std::u16string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t magnitude = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    magnitude = magnitude * 10 + (c - u'0');
    if (magnitude > int64_t{1} << 31) return std::nullopt;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

ProfileText::ProfileText(std::string_view bytes) {
  if (bytes.size() > kMaxProfileBytes) throw std::length_error("a settings file of more than 2 GB");
  encoding_ = DetectTextEncoding(bytes);
  bom_ = std::string(bytes.substr(0, ByteOrderMarkSize(encoding_)));
  bytes.remove_prefix(bom_.size());
  if (IsUtf16(encoding_) && bytes.size() % 2 != 0) {
    tail_ = std::string(bytes.substr(bytes.size() - 1));
    bytes.remove_suffix(1);
  }
  bytes_ = std::string(bytes);
  if (IsUtf16(encoding_)) {
    const std::u16string text = DecodeText(bytes_, encoding_);
    Reserve(std::u16string_view(text));
    for (size_t start = 0; start < text.size();) {
      const size_t end = LineEnd(std::u16string_view(text), start);
      AddLine(2 * start, 2 * (end - start), std::u16string_view(text).substr(start, end - start));
      start = end;
    }
    return;
  }
  Reserve(std::string_view(bytes_));
  for (size_t start = 0; start < bytes_.size();) {
    const size_t end = LineEnd(std::string_view(bytes_), start);
    const std::string_view raw = std::string_view(bytes_).substr(start, end - start);
    if (BlankOrComment(raw)) AddLine(start, end - start, {});
    else AddLine(start, end - start, Decode(raw));
    start = end;
  }
}

template <typename View>
void ProfileText::Reserve(View text) {
  // A first pass sizes the records and the names' text for the lines that can be a section or
  // a key, so that growing them never holds two copies; other lines need nothing.
  size_t entries = 0, runs = 0, units = 0;
  bool in_run = false;
  for (size_t start = 0; start < text.size();) {
    const size_t end = LineEnd(text, start);
    const View line = text.substr(start, end - start);
    size_t first = 0;
    while (first < line.size() && IsBlank(static_cast<char16_t>(static_cast<std::make_unsigned_t<typename View::value_type>>(line[first])))) ++first;
    const bool candidate = first < line.size() && line[first] != ';' &&
                           (line[first] == '[' || line.find('=') != View::npos);
    if (candidate) {
      ++entries;
      units += line.size();
    } else if (!in_run) {
      ++runs;
    }
    in_run = !candidate;
    start = end;
  }
  pieces_.reserve(entries + runs);
  text_.reserve(units);
}

void ProfileText::AddLine(size_t begin, size_t size, std::u16string_view decoded) {
  const ParsedLine parsed = ParseLineText(decoded);
  if (parsed.kind == LineKind::kOther) {
    // Lines without a section or key join the run of such lines before them.
    if (!pieces_.empty() && pieces_.back().kind == Kind::kOther &&
        pieces_.back().begin + pieces_.back().size == begin) {
      pieces_.back().size += static_cast<uint32_t>(size);
      return;
    }
    Piece p;
    p.begin = static_cast<uint32_t>(begin);
    p.size = static_cast<uint32_t>(size);
    pieces_.push_back(p);
    return;
  }
  pieces_.push_back(Entry(begin, size, parsed.kind == LineKind::kSection, parsed.name, parsed.value));
}

ProfileText::Piece ProfileText::Entry(size_t begin, size_t size, bool section, std::u16string_view name,
                                      std::u16string_view value) {
  Piece p;
  p.begin = static_cast<uint32_t>(begin);
  p.size = static_cast<uint32_t>(size);
  p.kind = section ? Kind::kSection : Kind::kKey;
  p.name = static_cast<uint32_t>(text_.size());
  p.name_size = static_cast<uint32_t>(name.size());
  text_ += name;
  p.value = static_cast<uint32_t>(text_.size());
  p.value_size = static_cast<uint32_t>(value.size());
  text_ += value;
  return p;
}

ProfileText::Piece ProfileText::MakeLine(std::u16string_view line) {
  const std::string raw = Encode(line);
  const size_t begin = bytes_.size();
  bytes_ += raw;
  // Parsed from what a reader of the bytes will see.
  const std::u16string decoded = Decode(raw);
  const ParsedLine parsed = ParseLineText(decoded);
  if (parsed.kind == LineKind::kOther) {
    Piece p;
    p.begin = static_cast<uint32_t>(begin);
    p.size = static_cast<uint32_t>(raw.size());
    return p;
  }
  return Entry(begin, raw.size(), parsed.kind == LineKind::kSection, parsed.name, parsed.value);
}

std::u16string ProfileText::Decode(std::string_view raw) const {
  if (!IsUtf16(encoding_)) {
    // ASCII reads the same in code page 932 and UTF-8: no converter for the common line.
    bool ascii = true;
    for (char b : raw) ascii = ascii && static_cast<unsigned char>(b) < 0x80;
    if (ascii) return ToU16(raw);
  }
  return DecodeText(raw, encoding_);
}

std::string ProfileText::Encode(std::u16string_view text) const { return EncodeText(text, encoding_); }

size_t ProfileText::FindSection(std::u16string_view section) const {
  section = Trim(section);
  for (size_t i = 0; i < pieces_.size(); ++i)
    if (pieces_[i].kind == Kind::kSection && SameIgnoringAsciiCase(Name(pieces_[i]), section)) return i;
  return npos;
}

size_t ProfileText::SectionEnd(size_t section_piece) const {
  size_t i = section_piece + 1;
  while (i < pieces_.size() && pieces_[i].kind != Kind::kSection) ++i;
  return i;
}

size_t ProfileText::FindKey(size_t section_piece, std::u16string_view key) const {
  key = Trim(key);
  const size_t end = SectionEnd(section_piece);
  for (size_t i = section_piece + 1; i < end; ++i)
    if (pieces_[i].kind == Kind::kKey && SameIgnoringAsciiCase(Name(pieces_[i]), key)) return i;
  return npos;
}

size_t ProfileText::FindKey(std::u16string_view section, std::u16string_view key) const {
  const size_t s = FindSection(section);
  return s == npos ? npos : FindKey(s, key);
}

std::u16string_view ProfileText::ValueOf(const Piece& p) const {
  std::u16string_view v = RawValue(p);
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  // No character takes more than two bytes of code page 932.
  if (2 * v.size() <= kMaxValueBytes) return v;
  // Cut where the value's code page 932 form reaches the limit, without splitting a
  // character; the characters themselves stay as they are.
  size_t bytes = 0, i = 0;
  while (i < v.size()) {
    const bool pair = v[i] >= 0xD800 && v[i] < 0xDC00 && i + 1 < v.size() && v[i + 1] >= 0xDC00 && v[i + 1] < 0xE000;
    const size_t units = pair ? 2 : 1;
    const size_t len = v[i] < 0x80 ? 1 : Utf16ToSjis(v.substr(i, units)).size();
    if (bytes + len > kMaxValueBytes) break;
    bytes += len;
    i += units;
  }
  return v.substr(0, i);
}

std::optional<std::u16string> ProfileText::Value(std::u16string_view section,
                                                 std::u16string_view key) const {
  const size_t i = FindKey(section, key);
  if (i == npos) return std::nullopt;
  return std::u16string(ValueOf(pieces_[i]));
}

void ProfileText::ForEachEntry(
    std::u16string_view section,
    const std::function<void(std::u16string_view name, std::u16string_view value)>& visit) const {
  const size_t s = FindSection(section);
  if (s == npos) return;
  const size_t end = SectionEnd(s);
  for (size_t i = s + 1; i < end; ++i)
    if (pieces_[i].kind == Kind::kKey) visit(Name(pieces_[i]), ValueOf(pieces_[i]));
}

bool ProfileText::KeyExists(std::u16string_view section, std::u16string_view key) const {
  return FindKey(section, key) != npos;
}

std::vector<std::u16string> ProfileText::Keys(std::u16string_view section) const {
  std::vector<std::u16string> keys;
  ForEachEntry(section, [&](std::u16string_view name, std::u16string_view) { keys.emplace_back(name); });
  return keys;
}

std::u16string ProfileText::ReadString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view def) const {
  std::optional<std::u16string> v = Value(section, key);
  return v ? *std::move(v) : std::u16string(def);
}

int32_t ProfileText::ReadInteger(std::u16string_view section, std::u16string_view key,
                                 int32_t def) const {
  const size_t i = FindKey(section, key);
  if (i == npos) return def;
  return ParseInteger(ValueOf(pieces_[i])).value_or(def);
}

bool ProfileText::ReadBool(std::u16string_view section, std::u16string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void ProfileText::EnsureLastLineEnds() {
  size_t last = pieces_.size();
  while (last > 0 && (pieces_[last - 1].kind == Kind::kRemoved || pieces_[last - 1].size == 0)) --last;
  if (last == 0) return;
  Piece& p = pieces_[last - 1];
  const std::u16string end = Decode(Raw(p).substr(p.size - (IsUtf16(encoding_) ? 2 : 1)));
  if (!end.empty() && (end.back() == u'\n' || end.back() == u'\r')) return;
  // The piece's bytes stay in one run: moved to the end before they grow.
  if (p.begin + p.size != bytes_.size()) {
    const std::string moved(Raw(p));
    p.begin = static_cast<uint32_t>(bytes_.size());
    bytes_ += moved;
  }
  const std::string line_end = Encode(u"\r\n");
  bytes_ += line_end;
  p.size += static_cast<uint32_t>(line_end.size());
}

size_t ProfileText::InsertionPoint(size_t section_piece) {
  size_t at = SectionEnd(section_piece);
  while (at > section_piece + 1) {
    const Piece& p = pieces_[at - 1];
    if (p.kind == Kind::kRemoved) {
      --at;
      continue;
    }
    if (p.kind != Kind::kOther) break;  // a section or key line is not blank
    // The run's blank lines at its end stay after the new key.
    const std::string_view raw = Raw(p);
    size_t keep = 0;
    if (IsUtf16(encoding_)) {
      const std::u16string text = Decode(raw);
      for (size_t start = 0; start < text.size();) {
        const size_t end = LineEnd(std::u16string_view(text), start);
        if (!Trim(std::u16string_view(text).substr(start, end - start)).empty()) keep = 2 * end;
        start = end;
      }
    } else {
      for (size_t start = 0; start < raw.size();) {
        const size_t end = LineEnd(raw, start);
        const std::string_view line = raw.substr(start, end - start);
        bool blank = true;
        for (char b : line) blank = blank && IsBlank(static_cast<unsigned char>(b));
        if (!blank) keep = end;
        start = end;
      }
    }
    if (keep == 0) {
      --at;
      continue;
    }
    if (keep < p.size) {
      Piece rest;
      rest.begin = p.begin + static_cast<uint32_t>(keep);
      rest.size = p.size - static_cast<uint32_t>(keep);
      pieces_[at - 1].size = static_cast<uint32_t>(keep);
      pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(at), rest);
    }
    break;
  }
  return at;
}

void ProfileText::ConvertToUtf8() {
  std::string utf8;
  utf8.reserve(bytes_.size() + bytes_.size() / 2);
  for (Piece& p : pieces_) {
    if (p.kind == Kind::kRemoved) {
      p.size = 0;
      continue;
    }
    const std::string line = Utf16ToUtf8(Decode(Raw(p)));
    p.begin = static_cast<uint32_t>(utf8.size());
    p.size = static_cast<uint32_t>(line.size());
    utf8 += line;
  }
  bytes_ = std::move(utf8);
  encoding_ = TextEncoding::kUtf8Bom;
  bom_ = "\xEF\xBB\xBF";
}

void ProfileText::WriteString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view value) {
  if (value.find_first_of(u"\r\n") != npos)
    throw std::invalid_argument("a profile value cannot hold a line break");
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  section = Trim(section);
  key = Trim(key);
  // Written as "?", the value would be lost: the whole file goes to UTF-8 instead.
  if (encoding_ == TextEncoding::kCp932 &&
      !(SjisCanHold(section) && SjisCanHold(key) && SjisCanHold(value)))
    ConvertToUtf8();

  const std::u16string line = std::u16string(key) + u"=" + std::u16string(value);
  const size_t s = FindSection(section);
  if (s == npos) {
    EnsureLastLineEnds();
    pieces_.push_back(MakeLine(u"[" + std::u16string(section) + u"]\r\n"));
    pieces_.push_back(MakeLine(line + u"\r\n"));
    return;
  }
  const size_t k = FindKey(s, key);
  if (k != npos) {
    // Keep the key's spelling and the line's own line end.
    const std::u16string old = Decode(Raw(pieces_[k]));
    const size_t text_end = old.find_last_not_of(u"\r\n");
    const std::u16string line_end = old.substr(text_end == npos ? 0 : text_end + 1);
    const std::u16string name(Name(pieces_[k]));
    pieces_[k] = MakeLine(name + u"=" + std::u16string(value) + line_end);
    return;
  }
  // A new key goes after the section's last non-blank line, before blank lines that
  // separate it from the next section.
  const size_t at = InsertionPoint(s);
  bool at_end = true;  // only the file's last line can lack a line end
  for (size_t i = at; i < pieces_.size() && at_end; ++i) at_end = pieces_[i].kind == Kind::kRemoved;
  if (at_end) EnsureLastLineEnds();
  const Piece added = MakeLine(line + u"\r\n");
  pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(at), added);
}

void ProfileText::WriteInteger(std::u16string_view section, std::u16string_view key,
                               int32_t value) {
  WriteString(section, key, ToU16(std::to_string(value)));
}

void ProfileText::WriteBool(std::u16string_view section, std::u16string_view key, bool value) {
  WriteString(section, key, value ? u"1" : u"0");
}

void ProfileText::DeleteKey(std::u16string_view section, std::u16string_view key) {
  const size_t k = FindKey(section, key);
  if (k != npos) pieces_[k].kind = Kind::kRemoved;
}

void ProfileText::DeleteKeysIf(std::u16string_view section,
                               const std::function<bool(std::u16string_view)>& test) {
  const size_t s = FindSection(section);
  if (s == npos) return;
  const size_t end = SectionEnd(s);
  for (size_t i = s + 1; i < end; ++i)
    if (pieces_[i].kind == Kind::kKey && test(Name(pieces_[i]))) pieces_[i].kind = Kind::kRemoved;
}

std::string ProfileText::Bytes() const {
  size_t size = bom_.size() + tail_.size();
  for (const Piece& p : pieces_)
    if (p.kind != Kind::kRemoved) size += p.size;
  std::string out;
  out.reserve(size);
  out += bom_;
  for (const Piece& p : pieces_)
    if (p.kind != Kind::kRemoved) out += Raw(p);
  out += tail_;
  return out;
}

}  // namespace kumoyomi
