#pragma once
// Which face to draw Japanese text with when the named one is not installed (a Windows in
// another language may lack the Japanese faces the show names): another Japanese face,
// never a Western one that would show empty boxes.
#include <string>
#include <vector>

namespace kumoyomi {

// wanted when it is among japanese_faces (the faces that have the Japanese character set,
// compared without regard to ASCII case), or none are known; otherwise the closest one
// there: a proportional gothic, then any gothic, then any face that is not for vertical
// writing ("@" names).
std::u16string JapaneseFaceFor(const std::u16string& wanted, const std::vector<std::u16string>& japanese_faces);

}  // namespace kumoyomi
