#pragma once
// The contents of a private-profile (INI) file, read and edited the way the Windows profile
// services do it, on the file's own bytes: Shift_JIS (code page 932), or UTF-8 or UTF-16 when
// the file is in one of those (see DetectTextEncoding); edits are written in the file's own
// encoding, so a file never mixes two; a value that code page 932 cannot hold turns a code
// page 932 file into UTF-8 with a byte-order mark (every line converted once, so that no value
// is written as "?");
// - section and key names are trimmed and matched without regard to ASCII case (other
//   characters must match exactly);
// - only the first section of a name counts, and in it the first key of a name;
// - a value is trimmed, loses one pair of enclosing quotes ('...' or "...") and is cut to
//   kMaxValueBytes bytes of code page 932;
// - lines that are not touched by an edit keep their exact bytes (comments, other sections,
//   order, line ends).
// The file is parsed once into a compact form: its bytes, and one record per section or key
// line (blank lines, comments and other lines cost nothing beyond their bytes), so a damaged
// file of millions of empty lines costs little more than its size.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"

namespace kumoyomi {

// A string value is read through a 2048-byte buffer: at most 2047 bytes come back.
inline constexpr size_t kMaxValueBytes = 2047;
// The largest file the compact form holds (its offsets are 32-bit); larger ones are refused
// with std::length_error. Readers of files never come near it (see ReadSettingsFileBytes).
inline constexpr size_t kMaxProfileBytes = 0x7FFFFFFF;

// A signed 32-bit decimal integer: an optional sign and one or more digits, nothing else.
// Anything else ("", "abc", "12abc", "0x10", out of range) is nullopt. The profile's trim
// comes first, so " 12 " in a file reads as 12.
std::optional<int32_t> ParseInteger(std::u16string_view text);

class ProfileText {
 public:
  ProfileText() = default;
  explicit ProfileText(std::string_view file_bytes);

  // The value as the profile services return it; nullopt when the section or key is missing.
  std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key) const;
  bool KeyExists(std::u16string_view section, std::u16string_view key) const;
  // Names of the keys of a section, in file order.
  std::vector<std::u16string> Keys(std::u16string_view section) const;
  // Names and values (as Value gives them) of the key lines of a section, in file order,
  // repeated names included: one pass for a reader that needs many keys. The views last
  // for the call only.
  void ForEachEntry(std::u16string_view section,
                    const std::function<void(std::u16string_view name, std::u16string_view value)>& visit) const;
  TextEncoding encoding() const { return encoding_; }

  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view def) const;
  // The default for a missing key or a value that is not a decimal integer.
  int32_t ReadInteger(std::u16string_view section, std::u16string_view key, int32_t def) const;
  // Read as an integer with default 0 or 1; any value other than 0 is true.
  bool ReadBool(std::u16string_view section, std::u16string_view key, bool def) const;

  // Creates the section and the key as needed, or replaces the key's value in place.
  // Leading blanks of the value are dropped like the system does. A value with a line
  // break would change the file's structure: std::invalid_argument.
  void WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void WriteInteger(std::u16string_view section, std::u16string_view key, int32_t value);
  void WriteBool(std::u16string_view section, std::u16string_view key, bool value);  // "1" / "0"
  // Removes the key's line; nothing happens when there is none.
  void DeleteKey(std::u16string_view section, std::u16string_view key);
  // Removes every key line of the section whose name passes the test (repeated names too).
  void DeleteKeysIf(std::u16string_view section, const std::function<bool(std::u16string_view)>& test);

  std::string Bytes() const;  // in the file's encoding, with its byte-order mark

 private:
  enum class Kind : uint8_t { kOther, kSection, kKey, kRemoved };
  // A run of the file's bytes: one section or key line, or the other lines between two of them.
  struct Piece {
    uint32_t begin = 0, size = 0;            // in bytes_, the line end included
    uint32_t name = 0, name_size = 0;        // sections and keys: the trimmed name in text_
    uint32_t value = 0, value_size = 0;      // keys: the trimmed text after "=" in text_
    Kind kind = Kind::kOther;
  };
  std::string_view Raw(const Piece& p) const { return std::string_view(bytes_).substr(p.begin, p.size); }
  std::u16string_view Name(const Piece& p) const { return std::u16string_view(text_).substr(p.name, p.name_size); }
  std::u16string_view RawValue(const Piece& p) const {
    return std::u16string_view(text_).substr(p.value, p.value_size);
  }
  // The value as read: quotes dropped, cut to kMaxValueBytes of code page 932.
  std::u16string_view ValueOf(const Piece& p) const;
  // Adds the line at bytes_[begin, begin + size), decoded: a line that is no section or key
  // joins the run of such lines before it.
  void AddLine(size_t begin, size_t size, std::u16string_view decoded);
  template <typename View>
  void Reserve(View text);
  Piece Entry(size_t begin, size_t size, bool section, std::u16string_view name, std::u16string_view value);
  // A new line (appended to bytes_ in the file's encoding), parsed.
  Piece MakeLine(std::u16string_view line);
  std::u16string Decode(std::string_view raw) const;
  std::string Encode(std::u16string_view text) const;
  // Index of the first section line with this name, or npos.
  size_t FindSection(std::u16string_view section) const;
  // Index of the key line within the section that starts at section_piece, or npos.
  size_t FindKey(size_t section_piece, std::u16string_view key) const;
  size_t FindKey(std::u16string_view section, std::u16string_view key) const;
  size_t SectionEnd(size_t section_piece) const;  // index of the next section line or size()
  // Where a new key of the section goes: after its last non-blank line. May split a gap.
  size_t InsertionPoint(size_t section_piece);
  void EnsureLastLineEnds();
  // Rewrites every line in UTF-8 (with a byte-order mark) in place of code page 932.
  void ConvertToUtf8();

  TextEncoding encoding_ = TextEncoding::kCp932;  // a new file is code page 932
  std::string bom_;
  std::string tail_;  // half a UTF-16 unit at the end of the file: kept as it was, never read
  std::string bytes_;           // the lines' bytes; an edit appends its line
  std::u16string text_;         // names and values of the section and key lines
  std::vector<Piece> pieces_;   // the file in order
};

}  // namespace kumoyomi
