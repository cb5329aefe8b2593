#pragma once
// The contents of a private-profile (INI) file, read and edited the way the Windows profile
// services do it, on the file's own bytes: Shift_JIS (code page 932), or UTF-8 or UTF-16 when
// the file is in one of those (see DetectTextEncoding); edits are written in the file's own
// encoding, so a file never mixes two;
// - section and key names are trimmed and matched without regard to ASCII case (other
//   characters must match exactly);
// - only the first section of a name counts, and in it the first key of a name;
// - a value is trimmed, loses one pair of enclosing quotes ('...' or "...") and is cut to
//   kMaxValueBytes bytes of code page 932;
// - lines that are not touched by an edit keep their exact bytes (comments, other sections,
//   order, line ends).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"

namespace kumoyomi {

// A string value is read through a 2048-byte buffer: at most 2047 bytes come back.
inline constexpr size_t kMaxValueBytes = 2047;

// A signed 32-bit decimal integer: an optional sign and one or more digits, nothing else.
// Anything else ("", "abc", "12abc", "0x10", out of range) is nullopt. The profile's trim
// comes first, so " 12 " in a file reads as 12.
std::optional<int32_t> ParseInteger(std::u16string_view text);

class ProfileText {
 public:
  ProfileText() = default;
  explicit ProfileText(std::string_view cp932_bytes);

  // The value as the profile services return it; nullopt when the section or key is missing.
  std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key) const;
  bool KeyExists(std::u16string_view section, std::u16string_view key) const;
  // Names of the keys of a section, in file order.
  std::vector<std::u16string> Keys(std::u16string_view section) const;
  // Names and values (as Value gives them) of the key lines of a section, in file order,
  // repeated names included: one pass for a reader that needs many keys.
  std::vector<std::pair<std::u16string, std::u16string>> Entries(std::u16string_view section) const;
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

  std::string Bytes() const;  // in the file's encoding, with its byte-order mark

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::string raw;  // the bytes of the line including its line end
    Kind kind = Kind::kOther;
    std::u16string name;   // section or key name, trimmed
    std::u16string value;  // key lines: the text after "=", trimmed
  };
  Line ParseLine(std::string raw) const;
  std::u16string Decode(std::string_view raw) const;
  std::string Encode(std::u16string_view text) const;
  std::u16string ValueAt(size_t line) const;
  // Index of the first section line with this name, or npos.
  size_t FindSection(std::u16string_view section) const;
  // Index of the key line within the section that starts at section_line, or npos.
  size_t FindKey(size_t section_line, std::u16string_view key) const;
  size_t FindKey(std::u16string_view section, std::u16string_view key) const;
  size_t SectionEnd(size_t section_line) const;  // index of the next section line or size()
  void EnsureLastLineEnds();

  TextEncoding encoding_ = TextEncoding::kCp932;  // a new file is code page 932
  std::string bom_;
  std::string tail_;  // half a UTF-16 unit at the end of the file: kept as it was, never read
  std::vector<Line> lines_;
};

}  // namespace kumoyomi
