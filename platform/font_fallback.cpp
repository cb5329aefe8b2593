#include "platform/font_fallback.h"

#include <algorithm>
#include <initializer_list>

#include "base/text.h"

namespace kumoyomi {
namespace {

bool Contains(const std::u16string& face, std::u16string_view part) {
  return AsciiLowered(face).find(part) != std::u16string::npos;
}

bool Gothic(const std::u16string& f) { return Contains(f, u"gothic") || Contains(f, u"ゴシック"); }

// A name's guess at its pitch, for callers that only have names.
bool NamedProportional(const std::u16string& f) {
  for (std::u16string_view mark : {u"pgothic", u"p gothic", u"uigothic", u"ui gothic", u"pゴシック", u"p ゴシック",
                                   u"Ｐゴシック", u"Ｐ ゴシック"})
    if (Contains(f, mark)) return true;
  return false;
}

// The faces to fall back on, best first, each under its Japanese and its English name (a
// Japanese Windows lists the first).
constexpr std::initializer_list<std::u16string_view> kPreferred[] = {
    {u"ＭＳ Ｐゴシック", u"MS PGothic"},
    {u"Yu Gothic UI"},
    {u"Meiryo UI"},
    {u"メイリオ", u"Meiryo"},
    {u"游ゴシック", u"Yu Gothic"},
};

bool Preferred(const std::u16string& face) {
  for (const auto& names : kPreferred)
    for (std::u16string_view name : names)
      if (SameIgnoringAsciiCase(face, name)) return true;
  return false;
}

}  // namespace

bool VerticalFace(const std::u16string& face) { return !face.empty() && face[0] == u'@'; }

std::u16string JapaneseFaceFor(const std::u16string& wanted, const std::vector<JapaneseFaceInfo>& faces) {
  std::vector<const JapaneseFaceInfo*> horizontal;
  for (const JapaneseFaceInfo& f : faces) {
    if (VerticalFace(f.name) || f.name.empty()) continue;
    // A proportional face by design listed with a fixed pitch is a fixed face under its name
    // (Wine's font replacements): no better than a missing one.
    if (SameIgnoringAsciiCase(f.name, wanted) && !(f.fixed_pitch && Preferred(f.name))) return wanted;
    horizontal.push_back(&f);
  }
  // Nothing to choose from: at least not on its side.
  if (horizontal.empty()) return VerticalFace(wanted) ? wanted.substr(1) : wanted;
  for (const auto& names : kPreferred)
    for (std::u16string_view name : names)
      for (const JapaneseFaceInfo* f : horizontal)
        if (SameIgnoringAsciiCase(f->name, name) && !f->fixed_pitch) return f->name;
  // The show's face is a gothic: a proportional gothic before any other proportional face.
  for (bool gothic_only : {true, false})
    for (const JapaneseFaceInfo* f : horizontal)
      if (!f->fixed_pitch && (!gothic_only || Gothic(f->name))) return f->name;
  return horizontal.front()->name;
}

std::u16string JapaneseFaceFor(const std::u16string& wanted, const std::vector<std::u16string>& japanese_faces) {
  std::vector<JapaneseFaceInfo> faces;
  faces.reserve(japanese_faces.size());
  for (const std::u16string& name : japanese_faces) faces.push_back({name, !NamedProportional(name)});
  return JapaneseFaceFor(wanted, faces);
}

}  // namespace kumoyomi
