// The exports of VBMP3.dll. One file at a time per process, as the callers expect; the
// lock makes the calls safe from any thread.
#define VBMP3_BUILDING_DLL
#include "vbmp3/vbmp3.h"

#include <cstring>
#include <string>

#include "vbmp3/mp3_stream.h"
#include "vbmp3/wave_player_win.h"

namespace {

struct Library {
  SRWLOCK lock = SRWLOCK_INIT;
  vbmp3::WavePlayer player;
  std::wstring path;  // the open file; empty when none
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

void close_file(Library& lib) {
  lib.player.stop();
  lib.path.clear();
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
  Locked hold(lib);
  try {
    close_file(lib);
    Vbmp3Info result;
    std::memset(&result, 0, sizeof result);
    if (auto src = vbmp3::open_file(path)) result = vbmp3::measure(*src);
    if (info) std::memcpy(info, &result, sizeof result);
    if (!(result.flags & VBMP3_FLAG_OPENED)) return FALSE;
    lib.path = path;
    return TRUE;
  } catch (...) {  // out of memory: nothing opened, nothing thrown across the C boundary
    lib.path.clear();
    if (info) std::memset(info, 0, VBMP3_INFO_SIZE);
    return FALSE;
  }
}

BOOL WINAPI vbmp3_play(void) {
  Library& lib = library();
  Locked hold(lib);
  try {
    if (lib.path.empty()) return FALSE;
    return lib.player.start(lib.path) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL WINAPI vbmp3_pause(void) { return set_paused(true); }
BOOL WINAPI vbmp3_restart(void) { return set_paused(false); }

BOOL WINAPI vbmp3_close(void) {
  Library& lib = library();
  Locked hold(lib);
  close_file(lib);
  return TRUE;
}

BOOL WINAPI vbmp3_free(void) {
  Library& lib = library();
  Locked hold(lib);
  close_file(lib);
  lib.path.shrink_to_fit();
  return TRUE;
}

}  // extern "C"
