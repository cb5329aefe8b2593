#include "vbmp3/wave_player_win.h"

#include <mmsystem.h>

#include <cstdint>
#include <vector>

#include "vbmp3/mp3_stream.h"

namespace vbmp3 {

// Shared by the caller and the thread, so that a thread that outlives stop()'s wait still
// finds its event and path.
struct WavePlayer::Playback {
  std::wstring path;
  HANDLE stop = nullptr;
  ~Playback() {
    if (stop) CloseHandle(stop);
  }
};

namespace {

constexpr int kBuffers = 4;
constexpr std::size_t kBufferBytes = 32 * 1024;  // about 0.19 s of CD-quality stereo each
constexpr DWORD kStopWaitMs = 5000;

class Output {
 public:
  explicit Output(HANDLE stop) : stop_(stop) {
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
    return wo_ != nullptr;
  }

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

  // Waits for a finished buffer or the stop request; true when asked to stop.
  bool wait() {
    HANDLE handles[2] = {stop_, done_};
    // The timeout only guards against a driver that never signals.
    DWORD rc = WaitForMultipleObjects(2, handles, FALSE, 1000);
    return rc == WAIT_OBJECT_0 || rc == WAIT_FAILED;
  }

  bool stopped() const { return WaitForSingleObject(stop_, 0) != WAIT_TIMEOUT; }

 private:
  HANDLE stop_;
  HANDLE done_ = nullptr;
  HWAVEOUT wo_ = nullptr;
  WORD block_ = 4;
  std::vector<std::uint8_t> mem_[kBuffers];
  WAVEHDR hdr_[kBuffers]{};
};

void play(WavePlayer::Playback& pb) {
  auto src = open_file(pb.path.c_str());
  if (!src) return;
  Decoder dec(*src);
  Output out(pb.stop);
  if (!out.ready()) return;

  long rate = 0, next_rate = 0;
  int channels = 0, next_channels = 0;
  bool ended = false, device = false, format_pending = false;
  while (!out.stopped()) {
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
    if (out.wait()) return;
  }
}

DWORD WINAPI thread_main(void* param) {
  auto* pb = static_cast<std::shared_ptr<WavePlayer::Playback>*>(param);
  play(**pb);
  delete pb;
  return 0;
}

// Keeps the DLL loaded while its thread runs, so that FreeLibrary cannot pull its code away.
DWORD WINAPI thread_entry(void* param) {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&thread_entry), &self);
  thread_main(param);
  if (self) FreeLibraryAndExitThread(self, 0);
  return 0;
}

}  // namespace

bool WavePlayer::start(const std::wstring& path) {
  stop();
  auto pb = std::make_shared<Playback>();
  pb->path = path;
  pb->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!pb->stop) return false;
  auto* arg = new std::shared_ptr<Playback>(pb);
  HANDLE t = CreateThread(nullptr, 0, thread_entry, arg, 0, nullptr);
  if (!t) {
    delete arg;
    return false;
  }
  playback_ = std::move(pb);
  thread_ = t;
  return true;
}

void WavePlayer::stop() {
  if (playback_) SetEvent(playback_->stop);
  if (thread_) {
    // The thread only waits on this event and on the device; a thread stuck in a slow read is
    // left to end on its own, holding its own share of the playback state.
    WaitForSingleObject(thread_, kStopWaitMs);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  playback_.reset();
}

}  // namespace vbmp3
