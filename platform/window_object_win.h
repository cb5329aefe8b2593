#pragma once
// The thunk from a window procedure to the object the window belongs to.
#include <windows.h>

namespace kumoyomi {

// The object a window belongs to: CreateWindowExW's last argument, kept from WM_NCCREATE on
// (null for the few messages before it). Called first thing in a window procedure.
template <class T>
T* WindowObject(HWND hwnd, UINT msg, LPARAM lp) {
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace kumoyomi
