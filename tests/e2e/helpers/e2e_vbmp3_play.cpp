// Plays an MP3 through VBMP3.dll as the saver does (LoadLibraryW from its own folder,
// GetProcAddress by name): open, play, wait, then free without a close. With "unload", it
// unloads the DLL at once instead, without free, while the piece plays. With "pause P", it
// pauses after MILLISECONDS and waits P ms; with "pause P R", it then restarts and waits R ms.
//   e2e_vbmp3_play MP3 MILLISECONDS [unload | pause P [R]]
// Output lines: "open <result> <seconds>", "play <result>", ["pause <result>",
// ["restart <result>",]] then "free <result>" or "unloaded".
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vbmp3/vbmp3.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  wchar_t exe[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring dir(exe, n);
  dir = dir.substr(0, dir.find_last_of(L'\\') + 1);
  HMODULE dll = LoadLibraryW((dir + L"VBMP3.dll").c_str());
  if (!dll) {
    std::printf("no-dll %lu\n", GetLastError());
    return 1;
  }
  auto init = reinterpret_cast<vbmp3_init_fn>(GetProcAddress(dll, "vbmp3_init"));
  auto open = reinterpret_cast<vbmp3_open_fn>(GetProcAddress(dll, "vbmp3_open"));
  auto play = reinterpret_cast<vbmp3_play_fn>(GetProcAddress(dll, "vbmp3_play"));
  auto free = reinterpret_cast<vbmp3_free_fn>(GetProcAddress(dll, "vbmp3_free"));
  auto pause = reinterpret_cast<vbmp3_pause_fn>(GetProcAddress(dll, "vbmp3_pause"));
  auto restart = reinterpret_cast<vbmp3_restart_fn>(GetProcAddress(dll, "vbmp3_restart"));
  if (!init || !open || !play || !free || !pause || !restart) return 1;
  init();
  unsigned char info[VBMP3_INFO_SIZE] = {};
  BOOL opened = open(argv[1], info);
  int seconds = 0;
  memcpy(&seconds, info + 268, 4);
  std::printf("open %d %d\n", opened, seconds);
  std::printf("play %d\n", play());
  std::fflush(stdout);
  if (argc > 3 && !lstrcmpW(argv[3], L"unload")) {
    FreeLibrary(dll);
    Sleep(static_cast<DWORD>(_wtoi(argv[2])));
    std::printf("unloaded\n");
    return 0;
  }
  Sleep(static_cast<DWORD>(_wtoi(argv[2])));
  if (argc > 4 && !lstrcmpW(argv[3], L"pause")) {
    std::printf("pause %d\n", pause());
    Sleep(static_cast<DWORD>(_wtoi(argv[4])));
    if (argc > 5) {
      std::printf("restart %d\n", restart());
      Sleep(static_cast<DWORD>(_wtoi(argv[5])));
    }
  }
  std::printf("free %d\n", free());
  FreeLibrary(dll);
  return 0;
}
