#include "vbmp3/wave_player_win.h"

#include <mmsystem.h>

#include <cstdint>
#include <vector>

#include "vbmp3/library_thread_win.h"
#include "vbmp3/mp3_stream.h"

namespace vbmp3 {

// Shared by the caller and the thread, so that a thread that outlives stop()'s wait still
// finds its event and path.
struct WavePlayer::Playback {
  std::wstring path;
  HANDLE stop = nullptr;
  HANDLE control = nullptr;  // wakes the thread to look at `paused`
  std::atomic<bool> paused{false};
  ~Playback() {
    if (stop) CloseHandle(stop);
    if (control) CloseHandle(control);
  }
};

namespace {

constexpr int kBuffers = 4;
constexpr std::size_t kBufferBytes = 32 * 1024;  // about 0.19 s of CD-quality stereo each

class Output {
 public:
  Output(HANDLE stop, HANDLE control) : stop_(stop), control_(control) {
    done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (auto& m : mem_) m.resize(kBufferBytes);
  }
  ~Output() {
    close();
    if (done_) CloseHandle(done_);
  }

  bool ready() const { return done_ != nullptr; }

  bool open(long rate, int channels) {
    close();
    WAVEFORMATEX wf{};
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = static_cast<WORD>(channels);
    wf.nSamplesPerSec = static_cast<DWORD>(rate);
    wf.wBitsPerSample = 16;
    wf.nBlockAlign = static_cast<WORD>(channels * 2);
    wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
    block_ = wf.nBlockAlign;
    MMRESULT rc = waveOutOpen(&wo_, WAVE_MAPPER, &wf, reinterpret_cast<DWORD_PTR>(done_), 0, CALLBACK_EVENT);
    if (rc != MMSYSERR_NOERROR) wo_ = nullptr;
    paused_ = false;
    return wo_ != nullptr;
  }

  // Results ignored: a device that cannot pause plays on.
  void pause() {
    if (wo_ && !paused_) waveOutPause(wo_);
    paused_ = true;
  }
  void restart() {
    if (wo_ && paused_) waveOutRestart(wo_);
    paused_ = false;
  }

  // Results ignored: on the way out there is nothing left to do about a failure.
  void close() {
    if (!wo_) return;
    waveOutReset(wo_);  // returns every queued buffer at once
    for (auto& h : hdr_)
      if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(wo_, &h, sizeof h);
    waveOutClose(wo_);
    wo_ = nullptr;
    for (auto& h : hdr_) h = WAVEHDR{};
  }

  // A buffer the device has finished with (or never had), unprepared; -1 when all are queued.
  int free_buffer() {
    for (int i = 0; i < kBuffers; ++i) {
      WAVEHDR& h = hdr_[i];
      if (!(h.dwFlags & WHDR_PREPARED)) return i;
      if (h.dwFlags & WHDR_DONE) {
        if (waveOutUnprepareHeader(wo_, &h, sizeof h) != MMSYSERR_NOERROR) return -1;
        h = WAVEHDR{};
        return i;
      }
    }
    return -1;
  }

  bool idle() {
    for (auto& h : hdr_)
      if ((h.dwFlags & WHDR_PREPARED) && !(h.dwFlags & WHDR_DONE)) return false;
    return true;
  }

  std::uint8_t* data(int i) { return mem_[i].data(); }

  bool write(int i, std::size_t bytes) {
    bytes -= bytes % block_;
    if (!bytes) return true;
    WAVEHDR& h = hdr_[i];
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(mem_[i].data());
    h.dwBufferLength = static_cast<DWORD>(bytes);
    if (waveOutPrepareHeader(wo_, &h, sizeof h) != MMSYSERR_NOERROR) return false;
    if (waveOutWrite(wo_, &h, sizeof h) != MMSYSERR_NOERROR) {
      waveOutUnprepareHeader(wo_, &h, sizeof h);
      h = WAVEHDR{};
      return false;
    }
    return true;
  }

  // Waits for a finished buffer (unless paused), a pause or restart, or the stop request;
  // true when asked to stop.
  bool wait(bool paused) {
    HANDLE handles[3] = {stop_, control_, done_};
    // The timeout only guards against a driver that never signals.
    DWORD rc = WaitForMultipleObjects(paused ? 2 : 3, handles, FALSE, paused ? INFINITE : 1000);
    return rc == WAIT_OBJECT_0 || rc == WAIT_FAILED;
  }

  bool stopped() const { return WaitForSingleObject(stop_, 0) != WAIT_TIMEOUT; }

 private:
  HANDLE stop_;
  HANDLE control_;
  HANDLE done_ = nullptr;
  HWAVEOUT wo_ = nullptr;
  bool paused_ = false;
  WORD block_ = 4;
  std::vector<std::uint8_t> mem_[kBuffers];
  WAVEHDR hdr_[kBuffers]{};
};

void play(WavePlayer::Playback& pb) {
  auto src = open_file(pb.path.c_str());
  if (!src) return;
  Decoder dec(*src);
  Output out(pb.stop, pb.control);
  if (!out.ready()) return;

  long rate = 0, next_rate = 0;
  int channels = 0, next_channels = 0;
  bool ended = false, device = false, format_pending = false;
  while (!out.stopped()) {
    if (pb.paused.load()) {
      out.pause();
      if (out.wait(true)) return;
      continue;
    }
    out.restart();
    int i;
    while (!ended && !format_pending && (i = out.free_buffer()) >= 0) {
      std::size_t filled = 0;
      while (filled < kBufferBytes && !ended && !format_pending) {
        std::size_t got = 0;
        Decoder::Result r = dec.read(out.data(i) + filled, kBufferBytes - filled, got);
        filled += got;
        if (r == Decoder::Result::End) {
          ended = true;
        } else if (r == Decoder::Result::NewFormat) {
          if (!device) {
            if (!out.open(dec.rate(), dec.channels())) return;  // no wave device: silence
            device = true;
            rate = dec.rate();
            channels = dec.channels();
          } else if (dec.rate() != rate || dec.channels() != channels) {
            next_rate = dec.rate();
            next_channels = dec.channels();
            format_pending = true;
          }
        }
      }
      if (device && filled && !out.write(i, filled)) return;
    }
    if (out.idle()) {
      if (ended || !device) return;
      if (format_pending) {
        // The stream changed its rate or channels: a new device for the rest.
        if (!out.open(next_rate, next_channels)) return;
        rate = next_rate;
        channels = next_channels;
        format_pending = false;
        continue;
      }
    }
    if (out.wait(false)) return;
  }
}

}  // namespace

WavePlayer::~WavePlayer() {
  // No wait here: this runs as the DLL unloads, when waiting for a thread could deadlock.
  if (HANDLE t = stop()) CloseHandle(t);
}

bool WavePlayer::start(const std::wstring& path) {
  auto pb = std::make_shared<Playback>();
  pb->path = path;
  pb->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  pb->control = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!pb->stop || !pb->control) return false;
  // The thread holds its own share of the playback state: one stuck in a slow read ends on
  // its own, after the caller has moved on.
  HANDLE t = start_library_thread([pb] { play(*pb); });
  if (!t) return false;
  playback_ = std::move(pb);
  thread_ = t;
  return true;
}

HANDLE WavePlayer::stop() {
  if (playback_) SetEvent(playback_->stop);
  playback_.reset();
  HANDLE t = thread_;
  thread_ = nullptr;
  return t;
}

void WavePlayer::pause(bool on) {
  if (!playback_) return;
  playback_->paused = on;
  SetEvent(playback_->control);
}

}  // namespace vbmp3
