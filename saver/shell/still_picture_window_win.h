#pragma once
#include <windows.h>

#include "codec/image.h"

namespace kumoyomi {

// The preview's still picture: a borderless child of the preview pane with the preview
// picture stretched over all of it, whatever the pane's proportions.
class StillPictureWindow {
 public:
  StillPictureWindow();
  StillPictureWindow(const StillPictureWindow&) = delete;
  StillPictureWindow& operator=(const StillPictureWindow&) = delete;

  // Makes the window as a child of parent at (0, 0) with the given size; null on failure.
  HWND Create(HINSTANCE instance, HWND parent, int width, int height);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  Image picture_;
};

// Today's still picture over the pane's window rectangle, until the window goes (with its
// pane). Returns the exit code.
int RunStillPicture(HINSTANCE instance, HWND parent);

}  // namespace kumoyomi
