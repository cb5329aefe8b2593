#pragma once
// The idiom catalogue: 170 built-in idioms with readings and meanings, the user's own from
// 追加問題.txt, and the draw of each game's three idioms and twelve ball characters.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/random.h"

namespace kumoyomi {

inline constexpr int32_t kBuiltInIdiomCount = 170;

class IdiomCatalogue {
 public:
  void FillBuiltIn();
  // The bytes of 追加問題.txt (code page 932, or UTF-8 / UTF-16 as DetectTextEncoding tells),
  // or nothing when the file is missing.
  void ReadUserFile(const std::optional<std::vector<uint8_t>>& bytes);

  int32_t UserIdiomCount() const { return static_cast<int32_t>(UserIdioms.size()); }
  int32_t Total() const { return kBuiltInIdiomCount + UserIdiomCount(); }
  // Positions in the user arrays of the entries the user added: every valid entry except
  // those equal to an example the installed file comes with.
  std::vector<int32_t> AddedUserEntries() const;

  // Lookups by catalogue number: above 169 the user entries, otherwise the built-in ones.
  const std::u16string& Idiom(int32_t n) const;
  const std::u16string& Reading(int32_t n) const;
  const std::u16string& Meaning(int32_t n) const;

  std::vector<std::u16string> IdiomTable, ReadingTable, MeaningTable;  // 170 each once filled
  std::vector<std::u16string> UserIdioms, UserMeanings, UserReadings;
};

// The draw: which idioms the current cycle has used, and the current game.
class IdiomDraw {
 public:
  // Make it after the catalogue is filled: the used flags are sized from it here (and
  // again by the next draw, with a fresh cycle, if the user part changes in between).
  explicit IdiomDraw(const IdiomCatalogue& catalogue);

  // Clears every used flag and sizes the flags to the catalogue: a new cycle.
  void ResetCycle();

  // Draws three idioms not yet drawn in this cycle and deals their characters onto the
  // balls; on_ball(j) runs right after ball j's character is chosen (the ball texture).
  // The first game of a draw holds one of the idioms the user added, if there are any, as
  // idiom 0: among 170 built-in ones a user would otherwise wait dozens of games for their
  // own. The shipped examples are not the user's: with them alone the draw is the plain one.
  void PickGameIdioms(Random& random, const std::function<void(int ball)>& on_ball);

  std::array<std::u16string, 3> GameIdioms;
  std::array<int32_t, 3> GameNumbers{};
  std::array<std::u16string, 12> BallChars;

  std::vector<bool> IdiomUsed;      // 170
  int32_t IdiomUsedCount = 0;
  std::vector<bool> UserIdiomUsed;  // UserIdiomCount
  int32_t UserIdiomUsedCount = 0;
  int32_t GamesDealt = 0;

 private:
  void Take(int k, int32_t n);

  const IdiomCatalogue& catalogue_;
};

}  // namespace kumoyomi
