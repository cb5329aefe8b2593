// libFuzzer target for the user idiom file 追加問題.txt: the reader, and PickGameIdioms over
// what it loaded. The first eight bytes also seed the draw.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "saver/show/catalogue.h"

using namespace kumoyomi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The built-in part never changes: filled once, it leaves each run to the reader and the draw.
  static IdiomCatalogue catalogue = [] {
    IdiomCatalogue c;
    c.FillBuiltIn();
    return c;
  }();
  catalogue.ReadUserFile(std::vector<uint8_t>(data, data + size));
  for (int32_t i = 0; i < catalogue.UserIdiomCount(); ++i) {
    if (catalogue.Idiom(kBuiltInIdiomCount + i).size() != 4) std::abort();
    if (catalogue.Meaning(kBuiltInIdiomCount + i).empty()) std::abort();
    if (catalogue.Reading(kBuiltInIdiomCount + i).empty()) std::abort();
  }

  uint64_t seed = 0;
  std::memcpy(&seed, data, std::min<size_t>(size, sizeof seed));
  Random random(seed);
  IdiomDraw draw(catalogue);
  // Up to 64 games: enough to pass a cycle reset when the user part is small.
  const int games = size > 0 ? 1 + data[size - 1] % 64 : 1;
  for (int game = 0; game < games; ++game) {
    int dealt = 0;
    draw.PickGameIdioms(random, [&](int ball) {
      if (ball != dealt++) std::abort();
    });
    if (dealt != 12) std::abort();
    std::u16string all, balls;
    for (int k = 0; k < 3; ++k) {
      if (draw.GameIdioms[k] != catalogue.Idiom(draw.GameNumbers[k])) std::abort();
      for (int j = 0; j < k; ++j)
        if (draw.GameNumbers[j] == draw.GameNumbers[k]) std::abort();
      all += draw.GameIdioms[k];
    }
    for (const std::u16string& c : draw.BallChars) balls += c;
    std::sort(all.begin(), all.end());
    std::sort(balls.begin(), balls.end());
    if (all != balls) std::abort();  // the balls carry exactly the game's characters
  }
  return 0;
}
