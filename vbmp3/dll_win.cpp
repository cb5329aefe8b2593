// The exports of VBMP3.dll. One file at a time per process, as the callers expect; the
// lock makes the calls safe from any thread. No call waits for a thread of the library while
// holding the lock, and open reads little: a file whose length only its frames can tell is
// counted on a thread of its own, and vbmp3_info gives the exact record once it is known.
#define VBMP3_BUILDING_DLL
#include "vbmp3/vbmp3.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "vbmp3/library_thread_win.h"
#include "vbmp3/mp3_stream.h"
#include "vbmp3/wave_player_win.h"

namespace {

// A thread that stops or finishes counting ends within milliseconds; one stuck in a slow read
// (a network drive) is not waited for long by a caller that goes on playing.
constexpr DWORD kEndWaitMs = 250;
constexpr DWORD kFreeWaitMs = 5000;

// Counting every frame of the open file, off the caller's thread.
struct Counting {
  std::wstring path;
  std::atomic<bool> cancel{false};
};

struct Library {
  SRWLOCK lock = SRWLOCK_INIT;
  vbmp3::WavePlayer player;
  std::wstring path;  // the open file; empty when none
  Vbmp3Info info{};   // its record
  std::shared_ptr<Counting> counting;  // while its frames are being counted
};

Library& library() {
  static Library lib;
  return lib;
}

class Locked {
 public:
  explicit Locked(Library& lib) : lib_(lib) { AcquireSRWLockExclusive(&lib_.lock); }
  ~Locked() { ReleaseSRWLockExclusive(&lib_.lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  Library& lib_;
};

// Under the lock; the playing thread to finish once it is let go.
[[nodiscard]] HANDLE close_file(Library& lib) {
  if (lib.counting) lib.counting->cancel = true;
  lib.counting.reset();
  lib.path.clear();
  std::memset(&lib.info, 0, sizeof lib.info);
  return lib.player.stop();
}

void count_frames(const std::shared_ptr<Counting>& counting) {
  Vbmp3Info counted;
  std::memset(&counted, 0, sizeof counted);
  try {
    vbmp3::Limits limits = vbmp3::kCountAll;
    limits.cancel = &counting->cancel;
    if (auto src = vbmp3::open_file(counting->path.c_str())) counted = vbmp3::measure(*src, limits);
  } catch (...) {  // out of memory: the estimate stays
  }
  Library& lib = library();
  Locked hold(lib);
  if (lib.counting != counting || counting->cancel) return;  // another file by now
  if (counted.flags & VBMP3_FLAG_OPENED) lib.info = counted;
  lib.counting.reset();
}

BOOL set_paused(bool on) {
  Library& lib = library();
  Locked hold(lib);
  if (lib.path.empty()) return FALSE;
  lib.player.pause(on);
  return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI vbmp3_init(void) {
  return TRUE;  // nothing to prepare: the decoder and the device are made per file
}

BOOL WINAPI vbmp3_open(const wchar_t* path, void* info) {
  Library& lib = library();
  HANDLE ending = nullptr;
  BOOL opened = FALSE;
  {
    Locked hold(lib);
    ending = close_file(lib);
    try {
      bool exact = false;
      if (auto src = vbmp3::open_file(path)) lib.info = vbmp3::measure_quick(*src, exact);
      if (lib.info.flags & VBMP3_FLAG_OPENED) {
        lib.path = path;
        opened = TRUE;
        if (!exact) {
          auto counting = std::make_shared<Counting>();
          counting->path = path;
          lib.counting = counting;
          if (HANDLE t = vbmp3::start_library_thread([counting] { count_frames(counting); }))
            CloseHandle(t);
          else
            lib.counting.reset();  // the estimate stays
        }
      }
    } catch (...) {  // out of memory: nothing opened, nothing thrown across the C boundary
      lib.counting.reset();
      lib.path.clear();
      std::memset(&lib.info, 0, sizeof lib.info);
    }
    if (!opened) std::memset(&lib.info, 0, sizeof lib.info);
    if (info) std::memcpy(info, &lib.info, sizeof lib.info);
  }
  vbmp3::finish_thread(ending, kEndWaitMs);
  return opened;
}

BOOL WINAPI vbmp3_info(void* info) {
  Library& lib = library();
  Locked hold(lib);
  if (info) std::memcpy(info, &lib.info, sizeof lib.info);
  return !lib.path.empty() && !lib.counting ? TRUE : FALSE;
}

BOOL WINAPI vbmp3_play(void) {
  Library& lib = library();
  HANDLE ending = nullptr;
  BOOL started = FALSE;
  {
    Locked hold(lib);
    if (lib.path.empty()) return FALSE;
    ending = lib.player.stop();
    try {
      started = lib.player.start(lib.path) ? TRUE : FALSE;
    } catch (...) {
    }
  }
  vbmp3::finish_thread(ending, kEndWaitMs);
  return started;
}

BOOL WINAPI vbmp3_pause(void) { return set_paused(true); }
BOOL WINAPI vbmp3_restart(void) { return set_paused(false); }

BOOL WINAPI vbmp3_close(void) {
  Library& lib = library();
  HANDLE ending = nullptr;
  {
    Locked hold(lib);
    ending = close_file(lib);
  }
  vbmp3::finish_thread(ending, kEndWaitMs);
  return TRUE;
}

BOOL WINAPI vbmp3_free(void) {
  Library& lib = library();
  HANDLE ending = nullptr;
  {
    Locked hold(lib);
    ending = close_file(lib);
    lib.path.shrink_to_fit();
  }
  vbmp3::finish_thread(ending, kFreeWaitMs);
  return TRUE;
}

}  // extern "C"
