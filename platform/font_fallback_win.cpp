#include "platform/font_fallback_win.h"

#include <cwchar>

#include "platform/font_fallback.h"

namespace kumoyomi {
namespace {

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
  auto* faces = reinterpret_cast<std::vector<std::u16string>*>(param);
  faces->emplace_back(reinterpret_cast<const char16_t*>(font->lfFaceName), wcsnlen(font->lfFaceName, LF_FACESIZE));
  return 1;
}

}  // namespace

std::vector<std::u16string> JapaneseFaces(HDC dc) {
  std::vector<std::u16string> faces;
  HDC screen = dc ? nullptr : GetDC(nullptr);
  HDC use = dc ? dc : screen;
  LOGFONTW filter{};
  filter.lfCharSet = SHIFTJIS_CHARSET;
  if (use) EnumFontFamiliesExW(use, &filter, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  if (screen) ReleaseDC(nullptr, screen);
  return faces;
}

std::u16string JapaneseFace(const std::u16string& wanted) { return JapaneseFaceFor(wanted, JapaneseFaces()); }

}  // namespace kumoyomi
