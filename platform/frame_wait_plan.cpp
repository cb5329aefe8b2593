#include "platform/frame_wait_plan.h"

#include <algorithm>

namespace kumoyomi {

double FrameWaitPlan::TimedWait(uint64_t now, uint64_t due, double fine_now) const {
  if (now >= due) return 0;
  const uint64_t left = due - now;
  if (tick_ && tick_->value <= due) {
    const double until = tick_->fine + double(due - tick_->value) - fine_now;
    // The due millisecond begins between left - 1 and left ms from now; a prediction outside
    // that (with a little slack for the clocks' jitter) is stale: the clock moved apart from
    // the fine clock since the tick was seen.
    if (until > double(left) - 1.25 && until <= double(left) + 0.25) return std::max(0.0, until - kLeadMs);
  }
  return left > kBlindLeadMs ? double(left - kBlindLeadMs) : 0;
}

}  // namespace kumoyomi
