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
// True when text comes back unchanged through code page 932 (nothing becomes "?" or a
// look-alike).
bool SjisCanHold(std::u16string_view text);

// How a text file that users edit is encoded. A byte-order mark decides; without one, text
// that is valid UTF-8 and holds at least one multi-byte sequence is UTF-8 (Shift_JIS text
// practically never is); anything else is code page 932.
enum class TextEncoding { kCp932, kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be };
TextEncoding DetectTextEncoding(std::string_view bytes);
// Length of the byte-order mark that the encoding starts a file with (0 for none).
size_t ByteOrderMarkSize(TextEncoding encoding);
// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF) with at least one multi-byte sequence.
bool IsMultiByteUtf8(std::string_view bytes);

// Text without its byte-order mark, in the given encoding, and back. Encode never adds a mark.
std::u16string DecodeText(std::string_view bytes, TextEncoding encoding);
std::string EncodeText(std::u16string_view text, TextEncoding encoding);
// A whole file: its encoding detected, its mark dropped.
std::u16string DecodeTextFile(std::string_view bytes);

// ASCII case folding, as Windows matches names of files, faces, sections and keys: only A to Z
// fold; every other character (the full-width letters too) keeps its case.
constexpr char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }
std::u16string AsciiLowered(std::u16string_view s);
bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

// True when b is a lead byte of a double-byte character in code page 932.
constexpr bool IsSjisLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace kumoyomi
