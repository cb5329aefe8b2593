#pragma once
// A millisecond clock that can be stopped: while paused it stands still, and after it resumes
// it goes on from where it stopped, so that nothing timed by it jumps ahead.
#include <cstdint>

namespace kumoyomi {

class PausableClock {
 public:
  // The clock's time for the underlying reading `real`.
  uint64_t Now(uint64_t real) const { return (paused_ ? paused_at_ : real) - stopped_; }

  void Pause(uint64_t real) {
    if (paused_) return;
    paused_ = true;
    paused_at_ = real;
  }
  void Resume(uint64_t real) {
    if (!paused_) return;
    paused_ = false;
    if (real > paused_at_) stopped_ += real - paused_at_;
  }
  bool paused() const { return paused_; }

 private:
  bool paused_ = false;
  uint64_t paused_at_ = 0;
  uint64_t stopped_ = 0;  // total time spent paused
};

}  // namespace kumoyomi
