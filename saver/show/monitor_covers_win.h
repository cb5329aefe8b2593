#pragma once
// While the show runs, one black window on every monitor but the primary, just below the
// show: topmost, never active, no cursor; input over one goes to the show.
#include <windows.h>

#include <vector>

namespace kumoyomi {

class MonitorCovers {
 public:
  // The covers' window class ("TKumoyomiSaverCover"); true when it is there.
  static bool Register(HINSTANCE instance);

  // Covers the monitors there are now (the old covers go first), below show.
  void Cover(HINSTANCE instance, HWND owner, HWND show);
  void Remove();

  // In monitor order.
  const std::vector<HWND>& windows() const { return covers_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT FromCover(HWND cover, UINT msg, WPARAM wp, LPARAM lp);

  std::vector<HWND> covers_;
  HWND show_ = nullptr;  // where the covers' input goes; null once they are gone
};

}  // namespace kumoyomi
