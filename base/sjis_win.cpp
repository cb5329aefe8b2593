// Code page 932 through the system converter, whatever the system's own code page.
#include <windows.h>

#include "base/text.h"

namespace kumoyomi {

std::u16string SjisToUtf16(std::string_view sjis) {
  // The converter treats a length of zero as an error, so empty text is answered here.
  if (sjis.empty()) return {};
  // The first call only measures; the second fills a string of that size. With an explicit length
  // no terminator is counted.
  int n = MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()), nullptr, 0);
  std::u16string out(n, u'\0');
  MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()),
                      reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

std::string Utf16ToSjis(std::u16string_view utf16) {
  if (utf16.empty()) return {};
  // wchar_t is 16 bits on Windows, so the units can be read in place.
  auto* w = reinterpret_cast<const wchar_t*>(utf16.data());
  int n = WideCharToMultiByte(932, 0, w, static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(932, 0, w, static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace kumoyomi
