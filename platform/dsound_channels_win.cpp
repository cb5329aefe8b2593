/*
 * Plays sound effects from one DirectSound buffer each. LoadWave reads and parses a file, makes
 * the buffer, keeps the samples in samples_ and has Fill copy them in; Play rewinds and starts the
 * buffer, and uses Fill again when its memory was lost. Both arrays are indexed by effect, and a
 * null buffer marks a silent one. A wave that cannot be loaded leaves its effect silent, while a
 * failure in Play or in setting the cooperative level ends the process through Check.
 */
#include "platform/dsound_channels_win.h"

#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "codec/wave.h"

namespace kumoyomi {

// Ties the kWave limits to DirectSound's own: if they drift apart, the build stops.
static_assert(kWaveMinRate == DSBFREQUENCY_MIN && kWaveMaxRate == DSBFREQUENCY_MAX);
static_assert(kWaveMinBytes == DSBSIZE_MIN && kWaveMaxBytes == DSBSIZE_MAX);

DSoundChannels::DSoundChannels(HWND window, ReadFileFn read_file, LogFn log)
    : read_file_(std::move(read_file)), log_(std::move(log)) {
  // No sound device (DirectSoundCreate8 fails): the show runs silent.
  if (FAILED(DirectSoundCreate8(nullptr, &sound_, nullptr))) {
    sound_ = nullptr;
    return;
  }
  Check(sound_->SetCooperativeLevel(window, DSSCL_PRIORITY));
}

DSoundChannels::~DSoundChannels() {
  // The buffers go before the device object that made them.
  ReleaseWaves();
  if (sound_) sound_->Release();
}

void DSoundChannels::ReleaseWaves() {
  for (IDirectSoundBuffer*& b : buffers_) {
    if (b) b->Release();
    b = nullptr;
  }
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  for (std::vector<uint8_t>& s : samples_) std::vector<uint8_t>().swap(s);
}

// A failing sound call ends the program without a message, like the graphics layer but
// without a log.
void DSoundChannels::Check(HRESULT hr) {
  if (FAILED(hr)) ExitProcess(4);
}

bool DSoundChannels::loaded(SoundEffect effect) const {
  return IsSoundEffect(effect) && buffers_[size_t(effect)] != nullptr;
}

void DSoundChannels::LoadWave(SoundEffect effect, const std::u16string& path) {
  if (!sound_ || !IsSoundEffect(effect)) return;
  IDirectSoundBuffer*& buffer = buffers_[size_t(effect)];
  // The old buffer goes first, so a failed reload leaves silence and not the previous wave.
  if (buffer) buffer->Release();
  buffer = nullptr;

  // A missing wave leaves the effect silent; one that cannot be played says why, once.
  std::optional<std::vector<uint8_t>> bytes = read_file_ ? read_file_(path) : std::nullopt;
  if (!bytes) return;
  auto refuse = [this, &path](const std::string& why) {
    if (log_) log_("効果音 " + Utf16ToUtf8(path) + " を再生できません: " + why);
  };
  std::string why;
  std::optional<WaveData> wave = ParseWave(*bytes, &why);
  bytes.reset();
  if (!wave) return refuse(why);

  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = wave->channels;
  format.nSamplesPerSec = wave->samples_per_sec;
  format.wBitsPerSample = wave->bits_per_sample;
  format.nBlockAlign = wave->block_align;
  format.nAvgBytesPerSec = wave->avg_bytes_per_sec;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  // DSBCAPS_GLOBALFOCUS keeps the effect audible while another window has the focus.
  desc.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  desc.dwBufferBytes = static_cast<DWORD>(wave->data.size());
  desc.lpwfxFormat = &format;
  char failure[64];
  HRESULT hr = sound_->CreateSoundBuffer(&desc, &buffer, nullptr);
  if (FAILED(hr)) {
    buffer = nullptr;
    std::snprintf(failure, sizeof failure, "CreateSoundBuffer hr=0x%08lX", static_cast<unsigned long>(hr));
    return refuse(failure);
  }
  // Fill reads samples_, so the data must be moved there before the call.
  samples_[size_t(effect)] = std::move(wave->data);
  hr = Fill(effect);
  if (FAILED(hr)) {
    buffer->Release();
    buffer = nullptr;
    samples_[size_t(effect)].clear();
    std::snprintf(failure, sizeof failure, "IDirectSoundBuffer::Lock hr=0x%08lX", static_cast<unsigned long>(hr));
    return refuse(failure);
  }
}

HRESULT DSoundChannels::Fill(SoundEffect effect) {
  IDirectSoundBuffer* buffer = buffers_[size_t(effect)];
  const std::vector<uint8_t>& data = samples_[size_t(effect)];
  void* p1 = nullptr; void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  const HRESULT hr = buffer->Lock(0, static_cast<DWORD>(data.size()), &p1, &n1, &p2, &n2, 0);
  if (FAILED(hr)) return hr;
  std::memcpy(p1, data.data(), n1);
  // Lock may hand back the range in two pieces; p2 is null when one piece holds it all.
  if (p2) std::memcpy(p2, data.data() + n1, n2);
  return buffer->Unlock(p1, n1, p2, n2);
}

void DSoundChannels::Play(SoundEffect effect) {
  if (!loaded(effect)) return;
  IDirectSoundBuffer* buffer = buffers_[size_t(effect)];
  // An effect that is still playing starts over: Play alone on a running buffer would not rewind
  // it.
  Check(buffer->Stop());
  Check(buffer->SetCurrentPosition(0));
  HRESULT hr = buffer->Play(0, 0, 0);
  if (hr == DSERR_BUFFERLOST) {
    // Another program took the device for a while: restore and refill, then try again.
    Check(buffer->Restore());
    Check(Fill(effect));
    hr = buffer->Play(0, 0, 0);
  }
  Check(hr);
}

}  // namespace kumoyomi
