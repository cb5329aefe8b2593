/*
 * Passes the window's calls on to the implementation object it owns, whose constructor fills the
 * gaps left by optional services so that the show's music code has a player, worker and file
 * source to call.
 */
#include "saver/show/show.h"

#include "saver/show/show_impl.h"

namespace kumoyomi {

KumoyomiShowImpl::KumoyomiShowImpl(const ShowServices& s)
    : services(s), host(*s.host), graphics(*s.graphics), sound(*s.sound) {
  if (!s.midi) silent_midi_ = MakeSilentMidiPlayer();
  if (!s.mp3) silent_mp3_ = MakeSilentMp3Player();
  midi = s.midi ? s.midi : silent_midi_.get();
  mp3 = s.mp3 ? s.mp3 : silent_mp3_.get();
  if (!s.music_worker) inline_worker_ = MakeInlineMusicWorker();
  worker = s.music_worker ? s.music_worker : inline_worker_.get();
  music_files = s.music_files ? s.music_files : s.host;
}

void KumoyomiShowImpl::Trace(const std::string& event, const std::string& details) {
  if (!services.trace) return;
  // StartTime is still 0 until Started is set, and the difference would be the raw host clock.
  const uint64_t ms = Started ? host.NowMs() - StartTime : 0;
  std::string line = std::to_string(ms) + " " + event;
  if (!details.empty()) line += " " + details;
  services.trace->Line(line);
}

KumoyomiShow::KumoyomiShow(const ShowServices& services)
    : impl_(std::make_unique<KumoyomiShowImpl>(services)) {}
// Defined here because unique_ptr needs the complete type to delete it.
KumoyomiShow::~KumoyomiShow() = default;

void KumoyomiShow::FormCreate() { impl_->FormCreate(); }
void KumoyomiShow::ApplicationEvents1Idle(bool& done) { impl_->ApplicationEvents1Idle(done); }
void KumoyomiShow::FormDestroy() { impl_->FormDestroy(); }
void KumoyomiShow::FormKeyDown(uint16_t virtual_key, bool ctrl_down) { impl_->FormKeyDown(virtual_key, ctrl_down); }
void KumoyomiShow::FormKeyPress(char16_t ch) { impl_->FormKeyPress(ch); }
void KumoyomiShow::FormMouseMove(int x, int y) { impl_->FormMouseMove(x, y); }
bool KumoyomiShow::Closing() const { return impl_->Closing; }

}  // namespace kumoyomi
