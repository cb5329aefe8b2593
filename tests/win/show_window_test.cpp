// The real show window and message loop, on the recording graphics: the display's sleep
// stops the show and it goes on where it was.
#include "saver/show/show_window_win.h"

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d9_graphics_win.h"
#include "platform/layout_scale.h"
#include "platform/recording_graphics.h"
#include "platform/recording_host.h"
#include "platform/recording_music.h"
#include "platform/recording_sound.h"
#include "saver/settings/show_settings.h"
#include "saver/shell/preview_picture_win.h"
#include "saver/show/show_impl.h"
#include "tests/win/screen_pixels.h"
#include "tools/standin/stand_in_assets.h"

namespace kumoyomi {
namespace {

constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr GUID kOtherSetting = {0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};

// What Windows sends when the display state changes.
LRESULT SendDisplayState(HWND hwnd, DWORD state, const GUID& setting = kConsoleDisplayState) {
  alignas(POWERBROADCAST_SETTING) unsigned char buffer[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
  auto* message = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer);
  message->PowerSetting = setting;
  message->DataLength = sizeof(DWORD);
  std::memcpy(message->Data, &state, sizeof state);
  return SendMessageW(hwnd, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(buffer));
}

std::vector<std::pair<int32_t, int32_t>> BallPositions(KumoyomiShow& show) {
  std::vector<std::pair<int32_t, int32_t>> positions;
  for (const TBall& b : show.impl().Balls) positions.emplace_back(b.X, b.Y);
  return positions;
}

class ShowFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::u16string data = system_.exe_dir + u"KumoyomiSaverData\\";
    system_.PutFile(data + u"data.qda", StandInArchive());
    system_.PutFile(data + u"hit.wav", StandInWave());
    system_.PutFile(data + u"seikai.wav", StandInWave());
    services_.graphics = &graphics_;
    services_.sound = &sound_;
    services_.seed = 7;
  }

  // Fresh recording graphics on the given display path, used by the show from here on.
  RecordingGraphics& GraphicsOn(DisplayPath path) {
    path_graphics_ = std::make_unique<RecordingGraphics>();
    path_graphics_->path = path;
    services_.graphics = path_graphics_.get();
    return *path_graphics_;
  }

  RecordingGraphics graphics_;
  std::unique_ptr<RecordingGraphics> path_graphics_;
  RecordingSound sound_;
  FakeHost system_;
  ShowServices services_;
};

// The display goes off after a few frames, stays off for a while (a thread timer, since the
// idle handler does not run then) and comes back; the show is closed a few frames later.
struct SleepScript {
  ShowForm* window = nullptr;
  RecordingGraphics* graphics = nullptr;
  KumoyomiShow* show = nullptr;
  enum { kOn, kOff, kBack } phase = kOn;
  uint64_t presents_at_off = 0, frame_at_off = 0, clock_at_off = 0;
  std::vector<std::pair<int32_t, int32_t>> balls_at_off;
  DWORD real_off_ms = 0, real_on_ms = 0;
  // Checked while the display is off.
  uint64_t presents_while_off = 0;
  std::vector<std::pair<int32_t, int32_t>> balls_while_off;
  // The first frame after the display came back.
  uint64_t first_frame_back = 0, clock_back = 0;
  std::vector<std::pair<int32_t, int32_t>> balls_back;
};
SleepScript* g_script = nullptr;

void CALLBACK DisplayBack(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  SleepScript& s = *g_script;
  s.presents_while_off = s.graphics->presents;
  s.balls_while_off = BallPositions(*s.show);
  s.phase = SleepScript::kBack;
  s.real_on_ms = timeGetTime();
  SendDisplayState(s.window->hwnd(), 1);
}

