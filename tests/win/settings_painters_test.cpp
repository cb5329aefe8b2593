// What the settings dialog paints itself, where the geometry can go wrong unseen: Wine draws
// no visual styles, so the themed captions are checked here rather than on the screen.
#include <gtest/gtest.h>

#include "saver/settings/settings_painters_win.h"

namespace kumoyomi {
namespace {

TEST(CaptionFocusRect, HugsTheCaptionCentredInItsArea) {
  struct Case {
    RECT area;
    SIZE caption;
    RECT focus;
  } cases[] = {
      {{20, 0, 200, 17}, {90, 13}, {19, 1, 111, 16}},        // 96 DPI: two pixels above and below
      {{30, 10, 300, 36}, {135, 20}, {29, 12, 166, 34}},     // 144 DPI, lower in the dialog
      {{20, 0, 200, 13}, {90, 13}, {19, -1, 111, 14}},       // as tall as its area
  };
  for (const Case& c : cases) {
    const RECT r = CaptionFocusRect(c.area, c.caption);
    EXPECT_EQ(r.left, c.focus.left);
    EXPECT_EQ(r.top, c.focus.top);
    EXPECT_EQ(r.right, c.focus.right);
    EXPECT_EQ(r.bottom, c.focus.bottom) << "the cue is as tall as the caption, plus a pixel each side";
  }
}

}  // namespace
}  // namespace kumoyomi
