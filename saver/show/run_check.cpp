/*
 * Watches a running show frame by frame and condenses it into counts and maxima, from which a
 * verdict and a one-line summary are made. Start must come before the first AfterFrame, since the
 * first game's length is measured from it. AfterFrame compares the show's flags with those kept
 * from the previous frame to see games begin and end and balls get caught. Ok and Summary only
 * read what it gathered.
 */
#include "saver/show/run_check.h"

#include <algorithm>
#include <cstdlib>

#include "saver/show/show_impl.h"

namespace kumoyomi {

void RunCheck::Start(uint64_t now_ms) {
  game_start_ = now_ms;
  last_now_ = now_ms;
}

void RunCheck::AfterFrame(const KumoyomiShowImpl& show, uint64_t now_ms) {
  if (show.GameOver && !was_over_) {
    const uint64_t length = show.GameOverTime - game_start_;
    longest_game_ = std::max(longest_game_, length);
    total_game_ += length;
    ++games_;
  }
  // Timing restarts when the next game is dealt, so the pause after a finished game counts towards
  // neither.
  if (!show.GameOver && was_over_) game_start_ = now_ms;
  was_over_ = show.GameOver;
  last_now_ = now_ms;

  const int32_t limit = kRimRadius + kOutsideSlackPx;
  for (int i = 0; i < 12; ++i) {
    const TBall& b = show.Balls[i];
    // A ball caught this frame has not flown yet.
    if (was_free_[i] && !b.Free) {
      const TKaitoran& slot = show.Kaitoran[show.TargetRow][show.TargetCol];
      if (slot.X - b.X < kFlightDivisor) ++near_slot_catches_;
    }
    was_free_[i] = b.Free;
    // Counts frames in a row; a landed ball has VX 0 and falls back to 0.
    flight_[i] = !b.Free && b.VX != 0 ? flight_[i] + 1 : 0;
    longest_flight_ = std::max(longest_flight_, flight_[i]);
    if (!b.Free) {
      outside_[i] = 0;
      continue;
    }
    const int64_t dx = b.X + kBallSize / 2 - kPoolCentre, dy = b.Y + kBallSize / 2 - kPoolCentre;
    const int64_t d2 = dx * dx + dy * dy;
    farthest2_ = std::max(farthest2_, d2);
    outside_[i] = d2 > int64_t(limit) * limit ? outside_[i] + 1 : 0;
    if (outside_[i] > longest_outside_) {
      longest_outside_ = outside_[i];
      longest_outside_at_ = now_ms;
    }
    if (std::abs(b.VX) > 3 || std::abs(b.VY) > 3 || (b.VX == 0 && b.VY == 0)) ++bad_speeds_;
  }
}

bool RunCheck::Ok() const {
  // The open game is tested as well, or a game that never ends would go unnoticed.
  return longest_game_ <= kLongestGameMs && open_game_ms() <= kLongestGameMs &&
         longest_flight_ <= kLongestFlightFrames && longest_outside_ <= kOutsideFrames && bad_speeds_ == 0;
}

std::string RunCheck::Summary(uint64_t frames) const {
  // Whole-number square root, rounded down: 50 gives 7, as 8 * 8 = 64 is too much.
  int64_t farthest = 0;
  while ((farthest + 1) * (farthest + 1) <= farthest2_) ++farthest;
  auto field = [](const char* name, uint64_t v) { return std::string(" ") + name + "=" + std::to_string(v); };
  return "check" + field("frames", frames) + field("games", games_) + field("longest_game_ms", longest_game_) +
         field("mean_game_ms", games_ ? total_game_ / games_ : 0) + field("open_game_ms", open_game_ms()) +
         field("longest_flight_frames", longest_flight_) + field("longest_outside_frames", longest_outside_) +
         field("longest_outside_until_ms", longest_outside_at_) + field("farthest_centre_px", uint64_t(farthest)) +
         field("bad_speeds", bad_speeds_) + field("near_slot_catches", near_slot_catches_) + " result=" + (Ok() ? "ok" : "FAILED");
}

}  // namespace kumoyomi
