/*
 * Tests the decisions that bring the show to the screen: which rectangle the picture fills, which
 * frames are drawn, which display path opens and what a lost device means for the next frame. None
 * of it touches a real display. FakeOpener plays the display for OpenDisplay, failing on request
 * and recording the calls, and a counting lambda plays the device reset for ReadyForFrame. One
 * test runs the whole way from the bytes of the settings file to the path that opens.
 */
#include "platform/display_plan.h"
#include "saver/settings/show_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kumoyomi {
namespace {

TEST(DisplayPlan, ThePictureIsTheLargestCentredFourByThreeRectangle) {
  struct Case { int w, h; PixelRect expected; };
  // Right and bottom lie just outside the picture. For 1280x1024 the full width allows a height of
  // 1280 * 3/4 = 960, and the 64 spare rows are split into 32 above and 32 below. For 1920x1080
  // the height is the limit: 1080 * 4/3 = 1440, which leaves 240 columns on each side. An area
  // without a positive width and height gives the empty rectangle.
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1024, 768, {0, 0, 1024, 768}},
      {1280, 1024, {0, 32, 1280, 992}},     // bars above and below
      {1920, 1080, {240, 0, 1680, 1080}},   // bars left and right
      {1366, 768, {171, 0, 1195, 768}},     // odd bar widths: the extra pixel goes right
      {1080, 1920, {0, 555, 1080, 1365}},   // a monitor turned upright
      {1281, 961, {0, 0, 1281, 960}},       // 1281 * 3/4 = 960.75: never larger than the area
      {0, 480, {}},
      {640, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const PixelRect r = FitPicture(c.w, c.h);
    EXPECT_EQ(r, c.expected);
    // The empty rectangle is left out, since its bottom of 0 would already lie beyond a height of
    // -1.
    if (r.width() > 0) {
      EXPECT_LE(r.right, c.w);
      EXPECT_LE(r.bottom, c.h);
    }
  }
  // Full screen ignores the size passed in: the display mode itself is 640x480, so the picture
  // fills it without bars.
  EXPECT_EQ(PictureRectFor(DisplayPath::kFullScreen, 1280, 1024), (PixelRect{0, 0, 640, 480}));
  EXPECT_EQ(PictureRectFor(DisplayPath::kWindow, 1280, 1024), (PixelRect{0, 32, 1280, 992}));
  // The preview stretches over the whole pane, whatever its shape.
  EXPECT_EQ(PictureRectFor(DisplayPath::kPreview, 152, 112), (PixelRect{0, 0, 152, 112}));
  EXPECT_EQ(PictureRectFor(DisplayPath::kPreview, 300, 100), (PixelRect{0, 0, 300, 100}));
}

TEST(DisplayPlan, ThePreviewDrawsEveryThirdFrameTheShowEveryFrame) {
  // Six frames cover two rounds of three, so the preview draws at 0 and 3. Frame 0 is among them,
  // so the pane gets a picture at once.
  for (uint64_t frame = 0; frame < 6; ++frame) {
    EXPECT_TRUE(DrawsFrame(DisplayPath::kFullScreen, frame));
    EXPECT_TRUE(DrawsFrame(DisplayPath::kWindow, frame));
    EXPECT_EQ(DrawsFrame(DisplayPath::kPreview, frame), frame % 3 == 0) << frame;
  }
  EXPECT_EQ(DescribeDisplay(DisplayPath::kPreview, {0, 0, 152, 112}, 152, 112), "preview 152x112");
}

// Lets the fake leave a function that must not return: the exception unwinds to the test, which
// can then go on and look at the calls and the log.
struct Fatal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FakeOpener final : public DisplayOpener {
 public:
  bool offers = true;
  // An empty string means that opening worked; any other text is the reason for the failure, and
  // it ends up in the log.
  std::string full_screen_fails, window_fails;
  std::vector<std::string> calls, log;

