#pragma once
// Text conversions. In memory the program's texts are UTF-16 (std::u16string); files that
// users and earlier installations share are Shift_JIS (code page 932) on every system.
#include <string>
#include <string_view>

namespace kumoyomi {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Code page 932 as Windows defines it. Bytes that do not decode become U+30FB-free
// replacement characters the way the system converter does; characters without a
// code page 932 form become "?".
std::u16string SjisToUtf16(std::string_view sjis);
std::string Utf16ToSjis(std::u16string_view utf16);

// True when b is a lead byte of a double-byte character in code page 932.
constexpr bool IsSjisLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace kumoyomi
