// Background music. Not played yet: the music stays off (BgmOn false).
#include "saver/show/show_impl.h"

namespace kumoyomi {

bool KumoyomiShowImpl::MusicStart(const ShowDeferredSettings&) { return true; }

void KumoyomiShowImpl::MusicCheck() {}

void KumoyomiShowImpl::MusicRelease() {}

}  // namespace kumoyomi
