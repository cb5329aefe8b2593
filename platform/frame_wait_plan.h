#pragma once
// When to wake for the next frame. The show's clock counts whole milliseconds, and a frame is
// due when it reaches a value; a timed wait that asks for whole milliseconds from some point
// inside the current one wakes anywhere in the next, so frames would come up to a millisecond
// late and unevenly. The planner learns, on a fine clock (QueryPerformanceCounter, in ms),
// the moment a millisecond began, and aims the wait just before the due one begins; the
// caller yields for the little that is left.
#include <cstdint>
#include <optional>

namespace kumoyomi {

class FrameWaitPlan {
 public:
  // How long before the due millisecond's start the timed wait aims to end: timers wake 0.1
  // to 0.5 ms after their time under Wine, and what is left is yielded, at a little CPU.
  static constexpr double kLeadMs = 0.5;
  // Without a learnt tick the wait ends this much before the due value, the rest yielded.
  static constexpr uint64_t kBlindLeadMs = 2;

  // The fine time to wait from `fine_now` (ms, 0 for none) when the clock reads `now` and the
  // frame is due at `due`.
  double TimedWait(uint64_t now, uint64_t due, double fine_now) const;

  // The clock was seen to turn to `value` at `fine` (a yield loop saw the change).
  void TickSeen(uint64_t value, double fine) { tick_ = Tick{value, fine}; }
  // The clock and the fine clock may no longer agree (a late wake, the clock paused).
  void Forget() { tick_.reset(); }
  bool knows_tick() const { return tick_.has_value(); }

 private:
  struct Tick {
    uint64_t value;
    double fine;
  };
  std::optional<Tick> tick_;
};

}  // namespace kumoyomi
