/*
 * Converts text between UTF-16 and the byte encodings of text files, and works out which encoding
 * a file uses. DecodeTextFile ties this together: DetectTextEncoding looks at the leading bytes
 * and then at the content, the mark is cut off, and DecodeText picks the converter. One strict
 * UTF-8 reader serves both detection and decoding, so the two agree on what is well-formed.
 * Ill-formed UTF-8 and lone surrogates turn into U+FFFD instead of failing. Nothing is kept
 * between calls here.
 */
#include "base/text.h"

namespace kumoyomi {

namespace {

struct Utf8Sequence {
  char32_t cp;
  size_t len;  // 0 when the bytes at the start are not well-formed UTF-8
};

// The well-formed sequence at the start of s. A sequence cut short, an overlong form (an
// overlong "\xC0\x8A" must not read as a line end the file does not have), a surrogate or a
// value past U+10FFFF is ill-formed.
Utf8Sequence ReadUtf8Sequence(std::string_view s) {
  // Reads the first byte unchecked, so s must not be empty; both callers stop at the end of their
  // text.
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return {c, 1};
  size_t len;
  char32_t cp;
  // The lead byte's high bits give the length and its low bits start the value: E3 81 82 starts
  // with 3, grows to 0xC1, then to 0x3042.
  if ((c >> 5) == 0x6) { cp = c & 0x1F; len = 2; }
  else if ((c >> 4) == 0xE) { cp = c & 0x0F; len = 3; }
  else if ((c >> 3) == 0x1E) { cp = c & 0x07; len = 4; }
  else return {0, 0};
  if (s.size() < len) return {0, 0};
  for (size_t k = 1; k < len; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[k]);
    if ((cc >> 6) != 0x2) return {0, 0};
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Each length has a smallest value it may carry: C0 8A yields 0x0A, below 0x80, and is refused.
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
      (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF)
    return {0, 0};
  return {cp, len};
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough for any input: no sequence yields more units than it has bytes, and a bad byte yields
  // one.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto [cp, len] = ReadUtf8Sequence(s.substr(i));
    // An ill-formed sequence is one bad byte: what follows it is read again, so a line end
    // after a sequence cut short is kept.
    if (len == 0) { out.push_back(u'\uFFFD'); ++i; continue; }
    i += len;
    if (cp >= 0x10000) {
      // A surrogate pair carries the 20 bits left after subtracting 0x10000: U+1F600 leaves
      // 0xF600, giving D83D and DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  // Three bytes per unit is the most needed, as a surrogate pair takes four bytes for its two
  // units.
  out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // Only a high surrogate directly followed by a low one is joined, and the extra step skips the
    // second unit. A surrogate left alone, even as the last unit, becomes U+FFFD.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

bool SjisCanHold(std::u16string_view text) {
  bool ascii = true;
  for (char16_t c : text) ascii = ascii && c < 0x80;
  // Pure ASCII, the empty text included, is accepted without the cost of converting there and
  // back.
  return ascii || SjisToUtf16(Utf16ToSjis(text)) == text;
}

bool IsMultiByteUtf8(std::string_view s) {
  bool multi = false;
  for (size_t i = 0; i < s.size();) {
    const size_t len = ReadUtf8Sequence(s.substr(i)).len;
    // One ill-formed sequence anywhere rejects the whole text, whatever was found before it.
    if (len == 0) return false;
    multi = multi || len > 1;
    i += len;
  }
  return multi;
}

TextEncoding DetectTextEncoding(std::string_view b) {
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") return TextEncoding::kUtf8Bom;
  if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") return TextEncoding::kUtf16Le;
  if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") return TextEncoding::kUtf16Be;
  // Pure ASCII and empty files end up as kCp932 too, since they hold no multi-byte sequence.
  return IsMultiByteUtf8(b) ? TextEncoding::kUtf8 : TextEncoding::kCp932;
}

size_t ByteOrderMarkSize(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8Bom: return 3;
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be: return 2;
    default: return 0;
  }
}

std::u16string DecodeText(std::string_view b, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kCp932: return SjisToUtf16(b);
    case TextEncoding::kUtf8:
    case TextEncoding::kUtf8Bom: return Utf8ToUtf16(b);
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be: {
      // An odd last byte is half a unit: dropped.
      const bool le = encoding == TextEncoding::kUtf16Le;
      std::u16string out(b.size() / 2, u'\0');
      for (size_t i = 0; i < out.size(); ++i) {
        // The byte order only swaps the two offsets: 42 30 in little-endian and 30 42 in
        // big-endian both give U+3042.
        const auto lo = static_cast<unsigned char>(b[2 * i + (le ? 0 : 1)]);
        const auto hi = static_cast<unsigned char>(b[2 * i + (le ? 1 : 0)]);
        out[i] = static_cast<char16_t>(hi << 8 | lo);
      }
      return out;
    }
  }
  return {};
}

std::string EncodeText(std::u16string_view text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kCp932: return Utf16ToSjis(text);
    case TextEncoding::kUtf8:
    case TextEncoding::kUtf8Bom: return Utf16ToUtf8(text);
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be: {
      const bool le = encoding == TextEncoding::kUtf16Le;
      std::string out;
      out.reserve(text.size() * 2);
      for (char16_t c : text) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out.push_back(le ? lo : hi);
        out.push_back(le ? hi : lo);
      }
      return out;
    }
  }
  return {};
}

std::u16string DecodeTextFile(std::string_view bytes) {
  const TextEncoding encoding = DetectTextEncoding(bytes);
  // A mark left in place would be decoded as a U+FEFF character at the start of the text.
  return DecodeText(bytes.substr(ByteOrderMarkSize(encoding)), encoding);
}

std::u16string AsciiLowered(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  // Folding maps one unit to one unit, so different lengths can never match, and b[i] stays in
  // range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace kumoyomi
