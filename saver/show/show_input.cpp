// Input: any key or a mouse move of more than 10 pixels ends the show, Ctrl shows the clock
// for a minute, and with an exit password only typing the password ends it.
#include "saver/show/show_impl.h"

namespace kumoyomi {
namespace {

constexpr uint16_t kVkControl = 0x11;
constexpr uint16_t kVkDelete = 0x2E;

// A typed character as one byte of TypedKeys. A password is printable ASCII, so anything
// else only has to stay unequal to every password character. An input method in full-width
// mode types the full-width forms (U+FF01..U+FF5E): they count as the ASCII they stand for.
char TypedByte(char16_t ch) {
  if (ch >= 0xFF01 && ch <= 0xFF5E) return static_cast<char>(ch - 0xFEE0);
  return ch < 0x80 ? static_cast<char>(ch) : static_cast<char>(0x80);
}

}  // namespace

void KumoyomiShowImpl::CloseShow(const char* cause) {
  // Closing twice would ask the window to close after it is gone.
  if (Closing) return;
  Closing = true;
  Trace("close", cause);
  host.Close();
}

bool KumoyomiShowImpl::PassWordInForce() const { return PassWordEntry.Form != PassWordForm::kNone; }

void KumoyomiShowImpl::ShowPassWordHint() {
  // Each such input keeps it up: it goes five seconds after the last one.
  PassWordHintStart = host.NowMs();
  if (PassWordHintVisible) return;
  PassWordHintVisible = true;
  Trace("hint", "password");
}

void KumoyomiShowImpl::FormKeyDown(uint16_t virtual_key, bool) {
  if (PassWordInForce() && virtual_key == kVkDelete) {
    TypedKeys.clear();
  } else if (!ClockVisible && !CtrlClockOn && virtual_key == kVkControl) {
    CtrlClockStart = host.NowMs();
    ClockVisible = true;
    CtrlClockOn = true;
    Trace("clock", "on");
  } else if (!PassWordInForce()) {
    CloseShow("key");
  } else {
    ShowPassWordHint();
  }
}

void KumoyomiShowImpl::FormKeyPress(char16_t ch) {
  if (!PassWordInForce()) {
    CloseShow("char");
    return;
  }
  // Only a string of exactly the password's length can match; a longer one never can until
  // Delete. Keeping at most one character past that length gives the same answers while the
  // check costs the same however long the typing goes on.
  if (TypedKeys.size() <= static_cast<size_t>(PassWordEntry.ChrCount)) TypedKeys.push_back(TypedByte(ch));
  // A slow derivation runs beside the frames; the frame loop closes the show when it matches,
  // or shows the hint when it does not.
  if (PassWordChecks && TypedKeys.size() == static_cast<size_t>(PassWordEntry.ChrCount))
    PassWordChecks->Submit(TypedKeys);
  else if (!PassWordChecks && VerifyPassWord(PassWordEntry, TypedKeys))
    CloseShow("password");
  else
    ShowPassWordHint();
}

void KumoyomiShowImpl::TakePassWordChecks() {
  if (!PassWordChecks) return;
  const PassWordCheckOutcome outcome = PassWordChecks->Take();
  if (outcome == PassWordCheckOutcome::kMatched) CloseShow("password");
  if (outcome == PassWordCheckOutcome::kFailed) ShowPassWordHint();
}

void KumoyomiShowImpl::FormMouseMove(int x, int y) {
  if (MouseStartX == -1 && MouseStartY == -1) {
    MouseStartX = x;
    MouseStartY = y;
    return;
  }
  if (x > MouseStartX + kMouseSlack || x < MouseStartX - kMouseSlack || y > MouseStartY + kMouseSlack ||
      y < MouseStartY - kMouseSlack) {
    if (PassWordInForce())
      ShowPassWordHint();
    else
      CloseShow("mouse");
  }
}

}  // namespace kumoyomi