TEST_F(ShowFormTest, NothingIsDrawnWhileTheDisplaySleepsAndTheGameGoesOnWhereItStopped) {
  // An MP3 piece plays: it is held while the display is off.
  const std::string ini = "[BGM]\r\nSettei=1\r\nMusicName=C:\\song.mp3\r\n";
  system_.PutFile(SettingsDirFromWindowsDir(system_.windows_dir) + u"\\settei.ini",
                  std::vector<uint8_t>(ini.begin(), ini.end()));
  system_.PutFile(u"C:\\song.mp3", std::vector<uint8_t>(16, 0));
  RecordingMp3 mp3;
  mp3.seconds[u"C:\\song.mp3"] = 600;
  services_.mp3 = &mp3;
  size_t mp3_calls_at_off = 0;
  ShowForm window(GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(window.hwnd());
  SleepScript script;
  script.window = &window;
  script.graphics = &graphics_;
  g_script = &script;
  window.after_idle = [&](KumoyomiShow& show) {
    script.show = &show;
    KumoyomiShowImpl& impl = show.impl();
    if (script.phase == SleepScript::kOn && impl.FrameCount >= 20) {
      script.phase = SleepScript::kOff;
      script.presents_at_off = graphics_.presents;
      script.frame_at_off = impl.FrameCount;
      script.clock_at_off = impl.LastFrameTime;
      script.balls_at_off = BallPositions(show);
      script.real_off_ms = timeGetTime();
      mp3_calls_at_off = mp3.log.size();
      SendDisplayState(window.hwnd(), 0);
      ASSERT_NE(SetTimer(nullptr, 0, 1500, DisplayBack), 0u);
    } else if (script.phase == SleepScript::kBack && impl.FrameCount > script.frame_at_off) {
      if (!script.first_frame_back) {
        script.first_frame_back = impl.FrameCount;
        script.clock_back = impl.LastFrameTime;
        script.balls_back = BallPositions(show);
      }
      if (impl.FrameCount >= script.frame_at_off + 10) PostMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    }
  };
  window.Run(services_, system_);
  g_script = nullptr;

  ASSERT_EQ(script.phase, SleepScript::kBack) << "the display never went off and came back";
  EXPECT_EQ(script.presents_while_off, script.presents_at_off) << "frames were presented while the display was off";
  EXPECT_EQ(script.balls_while_off, script.balls_at_off) << "the game moved while the display was off";
  // Back: the very next frame, and the show's clock did not count the time the display slept.
  EXPECT_EQ(script.first_frame_back, script.frame_at_off + 1);
  EXPECT_NE(script.balls_back, script.balls_at_off);
  const uint64_t real_gap = script.real_on_ms - script.real_off_ms;
  EXPECT_LT(script.clock_back - script.clock_at_off, real_gap)
      << "the show's clock ran on while the display was off";
  EXPECT_GE(graphics_.presents, script.presents_at_off + 10);
  ASSERT_NE(std::find(mp3.log.begin(), mp3.log.end(), "vbmp3_play"), mp3.log.end()) << "the piece never started";
  const std::vector<std::string> from_off(mp3.log.begin() + std::ptrdiff_t(mp3_calls_at_off), mp3.log.end());
  // Held, played on, and freed when the show closed.
  EXPECT_EQ(from_off, (std::vector<std::string>{"vbmp3_pause", "vbmp3_restart", "vbmp3_free"}));
}

TEST_F(ShowFormTest, AChangeOfMonitorsWhileTheShowRunsCoversTheMonitorsThereAreNow) {
  ShowForm window(GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(window.hwnd());
  const size_t others = static_cast<size_t>(GetSystemMetrics(SM_CMONITORS) - 1);
  std::vector<size_t> covers_after_change;
  uint64_t changed_at = 0;
  window.after_idle = [&](KumoyomiShow& show) {
    const uint64_t frame = show.impl().FrameCount;
    if (frame == 5 && !changed_at) {
      changed_at = frame;
      for (int i = 0; i < 3; ++i) {
        SendMessageW(window.hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(640, 480));
        covers_after_change.push_back(window.cover_windows().size());
      }
    }
    if (frame >= 15) PostMessageW(window.hwnd(), WM_CLOSE, 0, 0);
  };
  window.Run(services_, system_);
  EXPECT_EQ(covers_after_change, std::vector<size_t>(3, others));
  EXPECT_GE(graphics_.presents, 15u) << "the show stopped after the change";
  EXPECT_TRUE(window.cover_windows().empty()) << "covers outlived the show";
}

// A resolution change: in the window path the show window takes the primary monitor's new
// size and the frames its centred 4:3 rectangle, and the show (laid out on its 640x480 back
// buffer) plays on; in full screen the device owns the window and nothing is moved.
TEST_F(ShowFormTest, AResolutionChangeMovesTheWindowPathsPictureOnly) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  system_.screen_width = 1280;
  system_.screen_height = 1024;
  for (DisplayPath path : {DisplayPath::kWindow, DisplayPath::kFullScreen}) {
    SCOPED_TRACE(path == DisplayPath::kWindow ? "window" : "full screen");
    RecordingGraphics& graphics = GraphicsOn(path);
    graphics.picture = {0, 0, 200, 150};  // as if made for an earlier, smaller screen
    std::vector<std::string> calls;
    graphics.calls = &calls;
    ShowForm window(GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window.hwnd());
    SetWindowPos(window.hwnd(), nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT after{};
    int32_t screen_width = 0, screen_height = 0;
    window.after_idle = [&](KumoyomiShow& show) {
      const uint64_t frame = show.impl().FrameCount;
      if (frame == 5) {
        SendMessageW(window.hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(sw, sh));
        GetWindowRect(window.hwnd(), &after);
        screen_width = show.impl().ScreenWidth;
        screen_height = show.impl().ScreenHeight;
      }
      if (frame >= 10) PostMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    };
    window.Run(services_, system_);
    EXPECT_GE(graphics.presents, 10u) << "the show stopped after the change";
    const bool changed = std::find(calls.begin(), calls.end(), "DisplayChanged " + std::to_string(sw) + "x" +
                                                                   std::to_string(sh)) != calls.end();
    if (path == DisplayPath::kWindow) {
      EXPECT_TRUE(changed);
      EXPECT_EQ(graphics.picture, FitPicture(sw, sh));
      EXPECT_EQ(std::make_pair(int(after.right - after.left), int(after.bottom - after.top)), std::make_pair(sw, sh));
    } else {
      EXPECT_FALSE(changed);
      EXPECT_EQ(graphics.picture, (PixelRect{0, 0, 200, 150}));
      EXPECT_EQ(std::make_pair(int(after.right - after.left), int(after.bottom - after.top)), std::make_pair(200, 150));
    }
    // The window path's screen is the back buffer; full screen's what the system reports
    // after the switch.
    EXPECT_EQ(std::make_pair(screen_width, screen_height),
              path == DisplayPath::kWindow ? std::make_pair(640, 480) : std::make_pair(1280, 1024));
  }
}

// A change of resolution or of DPI while the window path runs at another scale: the picture is
// fitted to the monitor as it is now, between two frames, every picture and text is made again
// at the new scale and the game plays on; the trace says where the frames now go.
TEST_F(ShowFormTest, AChangeOfResolutionOrDpiRefitsTheScaleAndTheShowPlaysOn) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const PixelRect now = FitPicture(sw, sh);
  const double scale = ScaleFor(DisplayPath::kWindow, now);
  struct Collect final : ShowTrace {
    void Line(const std::string& line) override { lines.push_back(line.substr(line.find(' ') + 1)); }
    std::vector<std::string> lines;
  };
  for (UINT message : {UINT(WM_DISPLAYCHANGE), UINT(WM_DPICHANGED)}) {
    SCOPED_TRACE(message == WM_DISPLAYCHANGE ? "WM_DISPLAYCHANGE" : "WM_DPICHANGED");
    RecordingGraphics& graphics = GraphicsOn(DisplayPath::kWindow);
    graphics.picture = {0, 0, 3 * sw, 3 * sh};  // as if made for a screen three times as large
    std::vector<std::string> calls;
    graphics.calls = &calls;
    Collect trace;
    services_.trace = &trace;
    ShowForm window(GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window.hwnd());
    int background_before = 0, background_after = 0, hint_after = 0, hint_width = 0;
    uint64_t deal_count = 0;
    window.after_idle = [&](KumoyomiShow& show) {
      KumoyomiShowImpl& s = show.impl();
      if (s.FrameCount == 5) {
        background_before = s.BackgroundTexture->PixelWidth();
        RECT suggested{0, 0, sw, sh};
        const WPARAM dpi = message == WM_DPICHANGED ? MAKEWPARAM(144, 144) : 32;
        SendMessageW(window.hwnd(), message, dpi,
                     message == WM_DPICHANGED ? reinterpret_cast<LPARAM>(&suggested) : MAKELPARAM(sw, sh));
      }
      if (s.FrameCount == 6) {
        background_after = s.BackgroundTexture->PixelWidth();
        hint_after = s.CtrlHintTexture->PixelWidth();
        hint_width = s.CtrlHintTexture->Width();
      }
      if (s.FrameCount >= 12) PostMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    };
    window.Run(services_, system_);
    services_.trace = nullptr;
    for (const std::string& l : trace.lines) deal_count += l.rfind("deal ", 0) == 0;
    EXPECT_GE(graphics.presents, 12u) << "the show stopped after the change";
    EXPECT_EQ(graphics.picture, now);
    EXPECT_EQ(background_before, LayoutScale{3.0 * sw / 640}.Px(640));
    EXPECT_EQ(background_after, LayoutScale{scale}.Px(640));
    EXPECT_EQ(hint_after, LayoutScale{scale}.Px(hint_width));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DisplayChanged " + std::to_string(sw) + "x" + std::to_string(sh)),
              calls.end());
    EXPECT_EQ(deal_count, 1u) << "a new game was dealt";
    EXPECT_NE(std::find(trace.lines.begin(), trace.lines.end(), "scale " + DescribeScale(DisplayPath::kWindow, now)),
              trace.lines.end());
  }
}

