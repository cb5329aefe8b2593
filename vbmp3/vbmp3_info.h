/* The 272-byte record that vbmp3_open fills. Plain C so that any caller can use it.
   Every field is little-endian, naturally aligned, and zero when unknown. */
#ifndef VBMP3_INFO_H
#define VBMP3_INFO_H

#include <stddef.h>
#include <stdint.h>

#define VBMP3_INFO_SIZE 272

/* Bits of Vbmp3Info.flags. */
#define VBMP3_FLAG_OPENED 0x01u      /* an MPEG audio stream was found */
#define VBMP3_FLAG_ESTIMATED 0x02u   /* the file is longer than open reads: length extrapolated */

typedef struct Vbmp3Info {
  int32_t sample_rate;      /*   0: Hz of the first frame */
  int32_t channels;         /*   4: 1 or 2 */
  int32_t bitrate_kbps;     /*   8: average over the stream */
  int32_t mpeg_version;     /*  12: 10 = MPEG-1, 20 = MPEG-2, 25 = MPEG-2.5 */
  int32_t layer;            /*  16: 1, 2 or 3 */
  int32_t vbr_mode;         /*  20: 0 constant, 1 variable, 2 average bit rate */
  uint32_t flags;           /*  24: VBMP3_FLAG_* */
  int32_t frames;           /*  28: MPEG frames (counted or extrapolated) */
  int64_t samples;          /*  32: samples per channel, encoder delay and padding removed */
  int64_t file_bytes;       /*  40: size of the file */
  int32_t milliseconds;     /*  48: playing time */
  uint8_t reserved[216];    /*  52: zero */
  int32_t seconds;          /* 268: playing time in whole seconds (truncated) */
} Vbmp3Info;

#ifdef __cplusplus
static_assert(sizeof(Vbmp3Info) == VBMP3_INFO_SIZE, "record size is part of the ABI");
static_assert(offsetof(Vbmp3Info, seconds) == 268, "the caller reads the playing time here");
#endif

#endif
