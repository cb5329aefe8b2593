/*
 * Asks GDI for the faces that cover Shift_JIS and passes them, with their pitch, to
 * JapaneseFaceFor.
 */
#include "platform/font_fallback_win.h"

#include <cwchar>

namespace kumoyomi {
namespace {

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD, LPARAM param) {
  // param is the caller's vector, which outlives the enumeration because EnumFontFamiliesExW
  // returns only after the last callback.
  auto* faces = reinterpret_cast<std::vector<JapaneseFaceInfo>*>(param);
  JapaneseFaceInfo face;
  face.name.assign(reinterpret_cast<const char16_t*>(font->lfFaceName), wcsnlen(font->lfFaceName, LF_FACESIZE));
  // Windows' flag is the wrong way round: set means a variable pitch.
  face.fixed_pitch = metrics && !(metrics->tmPitchAndFamily & TMPF_FIXED_PITCH);
  faces->push_back(std::move(face));
  // Nonzero continues the enumeration; 0 would stop it at this face.
  return 1;
}

}  // namespace

std::vector<JapaneseFaceInfo> JapaneseFaceInfos(HDC dc) {
  std::vector<JapaneseFaceInfo> faces;
  // Only a DC obtained here is released below; the caller's own is left alone.
  HDC screen = dc ? nullptr : GetDC(nullptr);
  HDC use = dc ? dc : screen;
  LOGFONTW filter{};
  // The face name stays empty, which asks for all faces with this character set.
  filter.lfCharSet = SHIFTJIS_CHARSET;
  if (use) EnumFontFamiliesExW(use, &filter, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  if (screen) ReleaseDC(nullptr, screen);
  return faces;
}

std::vector<std::u16string> JapaneseFaces(HDC dc) {
  std::vector<std::u16string> names;
  for (JapaneseFaceInfo& f : JapaneseFaceInfos(dc)) names.push_back(std::move(f.name));
  return names;
}

std::u16string JapaneseFace(const std::u16string& wanted) { return JapaneseFaceFor(wanted, JapaneseFaceInfos()); }

}  // namespace kumoyomi
