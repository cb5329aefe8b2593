#include "saver/settings/profile_text.h"

#include <stdexcept>

#include "base/text.h"

namespace kumoyomi {
namespace {

constexpr size_t npos = std::u16string_view::npos;

// The blanks the profile services trim: controls 9 to 13, ^Z (an old end-of-file mark) and space.
bool IsBlank(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The longest prefix of a code page 932 string that fits max bytes without splitting a
// double-byte character.
std::string_view CutSjis(std::string_view s, size_t max) {
  size_t end = 0;
  while (end < s.size()) {
    const size_t len = IsSjisLeadByte(static_cast<unsigned char>(s[end])) && end + 1 < s.size() ? 2 : 1;
    if (end + len > max) break;
    end += len;
  }
  return s.substr(0, end);
}

std::u16string ToU16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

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
  encoding_ = DetectTextEncoding(bytes);
  bom_ = std::string(bytes.substr(0, ByteOrderMarkSize(encoding_)));
  bytes.remove_prefix(bom_.size());
  // A line ends with LF, CR LF, or a CR alone as old editors wrote them.
  if (encoding_ == TextEncoding::kUtf16Le || encoding_ == TextEncoding::kUtf16Be) {
    const std::u16string text = DecodeText(bytes, encoding_);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of(u"\r\n", start);
      if (end == npos) end = text.size();
      else if (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') end += 2;
      else end += 1;
      lines_.push_back(ParseLine(std::string(bytes.substr(2 * start, 2 * (end - start)))));
      start = end;
    }
    if (bytes.size() % 2 != 0) tail_ = std::string(bytes.substr(bytes.size() - 1));
    return;
  }
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    else if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') end += 2;
    else end += 1;
    lines_.push_back(ParseLine(std::string(bytes.substr(start, end - start))));
    start = end;
  }
}

std::u16string ProfileText::Decode(std::string_view raw) const { return DecodeText(raw, encoding_); }
std::string ProfileText::Encode(std::u16string_view text) const { return EncodeText(text, encoding_); }

ProfileText::Line ProfileText::ParseLine(std::string raw) const {
  Line line;
  line.raw = std::move(raw);
  // Parse the decoded text: "[", "]" and "=" can be trail bytes of double-byte characters.
  const std::u16string text = Decode(line.raw);
  const std::u16string_view s = Trim(text);
  if (s.empty() || s.front() == u';') return line;
  if (s.front() == u'[') {
    const size_t close = s.rfind(u']');
    if (close != npos && close > 0) {
      line.kind = Kind::kSection;
      line.name = Trim(s.substr(1, close - 1));
      return line;
    }
    // No closing bracket: the system reads the line as a key line.
  }
  const size_t eq = s.find(u'=');
  if (eq == npos) return line;  // a line without "=" holds no value
  line.kind = Kind::kKey;
  line.name = Trim(s.substr(0, eq));
  line.value = Trim(s.substr(eq + 1));
  return line;
}

size_t ProfileText::FindSection(std::u16string_view section) const {
  section = Trim(section);
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::kSection && SameName(lines_[i].name, section)) return i;
  return npos;
}

size_t ProfileText::SectionEnd(size_t section_line) const {
  size_t i = section_line + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::kSection) ++i;
  return i;
}

size_t ProfileText::FindKey(size_t section_line, std::u16string_view key) const {
  key = Trim(key);
  const size_t end = SectionEnd(section_line);
  for (size_t i = section_line + 1; i < end; ++i)
    if (lines_[i].kind == Kind::kKey && SameName(lines_[i].name, key)) return i;
  return npos;
}

size_t ProfileText::FindKey(std::u16string_view section, std::u16string_view key) const {
  const size_t s = FindSection(section);
  return s == npos ? npos : FindKey(s, key);
}

