/*
 * Sleeps between frames on a waitable timer while the thread's message queue can still wake it.
 * The constructor picks the timer, WaitFor arms it for a relative time, and WaitForMessagesOr
 * takes over in whole milliseconds when no timer can be made or set.
 */
#include "platform/frame_waiter_win.h"

namespace kumoyomi {

bool WaitForMessagesOr(uint32_t ms) {
  if (ms == 0) return true;
  const DWORD r = MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  // A failed wait returns at once; sleeping instead keeps the caller from spinning.
  if (r == WAIT_FAILED) ::Sleep(ms);
  return r != WAIT_OBJECT_0;
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002  // Windows 10 1803 and later
#endif

FrameWaiter::FrameWaiter() {
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  // Systems that refuse the high-resolution flag get an ordinary timer.
  if (!timer_) timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  QueryPerformanceFrequency(&frequency_);
}

FrameWaiter::~FrameWaiter() {
  if (timer_) CloseHandle(timer_);
}

double FrameWaiter::Fine() const {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return double(c.QuadPart) * 1000.0 / double(frequency_.QuadPart);
}

bool FrameWaiter::WaitFor(double ms) {
  if (!timer_) return WaitForMessagesOr(static_cast<uint32_t>(ms));
  LARGE_INTEGER due;
  // 2.5 ms becomes -25000.
  due.QuadPart = -static_cast<LONGLONG>(ms * 10000.0);  // relative, in 100 ns units
  if (!SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE))
    return WaitForMessagesOr(static_cast<uint32_t>(ms));
  // The timeout only guards against a timer that never fires.
  const DWORD r = MsgWaitForMultipleObjectsEx(1, &timer_, static_cast<DWORD>(ms) + 50, QS_ALLINPUT,
                                              MWMO_INPUTAVAILABLE);
  // With one handle passed, WAIT_OBJECT_0 is the timer and the next value means the message queue.
  if (r == WAIT_OBJECT_0 + 1) {
    CancelWaitableTimer(timer_);
    return false;
  }
  if (r == WAIT_FAILED) ::Sleep(static_cast<DWORD>(ms));
  return true;
}

}  // namespace kumoyomi
