#pragma once
// Invariants of a long headless run, checked after every frame: every game ends, no flight
// stalls, no free ball stays out of the pool, free balls never stand still or race.
#include <cstdint>
#include <string>

namespace kumoyomi {

class KumoyomiShowImpl;

class RunCheck {
 public:
  static constexpr uint64_t kLongestGameMs = 30 * 60 * 1000;  // from the deal to the last idiom
  static constexpr int32_t kOutsideSlackPx = 15;                // centre beyond the rim by more
  static constexpr uint64_t kOutsideFrames = 400;  // balls jammed at the rim hold one out for a few seconds
  static constexpr uint64_t kLongestFlightFrames = 79;

  void Start(uint64_t now_ms);
  void AfterFrame(const KumoyomiShowImpl& show, uint64_t now_ms);
  bool Ok() const;
  // "check frames=... games=... ... result=ok|FAILED"
  std::string Summary(uint64_t frames) const;

  uint64_t games() const { return games_; }
  uint64_t longest_game_ms() const { return longest_game_; }
  uint64_t longest_flight_frames() const { return longest_flight_; }
  uint64_t longest_outside_frames() const { return longest_outside_; }
  uint64_t near_slot_catches() const { return near_slot_catches_; }
  // How long the game still running at the end has run.
  uint64_t open_game_ms() const { return was_over_ ? 0 : last_now_ - game_start_; }

 private:
  bool was_over_ = false;
  uint64_t game_start_ = 0, last_now_ = 0, games_ = 0, longest_game_ = 0, total_game_ = 0;
  uint64_t flight_[12] = {}, longest_flight_ = 0;
  uint64_t outside_[12] = {}, longest_outside_ = 0, longest_outside_at_ = 0;
  uint64_t bad_speeds_ = 0;
  bool was_free_[12] = {};
  uint64_t near_slot_catches_ = 0;  // caught less than 40 pixels left of the slot, or past it
  int64_t farthest2_ = 0;
};

}  // namespace kumoyomi