  bool OffersShowMode() override {
    calls.push_back("modes");
    return offers;
  }
  std::string OpenFullScreen() override {
    calls.push_back("full screen");
    return full_screen_fails;
  }
  std::string OpenWindow() override {
    calls.push_back("window");
    return window_fails;
  }
  void Log(const std::string& line) override { log.push_back(line); }
  [[noreturn]] void Fatal(const std::string& line) override {
    // The fatal line goes into the same log as the ordinary ones, so a test can check that it
    // comes last.
    log.push_back(line);
    // Inside this class the plain name Fatal means the method, so the exception type has to be
    // qualified.
    throw kumoyomi::Fatal(line);
  }
};

TEST(DisplayPlan, TheSwitchAskedForGoesFullScreenWhereItWorksOtherwiseTheWindowWithALineThatSaysWhy) {
  const std::string not_available = "IDirect3D9::CreateDevice failed: hr=0x8876086A D3DERR_NOTAVAILABLE";
  struct Case {
    const char* what;
    bool offers;
    std::string full_screen_fails, window_fails;
    std::vector<std::string> calls;
    std::vector<std::string> log;  // also the fatal line, last
    bool fatal;
  };
  // Where the mode is not offered the switch is not tried at all. The line with the reason is
  // logged before the window is opened, so it is there even when the window fails too and the
  // fatal line follows it. It gives both the window size and the picture rectangle within it, bars
  // left out.
  const Case cases[] = {
      {"mode offered, switch works", true, "", "", {"modes", "full screen"}, {}, false},
      {"no 640x480 mode", false, "", "", {"modes", "window"},
       {"Show in a window, not full screen (the display offers no 640x480 A8R8G8B8 mode): "
        "window 1280x1024 picture 1280x960 at 0,32"},
       false},
      {"the switch fails", true, not_available, "", {"modes", "full screen", "window"},
       {"Show in a window, not full screen (" + not_available + "): window 1280x1024 picture 1280x960 at 0,32"},
       false},
      {"neither works", true, not_available, "IDirect3D9::CreateDevice failed: hr=0x8876017C",
       {"modes", "full screen", "window"},
       {"Show in a window, not full screen (" + not_available + "): window 1280x1024 picture 1280x960 at 0,32",
        "IDirect3D9::CreateDevice failed: hr=0x8876017C"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeOpener opener;
    opener.offers = c.offers;
    opener.full_screen_fails = c.full_screen_fails;
    opener.window_fails = c.window_fails;
    bool fatal = false;
    // The starting value only matters to the compiler: when the opener throws, path is not
    // compared.
    DisplayPath path = DisplayPath::kFullScreen;
    try {
      path = OpenDisplay(opener, 1280, 1024, DisplayChoice::kSwitchTo640x480);
    } catch (const Fatal&) {
      fatal = true;
    }
    EXPECT_EQ(fatal, c.fatal);
    EXPECT_EQ(opener.calls, c.calls);
    EXPECT_EQ(opener.log, c.log);
    if (!fatal) {
      // Full screen is expected only if the mode is offered and the switch works; the && is
      // evaluated before the conditional operator.
      EXPECT_EQ(path, c.full_screen_fails.empty() && c.offers ? DisplayPath::kFullScreen : DisplayPath::kWindow);
    }
  }
}

// By default the show never asks for the mode: the window path at once, whatever the display
// offers, and no line (nothing went wrong).
TEST(DisplayPlan, TheDesktopWindowTakesTheWindowPathWithoutTryingTheSwitch) {
  for (bool offers : {true, false}) {
    SCOPED_TRACE(offers ? "mode offered" : "no 640x480 mode");
    FakeOpener opener;
    opener.offers = offers;
    EXPECT_EQ(OpenDisplay(opener, 1920, 1080, DisplayChoice::kDesktopWindow), DisplayPath::kWindow);
    // Not even the list of modes is asked for, so the result cannot depend on what the display
    // offers.
    EXPECT_EQ(opener.calls, std::vector<std::string>{"window"});
    EXPECT_TRUE(opener.log.empty());
  }
  FakeOpener failing;
  failing.window_fails = "IDirect3D9::CreateDevice failed: hr=0x8876017C";
  EXPECT_THROW(OpenDisplay(failing, 1920, 1080, DisplayChoice::kDesktopWindow), Fatal);
  // No line about a missing full screen comes first, because no switch was asked for; the window's
  // own error is all that is logged.
  EXPECT_EQ(failing.log, std::vector<std::string>{failing.window_fails});
}

// The path the show opens, from settei.ini as the show reads it at start.
TEST(DisplayPlan, TheSettingChoosesBetweenTheDesktopWindowAndTheSwitch) {
  struct Case {
    std::optional<std::string> file;
    bool offers;
    DisplayPath path;
  };
  // A missing file, a 0 and a value that is not a number all lead to the desktop window. Only a 1
  // asks for the switch, and it still falls back to the window if the mode is not there.
  const Case cases[] = {
      {std::nullopt, true, DisplayPath::kWindow},
      {"[Gamen]\r\nKirikae=0\r\n", true, DisplayPath::kWindow},
      {"[Gamen]\r\nKirikae=x\r\n", true, DisplayPath::kWindow},
      {"[Gamen]\r\nKirikae=1\r\n", true, DisplayPath::kFullScreen},
      {"[Gamen]\r\nKirikae=1\r\n", false, DisplayPath::kWindow},  // ticked, but no such mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.value_or("no file") + (c.offers ? "" : ", no 640x480 mode"));
    std::optional<std::vector<uint8_t>> bytes;
    // Without a file, bytes stays empty, which is how the settings reader is told that there is
    // none.
    if (c.file) bytes.emplace(c.file->begin(), c.file->end());
    FakeOpener opener;
    opener.offers = c.offers;
    EXPECT_EQ(OpenDisplay(opener, 640, 480, ReadShowStartSettings(bytes).Display), c.path);
  }
}

TEST(DisplayPlan, ALostDeviceEndsTheFullScreenShowAndIsResetInTheWindow) {
  using L = DeviceLevel;
  struct Case {
    DisplayPath path;
    DeviceLevel level;
    int resets;             // Reset calls made
    // The level that the reset callback reports. It plays no part in the rows with 0 resets, where
    // kOk is just a filler.
    DeviceLevel after_reset;
    bool draw;
  };
  const DisplayPath full = DisplayPath::kFullScreen, window = DisplayPath::kWindow, pane = DisplayPath::kPreview;
  // Full screen draws only while the device is fine. The window and the preview also draw while it
  // is lost, and make one reset once it is ready for that. After the reset, kOk and kLost let the
  // frame be drawn, while kFailed and a second kNotReset do not, so a reset that changes nothing
  // counts as a failure and is not repeated.
  const Case cases[] = {
      {full, L::kOk, 0, L::kOk, true},
      {full, L::kLost, 0, L::kOk, false},
      {full, L::kNotReset, 0, L::kOk, false},  // the full-screen show never resets
      {full, L::kFailed, 0, L::kOk, false},
      {window, L::kOk, 0, L::kOk, true},
      {window, L::kLost, 0, L::kOk, true},          // drawn unseen until it can be reset
      {window, L::kNotReset, 1, L::kOk, true},
      {window, L::kNotReset, 1, L::kLost, true},     // lost again: tried at the next frame
      {window, L::kNotReset, 1, L::kFailed, false},
      {window, L::kNotReset, 1, L::kNotReset, false},
      {window, L::kFailed, 0, L::kOk, false},
      {pane, L::kLost, 0, L::kOk, true},  // the preview as the window
      {pane, L::kNotReset, 1, L::kOk, true},
      {pane, L::kNotReset, 1, L::kFailed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.path == full ? "full screen" : c.path == window ? "window" : "preview") << " level "
                                      << static_cast<int>(c.level) << " after reset "
                                      << static_cast<int>(c.after_reset));
    int resets = 0;
    // The callback counts its calls, so a reset made without need or tried twice in one frame
    // fails the test even if the answer about drawing is right.
    EXPECT_EQ(ReadyForFrame(c.path, c.level, [&] {
                ++resets;
                return c.after_reset;
              }),
              c.draw);
    EXPECT_EQ(resets, c.resets);
  }
}

}  // namespace
}  // namespace kumoyomi