// The preview: the show plays in a child window over the pane's client area; keys and the
// mouse over it are not the show's, the cursor stays as it is, and it ends when asked (the
// show mode started) or with the pane.
HWND MakePane(int w, int h) {
  static const wchar_t kClass[] = L"KumoyomiTestPane";
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  RECT r{0, 0, w, h};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  return CreateWindowExW(0, kClass, L"pane", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, r.right - r.left,
                         r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST_F(ShowFormTest, ThePreviewPlaysInThePaneIgnoresInputAndEndsWithIt) {
  enum class End { kAsked, kPaneGone };
  for (End end : {End::kAsked, End::kPaneGone}) {
    SCOPED_TRACE(end == End::kAsked ? "asked" : "pane gone");
    HWND pane = MakePane(152, 112);
    ASSERT_TRUE(pane);
    RecordingGraphics& graphics = GraphicsOn(DisplayPath::kPreview);
    ShowForm window(GetModuleHandleW(nullptr), nullptr, pane);
    ASSERT_TRUE(window.hwnd());
    EXPECT_EQ(GetParent(window.hwnd()), pane);
    RECT client{};
    GetClientRect(window.hwnd(), &client);
    EXPECT_EQ(std::make_pair(client.right, client.bottom), std::make_pair(152L, 112L));
    bool asked = false, cursor_hidden = false, clock_shown = false;
    uint64_t frame_at_end = 0;
    DWORD ended_at = 0;
    window.preview_ends = [&] { return asked; };
    window.after_idle = [&](KumoyomiShow& show) {
      const uint64_t frame = show.impl().FrameCount;
      cursor_hidden = cursor_hidden || !system_.cursor_visible;
      clock_shown = clock_shown || show.impl().ClockVisible;
      if (frame == 5) {
        for (WPARAM key : {WPARAM('A'), WPARAM(VK_ESCAPE), WPARAM(VK_CONTROL)})
          SendMessageW(window.hwnd(), WM_KEYDOWN, key, 0);
        SendMessageW(window.hwnd(), WM_CHAR, 'a', 0);
        SendMessageW(window.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
        SendMessageW(window.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
      }
      if (frame == 20 && !ended_at) {
        frame_at_end = frame;
        ended_at = GetTickCount();
        if (end == End::kAsked) {
          asked = true;
        } else {
          DestroyWindow(pane);
        }
      }
    };
    window.Run(services_, system_);
    ASSERT_NE(ended_at, 0u) << "input ended the preview";
    // Ended by the check (four times a second) or with the window, not by anything slower.
    EXPECT_LT(GetTickCount() - ended_at, 10000u) << "the preview outlived its end";
    EXPECT_GE(graphics.presents, frame_at_end);
    EXPECT_FALSE(clock_shown) << "Ctrl over the pane showed the clock";
    EXPECT_FALSE(cursor_hidden) << "the preview hid the cursor";
    EXPECT_TRUE(system_.cursor_visible);
    if (IsWindow(pane)) DestroyWindow(pane);
  }
}

// The preview's real device, drawing on a hidden window and copying into the pane.
D3D9Options PreviewOptions() {
  D3D9Options options;
  options.preview = true;
  options.log_paths = {L"preview_test_log.txt"};
  return options;
}

// Many colours and not mostly black: a picture, not an empty pane.
bool ShowsAPicture(const std::vector<uint32_t>& px) {
  const std::set<uint32_t> colours(px.begin(), px.end());
  return colours.size() > 50 && std::count(px.begin(), px.end(), 0u) < std::ptrdiff_t(px.size() / 2);
}

// The preview on the real device: what the pane shows is the show, and it moves.
TEST_F(ShowFormTest, ThePreviewPaneShowsTheShowMoving) {
  wchar_t display[64];
  if (GetEnvironmentVariableW(L"DISPLAY", display, 64) == 0) GTEST_SKIP() << "no X display for a Direct3D device";
  for (auto size : {std::make_pair(152, 112), std::make_pair(300, 120)}) {
    SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
    HWND pane = MakePane(size.first, size.second);
    ASSERT_TRUE(pane);
    ShowForm window(GetModuleHandleW(nullptr), nullptr, pane);
    ASSERT_TRUE(window.hwnd());
    D3D9Graphics graphics(window.hwnd(), PreviewOptions());
    services_.graphics = &graphics;
    std::vector<std::vector<uint32_t>> reads;
    uint64_t read_frame = 0;
    DWORD read_at = 0;
    window.preview_ends = [&] { return reads.size() == 2; };
    window.after_idle = [&](KumoyomiShow& show) {
      // Once the start is behind it (its first frame loads every picture), and a second and a
      // dozen frames later.
      const uint64_t frame = show.impl().FrameCount;
      const bool due = reads.empty() ? frame >= 12 : frame >= read_frame + 12 && GetTickCount() - read_at >= 1000;
      if (reads.size() < 2 && due) {
        reads.push_back(ReadScreenPixels(window.hwnd()));
        read_frame = frame;
        read_at = GetTickCount();
      }
    };
    window.Run(services_, system_);
    ASSERT_EQ(reads.size(), 2u);
    for (const auto& px : reads) {
      ASSERT_EQ(px.size(), size_t(size.first) * size_t(size.second));
      EXPECT_TRUE(ShowsAPicture(px)) << "the pane shows no picture, or black";
    }
    EXPECT_NE(reads[0], reads[1]) << "the pane shows a still picture";
    DestroyWindow(pane);
  }
}

// The pane is never black: the still picture from the first moment (while the device is made
// and the show starts, about a second), then the show's frames.
TEST_F(ShowFormTest, ThePreviewPaneShowsAPictureFromItsFirstMoment) {
  wchar_t display[64];
  if (GetEnvironmentVariableW(L"DISPLAY", display, 64) == 0) GTEST_SKIP() << "no X display for a Direct3D device";
  Image still;
  ASSERT_TRUE(LoadPreviewPicture(still));
  HWND pane = MakePane(152, 112);
  ASSERT_TRUE(pane);
  // The settings' pane is on the screen before the saver starts.
  for (const DWORD until = GetTickCount() + 300; GetTickCount() < until; Sleep(10)) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  const DWORD start = GetTickCount();
  ShowForm window(GetModuleHandleW(nullptr), nullptr, pane);
  ASSERT_TRUE(window.hwnd());
  window.paint_still = [&still](HDC dc, const RECT& rect) { DrawPreviewPicture(dc, rect, still); };
  window.ShowStill();
  // What the pane shows 50 and 100 ms after the window was made, read while this thread makes
  // the device and starts the show.
  std::vector<std::vector<uint32_t>> early;
  std::thread reader([&] {
    for (DWORD at : {50u, 100u}) {
      const DWORD now = GetTickCount() - start;
      if (now < at) Sleep(at - now);
      early.push_back(ReadScreenPixels(window.hwnd()));
    }
  });
  D3D9Graphics graphics(window.hwnd(), PreviewOptions());
  services_.graphics = &graphics;
  std::vector<std::vector<uint32_t>> live;
  window.preview_ends = [&] { return live.size() >= 3; };
  window.after_idle = [&](KumoyomiShow&) {
    if (live.size() < 3) live.push_back(ReadScreenPixels(window.hwnd()));
  };
  window.Run(services_, system_);
  reader.join();
  ASSERT_EQ(early.size(), 2u);
  for (const auto& px : early) EXPECT_TRUE(ShowsAPicture(px)) << "the pane is black before the show's start";
  ASSERT_FALSE(live.empty());
  for (const auto& px : live) EXPECT_TRUE(ShowsAPicture(px)) << "the pane is black in the show's first frames";
  DestroyWindow(pane);
}

// The preview registers for the display state on its own child window: the display going off
// stops its drawing and coming back resumes it; the pane going while the display is off (no
// idle calls then) still ends it.
struct PreviewSleep {
  ShowForm* window = nullptr;
  RecordingGraphics* graphics = nullptr;
  HWND pane = nullptr;
  int offs = 0;
  uint64_t presents_at_off = 0, presents_while_off = 0, frame_at_back = 0;
  DWORD pane_gone_at = 0;
};
PreviewSleep* g_preview_sleep = nullptr;

void CALLBACK PreviewDisplayBack(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PreviewSleep& s = *g_preview_sleep;
  s.presents_while_off = s.graphics->presents;
  SendDisplayState(s.window->hwnd(), 1);
}

void CALLBACK PreviewPaneGoes(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PreviewSleep& s = *g_preview_sleep;
  s.pane_gone_at = GetTickCount();
  DestroyWindow(s.pane);
}

TEST_F(ShowFormTest, ThePreviewDrawsNothingWhileTheDisplaySleepsAndStillEndsWithItsPane) {
  HWND pane = MakePane(152, 112);
  ASSERT_TRUE(pane);
  RecordingGraphics& graphics = GraphicsOn(DisplayPath::kPreview);
  ShowForm window(GetModuleHandleW(nullptr), nullptr, pane);
  ASSERT_TRUE(window.hwnd());
  PreviewSleep s;
  s.window = &window;
  s.graphics = &graphics;
  s.pane = pane;
  g_preview_sleep = &s;
  uint64_t frame_at_off = 0;
  window.after_idle = [&](KumoyomiShow& show) {
    const uint64_t frame = show.impl().FrameCount;
    if (s.offs == 0 && frame >= 10) {
      // Off for a while, then back.
      s.offs = 1;
      frame_at_off = frame;
      s.presents_at_off = graphics.presents;
      SendDisplayState(window.hwnd(), 0);
      ASSERT_NE(SetTimer(nullptr, 0, 800, PreviewDisplayBack), 0u);
    } else if (s.offs == 1 && frame > frame_at_off) {
      if (!s.frame_at_back) s.frame_at_back = frame;
      if (frame >= frame_at_off + 10) {
        // Off again, and the pane goes while it is.
        s.offs = 2;
        SendDisplayState(window.hwnd(), 0);
        ASSERT_NE(SetTimer(nullptr, 0, 500, PreviewPaneGoes), 0u);
      }
    }
  };
  window.Run(services_, system_);
  g_preview_sleep = nullptr;

  ASSERT_EQ(s.offs, 2) << "the preview did not draw on after the display came back";
  EXPECT_EQ(s.presents_while_off, s.presents_at_off) << "the preview drew while the display was off";
  EXPECT_EQ(s.frame_at_back, frame_at_off + 1);
  ASSERT_NE(s.pane_gone_at, 0u) << "the preview ended before its pane went";
  EXPECT_LT(GetTickCount() - s.pane_gone_at, 10000u) << "the preview outlived its pane while the display was off";
  EXPECT_TRUE(window.display_off());
  EXPECT_FALSE(IsWindow(window.hwnd()));
}

TEST_F(ShowFormTest, OnlyTheDisplayTurningOffStopsTheShow) {
  struct Case {
    const char* what;
    const GUID* setting;
    DWORD state;
    bool off_after;
  };
  const Case cases[] = {
      {"off", &kConsoleDisplayState, 0, true},
      {"off twice", &kConsoleDisplayState, 0, true},
      {"dimmed: still seen", &kConsoleDisplayState, 2, false},
      {"off again", &kConsoleDisplayState, 0, true},
      {"another power setting", &kOtherSetting, 1, true},
      {"on", &kConsoleDisplayState, 1, false},
      {"on twice", &kConsoleDisplayState, 1, false},
  };
  ShowForm window(GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(window.hwnd());
  for (const Case& c : cases) {
    EXPECT_EQ(SendDisplayState(window.hwnd(), c.state, *c.setting), TRUE) << c.what;
    EXPECT_EQ(window.display_off(), c.off_after) << c.what;
  }
}

}  // namespace
}  // namespace kumoyomi
