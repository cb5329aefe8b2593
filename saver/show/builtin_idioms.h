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

}  // namespace kumoyomi
