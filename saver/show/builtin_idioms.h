#pragma once
// The 170 idioms the saver ships with; the index is the catalogue number.
#include <array>

#include "saver/show/catalogue.h"

namespace kumoyomi {

struct BuiltInIdiom {
  const char16_t* idiom;    // four characters
  const char16_t* reading;  // hiragana
  const char16_t* meaning;  // at most 39 units: three display lines of 13
};

extern const std::array<BuiltInIdiom, kBuiltInIdiomCount> kBuiltInIdioms;

// The examples the installed 追加問題.txt holds, as this release and earlier ones wrote them
// (a reinstall keeps the user's file, so an older wording stays there).
struct ShippedExample {
  const char16_t* idiom;
  const char16_t* meaning;
  const char16_t* reading;
};
extern const std::array<ShippedExample, 3> kShippedExamples;

}  // namespace kumoyomi
