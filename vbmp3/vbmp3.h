/* VBMP3.dll: plays one MP3 file at a time through waveOut, in the background.
   Load it with LoadLibraryW and GetProcAddress by these undecorated names. Paths are UTF-16.
   Every call is safe in any order and from any thread. play, pause, restart, close and free
   return at once; so does open, which reads only the first frames: a file without a Xing,
   Info or VBRI header is then measured by extrapolation (VBMP3_FLAG_ESTIMATED) while its
   frames are counted on a thread of the library, and vbmp3_info gives the exact record. */
#ifndef VBMP3_H
#define VBMP3_H

#include <windows.h>

#include "vbmp3/vbmp3_info.h"

#ifdef VBMP3_BUILDING_DLL
#define VBMP3_API __declspec(dllexport)
#else
#define VBMP3_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares the library. TRUE when ready (calling it again is harmless). */
VBMP3_API BOOL WINAPI vbmp3_init(void);
/* Stops and closes the current file, opens path and measures it. info, when not NULL, points
   to VBMP3_INFO_SIZE bytes that receive a Vbmp3Info (playing time in whole seconds at byte
   offset 268). FALSE, with the record zeroed (playing time 0), when path is not an MPEG audio
   file that can be read; play then stays silent. */
VBMP3_API BOOL WINAPI vbmp3_open(const wchar_t* path, void* info);
/* Copies the record of the open file into info (VBMP3_INFO_SIZE bytes): the exact one once
   the frames are counted. TRUE when a file is open and its record is final. */
VBMP3_API BOOL WINAPI vbmp3_info(void* info);
/* Plays the open file once from the start, without looping; returns at once. Silent, yet
   TRUE, when the machine has no wave device. FALSE when no file is open. */
VBMP3_API BOOL WINAPI vbmp3_play(void);
/* Holds the playing file where it is; vbmp3_restart plays on from there. Both return at once;
   FALSE when no file is open. A new vbmp3_play starts unpaused. */
VBMP3_API BOOL WINAPI vbmp3_pause(void);
VBMP3_API BOOL WINAPI vbmp3_restart(void);
/* Stops the sound and closes the current file. */
VBMP3_API BOOL WINAPI vbmp3_close(void);
/* Stops, closes and releases everything; vbmp3_init may follow. */
VBMP3_API BOOL WINAPI vbmp3_free(void);

typedef BOOL(WINAPI* vbmp3_init_fn)(void);
typedef BOOL(WINAPI* vbmp3_open_fn)(const wchar_t*, void*);
typedef BOOL(WINAPI* vbmp3_info_fn)(void*);
typedef BOOL(WINAPI* vbmp3_play_fn)(void);
typedef BOOL(WINAPI* vbmp3_pause_fn)(void);
typedef BOOL(WINAPI* vbmp3_restart_fn)(void);
typedef BOOL(WINAPI* vbmp3_close_fn)(void);
typedef BOOL(WINAPI* vbmp3_free_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
