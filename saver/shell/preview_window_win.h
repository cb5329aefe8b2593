#pragma once
#include <windows.h>

#include <cstdint>

#include "codec/image.h"

namespace kumoyomi {

// The preview form: a borderless child of the preview pane with the preview picture
// stretched over all of it, whatever the pane's proportions.
class PreviewWindow {
 public:
  PreviewWindow();
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;

  // Makes the window as a child of parent at (0, 0) with the given size; null on failure.
  HWND Create(HINSTANCE instance, HWND parent, int width, int height);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  Image picture_;
};

// Preview mode: shows the pane and plays the show in it, silent, until the pane goes or the
// show mode starts; where Direct3D cannot draw there, the still picture over the pane's window
// rectangle until the window goes (with its pane). Ends at once when the pane is no window.
int RunPreview(HINSTANCE instance, HWND app_window, uint64_t parent_handle);

}  // namespace kumoyomi
