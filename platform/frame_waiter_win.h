#pragma once
// The wait between frames: until the next frame is due, cut short by input or a message.
#include <windows.h>

#include <cstdint>

#include "platform/frame_wait_plan.h"

namespace kumoyomi {

// Waits until ms have passed or input or a message arrives, whichever comes first; true when
// the time ran out. The timeout is as fine as the timer resolution (1 ms while the show runs).
bool WaitForMessagesOr(uint32_t ms);

// Waits for the next frame: a high-resolution waitable timer aimed by the plan, which input
// cuts short, then yields for what is left of the last millisecond.
class FrameWaiter {
 public:
  FrameWaiter();
  ~FrameWaiter();
  FrameWaiter(const FrameWaiter&) = delete;
  FrameWaiter& operator=(const FrameWaiter&) = delete;

  // Returns once the clock `now` reaches `due`, or at once when input or a message arrives.
  template <typename Clock>
  void Wait(uint64_t due, Clock now) {
    uint64_t t = now();
    if (t >= due) return;
    const double start = Fine();
    // However the clock behaves, no longer than the time left and a little more.
    const double give_up = start + double(due - t) + 2;
    const double wait = plan_.TimedWait(t, due, start);
    if (wait > 0 && !WaitFor(wait)) return;
    bool yielded = false;
    for (;;) {
      t = now();
      if (t >= due) break;
      if (Fine() > give_up) {
        plan_.Forget();
        return;
      }
      yielded = due - t < 2;
      if (yielded) {
        SwitchToThread();
      } else {
        ::Sleep(1);  // woke well before the time: the plan had no tick to aim by
      }
    }
    if (yielded && t == due) {
      plan_.TickSeen(due, Fine());  // the yield loop saw the millisecond begin
    } else if (t > due) {
      plan_.Forget();  // a whole millisecond late: the clocks have moved apart
    }
  }

  void Forget() { plan_.Forget(); }

 private:
  double Fine() const;

  // False when input or a message came first.
  bool WaitFor(double ms);

  HANDLE timer_ = nullptr;
  LARGE_INTEGER frequency_{};
  FrameWaitPlan plan_;
};

}  // namespace kumoyomi
