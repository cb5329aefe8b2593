#pragma once
// The full-screen show as one object, driven by the window that owns it (the Win32 show
// window in the product, a headless driver in tests and `kumoyomi simulate`). It reaches
// the outside only through the services it is given.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/music_players.h"
#include "platform/music_worker.h"
#include "platform/sound.h"

namespace kumoyomi {

// Receives the show's event lines: "<ms since start> <event> <details>", without newline.
// <ms since start> counts from the end of FormCreate (0 before). The events:
//   face <name>            (once at start-up: the face the ball characters are drawn with,
//                           after any stand-in for a missing one)
//   deal 0=<n>:<idiom> 1=<n>:<idiom> 2=<n>:<idiom> balls=<the 12 ball characters in ball order>
//   catch ball=<i> char=<c> row=<r> col=<c>
//   complete row=<r>
//   gameover
//   clock on | clock off   (the clock is shown: by the settings at start or by Ctrl; hidden
//                           when the one-minute clock ends)
//   hands <hh>:<mm>:<ss>   (the clock hands were redrawn for this local time, hh 00..23)
//   close <cause>          (the show closes itself: key, char, mouse or password)
//   hint password          (input did not end the show because of the password: the hint
//                           that says so shows, for five seconds after the last such input)
//   frame <n>          (only with trace_frames; n counts frames from 0)
//   music <path>       a piece of background music starts (or starts again)
//   music-error <path> a piece cannot be opened (the reason goes to the graphics log)
//   display full-screen 640x480 | display window <W>x<H> picture <w>x<h> at <x>,<y>
//           | display preview <W>x<H> | display still <W>x<H>
//                      (written by the show window with 0 for the time: the display path;
//                      in the preview pane, live or the still picture)
//   scale <s> picture <w>x<h>
//                      (after the display line: the layout's 640x480 pixels are drawn s times
//                      as large, into a frame of w x h; 1 and 640x480 in full screen and the
//                      preview. Both lines again, at their time, when a change of resolution or
//                      DPI fits the picture anew)
// Texts and paths are UTF-8; <n> is the idiom's catalogue number.
class ShowTrace {
 public:
  virtual ~ShowTrace() = default;
  virtual void Line(const std::string& line) = 0;
};

class EarlyPictures;

struct ShowServices {
  Host* host = nullptr;
  Graphics* graphics = nullptr;
  SoundChannels* sound = nullptr;
  MidiPlayer* midi = nullptr;          // optional: without them the music is silent
  Mp3Player* mp3 = nullptr;
  // Where the music's files are looked at, opened and measured, off the show's thread;
  // optional: without one each job runs at once, in the frame that asks for it.
  MusicWorker* music_worker = nullptr;
  // The files as the worker's jobs see them (default: host); it must outlive any job.
  Host* music_files = nullptr;
  ShowTrace* trace = nullptr;          // optional
  bool trace_frames = false;           // also a "frame" line per frame
  std::optional<uint64_t> seed;        // otherwise seeded from the clock
  // Optional: the start-up pictures begun while the device opened (the show lets it go once
  // start-up has taken them).
  EarlyPictures* early_pictures = nullptr;
};

class KumoyomiShowImpl;

class KumoyomiShow {
 public:
  explicit KumoyomiShow(const ShowServices& services);
  ~KumoyomiShow();
  KumoyomiShow(const KumoyomiShow&) = delete;
  KumoyomiShow& operator=(const KumoyomiShow&) = delete;

  void FormCreate();
  // The idle handler; done comes in as the framework set it (true) and goes out false
  // unless the show wants the loop to wait (it is closing).
  void ApplicationEvents1Idle(bool& done);
  void FormDestroy();

  // Input, called by the window from inside Host::ProcessMessages.
  void FormKeyDown(uint16_t virtual_key, bool ctrl_down);
  void FormKeyPress(char16_t ch);
  void FormMouseMove(int x, int y);

  bool Closing() const;
  KumoyomiShowImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<KumoyomiShowImpl> impl_;
};

}  // namespace kumoyomi
