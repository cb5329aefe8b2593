// The preview's still picture painted into a pane of this process, read back from the pane's pixels.
// (Under Wine a child window of another process is not composed into its pane, so the
// end-to-end test checks the window itself and this test checks what it paints.)
#include "saver/shell/still_picture_window_win.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/win/screen_pixels.h"

namespace kumoyomi {
namespace {

TEST(StillPictureWindow, PictureFillsPanesOfAnyShape) {
  const struct { int w, h; } panes[] = {{152, 112}, {300, 120}, {90, 200}};
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
  wc.lpszClassName = L"TestPane";
  RegisterClassW(&wc);
  for (auto pane : panes) {
    SCOPED_TRACE(testing::Message() << pane.w << "x" << pane.h);
    HWND parent = CreateWindowExW(0, wc.lpszClassName, L"pane", WS_POPUP | WS_VISIBLE, 10, 10, pane.w, pane.h,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(parent);
    StillPictureWindow preview;
    HWND child = preview.Create(wc.hInstance, parent, pane.w, pane.h);
    ASSERT_TRUE(child);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(GetWindowLongW(child, GWL_STYLE) & (WS_POPUP | WS_CAPTION | WS_BORDER));
    PumpMessages();
    std::vector<uint32_t> px = ReadScreenPixels(parent);
    std::set<uint32_t> colours;
    size_t magenta = 0;
    for (uint32_t p : px) {
      colours.insert(p);
      magenta += p == 0xFF00FF;
    }
    EXPECT_EQ(magenta, 0u) << "pane pixels not covered";
    EXPECT_GT(colours.size(), 20u) << "no picture";
    // The picture reaches every corner.
    for (size_t i : {size_t(0), size_t(pane.w - 1), px.size() - pane.w, px.size() - 1})
      EXPECT_NE(px[i], 0u);
    DestroyWindow(parent);
    // Destroying the pane destroys the preview and ends its loop.
    MSG m;
    bool quit = false;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) quit |= m.message == WM_QUIT;
    EXPECT_TRUE(quit);
    EXPECT_FALSE(IsWindow(child));
  }
}

}  // namespace
}  // namespace kumoyomi