std::u16string ProfileText::ValueAt(size_t line) const {
  std::u16string_view v = lines_[line].value;
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  const std::string sjis = Utf16ToSjis(v);
  if (sjis.size() <= kMaxValueBytes) return std::u16string(v);
  return SjisToUtf16(CutSjis(sjis, kMaxValueBytes));
}

std::optional<std::u16string> ProfileText::Value(std::u16string_view section,
                                                 std::u16string_view key) const {
  const size_t i = FindKey(section, key);
  if (i == npos) return std::nullopt;
  return ValueAt(i);
}

std::vector<std::pair<std::u16string, std::u16string>> ProfileText::Entries(
    std::u16string_view section) const {
  std::vector<std::pair<std::u16string, std::u16string>> entries;
  const size_t s = FindSection(section);
  if (s == npos) return entries;
  const size_t end = SectionEnd(s);
  for (size_t i = s + 1; i < end; ++i)
    if (lines_[i].kind == Kind::kKey) entries.emplace_back(lines_[i].name, ValueAt(i));
  return entries;
}

bool ProfileText::KeyExists(std::u16string_view section, std::u16string_view key) const {
  return FindKey(section, key) != npos;
}

std::vector<std::u16string> ProfileText::Keys(std::u16string_view section) const {
  std::vector<std::u16string> keys;
  const size_t s = FindSection(section);
  if (s == npos) return keys;
  const size_t end = SectionEnd(s);
  for (size_t i = s + 1; i < end; ++i)
    if (lines_[i].kind == Kind::kKey) keys.push_back(lines_[i].name);
  return keys;
}

std::u16string ProfileText::ReadString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view def) const {
  std::optional<std::u16string> v = Value(section, key);
  return v ? *std::move(v) : std::u16string(def);
}

int32_t ProfileText::ReadInteger(std::u16string_view section, std::u16string_view key,
                                 int32_t def) const {
  const std::optional<std::u16string> v = Value(section, key);
  if (!v) return def;
  return ParseInteger(*v).value_or(def);
}

bool ProfileText::ReadBool(std::u16string_view section, std::u16string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void ProfileText::EnsureLastLineEnds() {
  if (lines_.empty()) return;
  Line& last = lines_.back();
  const std::u16string text = Decode(last.raw);
  if (text.empty() || text.back() == u'\n' || text.back() == u'\r') return;
  last.raw += Encode(u"\r\n");
}

void ProfileText::WriteString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view value) {
  if (value.find_first_of(u"\r\n") != npos)
    throw std::invalid_argument("a profile value cannot hold a line break");
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  section = Trim(section);
  key = Trim(key);

  const size_t s = FindSection(section);
  if (s == npos) {
    EnsureLastLineEnds();
    lines_.push_back(ParseLine(Encode(u"[" + std::u16string(section) + u"]\r\n")));
    lines_.push_back(ParseLine(Encode(std::u16string(key) + u"=" + std::u16string(value) + u"\r\n")));
    return;
  }
  const size_t k = FindKey(s, key);
  if (k != npos) {
    // Keep the key's spelling and the line's own line end.
    const std::u16string old = Decode(lines_[k].raw);
    const size_t text_end = old.find_last_not_of(u"\r\n");
    const std::u16string line_end = old.substr(text_end == npos ? 0 : text_end + 1);
    lines_[k] = ParseLine(Encode(lines_[k].name + u"=" + std::u16string(value) + line_end));
    return;
  }
  // A new key goes after the section's last non-blank line, before blank lines that
  // separate it from the next section.
  size_t at = SectionEnd(s);
  while (at > s + 1 && Trim(Decode(lines_[at - 1].raw)).empty()) --at;
  if (at == lines_.size()) EnsureLastLineEnds();  // only the last line can lack a line end
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                ParseLine(Encode(std::u16string(key) + u"=" + std::u16string(value) + u"\r\n")));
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
  if (k != npos) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
}

std::string ProfileText::Bytes() const {
  std::string out = bom_;
  for (const Line& line : lines_) out += line.raw;
  out += tail_;
  return out;
}

}  // namespace kumoyomi
