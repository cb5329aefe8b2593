#pragma once
// Which face to draw Japanese text with when the named one is not installed (a Windows in
// another language, or Wine with other Japanese fonts, may lack the faces the show names):
// another proportional Japanese face, never a Western one that would show empty boxes, nor
// a fixed-pitch one that would clip the labels laid out for a proportional face.
#include <string>
#include <vector>

namespace kumoyomi {

// An installed face that has the Japanese character set.
struct JapaneseFaceInfo {
  std::u16string name;
  bool fixed_pitch = false;  // TMPF_FIXED_PITCH clear in the enumeration's metrics
};

// A face for vertical writing ("@" names): every text drawn with it lies on its side.
bool VerticalFace(const std::u16string& face);

// wanted when it is among faces (compared without regard to ASCII case) and not vertical;
// otherwise the first of these that is installed: ＭＳ Ｐゴシック, the faces current Windows
// ships (Yu Gothic UI, Meiryo UI, Meiryo, Yu Gothic), a proportional gothic, any proportional
// face, and as a last resort any horizontal face. With none known: wanted, upright.
std::u16string JapaneseFaceFor(const std::u16string& wanted, const std::vector<JapaneseFaceInfo>& faces);

// The same over bare names, whose pitch is unknown: a name that marks a proportional gothic
// ("P" or "UI" gothic) counts as proportional, any other as fixed.
std::u16string JapaneseFaceFor(const std::u16string& wanted, const std::vector<std::u16string>& japanese_faces);

}  // namespace kumoyomi
