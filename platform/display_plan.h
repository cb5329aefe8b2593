#pragma once
// Where the show's 640x480 frames go. By default a borderless window covers the primary
// monitor at the desktop's own resolution, the frames scaled into it: switching the mode
// moves the icons and windows of every monitor and blanks them while they re-synchronise.
// A setting asks for the switch to 640x480 instead; where the display offers no such mode
// (remote sessions, virtual machines, laptop panels) the window path serves then too. These
// are the decisions of both paths, apart from the device calls that carry them out.
#include <cstdint>
#include <functional>
#include <string>

namespace kumoyomi {

// The size of the show's back buffer: the screen the show lays itself out on.
inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;

enum class DisplayPath {
  kFullScreen,  // the display switched to 640x480, the device owns it
  kWindow,      // a windowed device, the frame scaled into the window's centred 4:3 area
  kPreview,     // a windowed device in the preview pane, the frame stretched over all of it
};

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const PixelRect&) const = default;
};

// The largest rectangle of the frame's proportions centred in an area of width x height
// (the rest are black bars); an empty area gives an empty rectangle.
PixelRect FitPicture(int width, int height);

// Where the frames go in a show window of width x height: the fitted rectangle in the window
// path; the whole 640x480 screen in full screen, whatever the window was before the switch;
// the whole pane in the preview, whatever its proportions (as the still picture always was).
PixelRect PictureRectFor(DisplayPath path, int width, int height);

// The preview draws every third frame of the show (about 13 a second, still smooth in a pane
// of about 150x110 pixels) at a third of the renderer's cost, which keeps its CPU at half the
// show's or less; the game itself keeps the show's 25 ms steps.
// frame counts the frames from 0.
bool DrawsFrame(DisplayPath path, uint64_t frame);

// "full-screen 640x480", "window 1280x1024 picture 1280x960 at 0,32" for the window path in a
// show window of width x height, or "preview 152x112".
std::string DescribeDisplay(DisplayPath path, const PixelRect& picture, int width, int height);

// What opening the display needs of the device layer. Each Open call answers nothing on
// success or the failing call's log line.
class DisplayOpener {
 public:
  virtual ~DisplayOpener() = default;
  // The adapter offers a 640x480 mode for the show's back-buffer format.
  virtual bool OffersShowMode() = 0;
  virtual std::string OpenFullScreen() = 0;
  virtual std::string OpenWindow() = 0;
  virtual void Log(const std::string& line) = 0;
  [[noreturn]] virtual void Fatal(const std::string& line) = 0;
};

// What the show asks for ([Gamen] Kirikae).
enum class DisplayChoice {
  kDesktopWindow,    // the window path at the desktop's resolution
  kSwitchTo640x480,  // full screen at 640x480 where the display offers it
};

// kDesktopWindow: the window path. kSwitchTo640x480: full screen where the mode is offered
// and the switch works, otherwise the window path, with one log line that says why (the
// monitor is width x height). When the window cannot be opened either, the failing call is
// logged and the program ends.
DisplayPath OpenDisplay(DisplayOpener& opener, int width, int height, DisplayChoice choice);

// The device's answer before a frame, in the terms of both paths.
enum class DeviceLevel {
  kOk,
  kLost,      // lost and cannot be reset yet (another program has the screen, the desktop is locked)
  kNotReset,  // lost and ready to be reset
  kFailed,    // any other answer
};

// What the frame does about it.
enum class DeviceStep {
  kDraw,   // draw (on a lost windowed device the frame is simply not seen)
  kReset,  // reset the device, then ask again with AfterReset
  kEnd,    // the show ends
};

// Full screen: anything but kOk ends the show, as it always did. Window path and preview: a
// lost device draws on unseen until it can be reset, then is reset and goes on.
DeviceStep BeforeFrame(DisplayPath path, DeviceLevel level);
// After a Reset that answered `level`: kDraw, or kEnd when it failed for good.
DeviceStep AfterReset(DeviceLevel level);

// The check before a frame, both steps: true when the frame may be drawn. `reset` resets the
// device and answers its new level.
bool ReadyForFrame(DisplayPath path, DeviceLevel level, const std::function<DeviceLevel()>& reset);

}  // namespace kumoyomi
