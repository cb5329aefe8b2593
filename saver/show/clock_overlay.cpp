// The analogue clock over the pool. Not drawn yet: the show runs without it.
#include "saver/show/show_impl.h"

namespace kumoyomi {

void KumoyomiShowImpl::UpdateClockHands() {}

void KumoyomiShowImpl::DrawClockFace() {}

}  // namespace kumoyomi
