// Input: any key or a mouse move of more than 10 pixels ends the show.
#include "saver/show/show_impl.h"

namespace kumoyomi {

void KumoyomiShowImpl::CloseShow() {
  // Closing twice would ask the window to close after it is gone.
  if (Closing) return;
  Closing = true;
  host.Close();
}

void KumoyomiShowImpl::FormKeyDown(uint16_t, bool) { CloseShow(); }

void KumoyomiShowImpl::FormKeyPress(char16_t) { CloseShow(); }

void KumoyomiShowImpl::FormMouseMove(int x, int y) {
  if (MouseStartX == -1 && MouseStartY == -1) {
    MouseStartX = x;
    MouseStartY = y;
    return;
  }
  if (x > MouseStartX + kMouseSlack || x < MouseStartX - kMouseSlack || y > MouseStartY + kMouseSlack ||
      y < MouseStartY - kMouseSlack)
    CloseShow();
}

}  // namespace kumoyomi
