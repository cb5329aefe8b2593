#include "platform/font_fallback.h"

#include <algorithm>

namespace kumoyomi {
namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool SameFace(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

bool Contains(const std::u16string& face, std::u16string_view part) {
  std::u16string lower(face);
  for (char16_t& c : lower) c = Lower(c);
  return lower.find(part) != std::u16string::npos;
}

bool Gothic(const std::u16string& f) { return Contains(f, u"gothic") || Contains(f, u"ゴシック"); }
bool Proportional(const std::u16string& f) {
  return Contains(f, u"pgothic") || Contains(f, u"p gothic") || Contains(f, u"Ｐゴシック") || Contains(f, u"uigothic") ||
         Contains(f, u"ui gothic");
}

}  // namespace

std::u16string JapaneseFaceFor(const std::u16string& wanted, const std::vector<std::u16string>& japanese_faces) {
  std::vector<std::u16string> horizontal;
  for (const std::u16string& f : japanese_faces) {
    if (SameFace(f, wanted)) return wanted;
    if (!f.empty() && f[0] != u'@') horizontal.push_back(f);
  }
  if (horizontal.empty()) return wanted;
  for (auto good : {+[](const std::u16string& f) { return Gothic(f) && Proportional(f); },
                    +[](const std::u16string& f) { return Gothic(f); }}) {
    auto it = std::find_if(horizontal.begin(), horizontal.end(), good);
    if (it != horizontal.end()) return *it;
  }
  return horizontal.front();
}

}  // namespace kumoyomi
