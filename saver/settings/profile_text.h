#pragma once
// The contents of a private-profile (INI) file, read and edited the way the Windows profile
// services do it, on the file's own Shift_JIS (code page 932) bytes:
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
#include <vector>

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

  std::string Bytes() const;  // code page 932

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::string raw;  // the bytes of the line including its line end
    Kind kind = Kind::kOther;
    std::u16string name;   // section or key name, trimmed
    std::u16string value;  // key lines: the text after "=", trimmed
  };
  static Line ParseLine(std::string raw);
  // Index of the first section line with this name, or npos.
  size_t FindSection(std::u16string_view section) const;
  // Index of the key line within the section that starts at section_line, or npos.
  size_t FindKey(size_t section_line, std::u16string_view key) const;
  size_t FindKey(std::u16string_view section, std::u16string_view key) const;
  size_t SectionEnd(size_t section_line) const;  // index of the next section line or size()
  void EnsureLastLineEnds();

  std::vector<Line> lines_;
};

}  // namespace kumoyomi
