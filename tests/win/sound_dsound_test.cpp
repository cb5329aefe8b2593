// DirectSound channels: silent without a device or a readable wave, and never a crash. ctest
// gives these tests a sound device (ALSA's file plugin) that writes what it plays to the file
// KUMOYOMI_SOUND_FILE names, so that what loads and what plays can be told apart.
#include "platform/dsound_channels_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace kumoyomi {
namespace {

// Builds a complete mono 16-bit PCM wave in memory. 2205 samples make 4410 data bytes and a RIFF
// size field of 4446, which leaves out the first eight bytes of the file.
std::vector<uint8_t> PcmWave(uint32_t samples) {
  auto u32 = [](std::vector<uint8_t>& v, uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i))); };
  auto u16 = [](std::vector<uint8_t>& v, uint16_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); };
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
  u32(v, 36 + samples * 2);
  for (char c : std::string("WAVEfmt ")) v.push_back(uint8_t(c));
  // The rates must agree: 22050 frames a second times 2 bytes a frame is 44100.
  u32(v, 16); u16(v, 1); u16(v, 1); u32(v, 22050); u32(v, 44100); u16(v, 2); u16(v, 16);
  for (char c : std::string("data")) v.push_back(uint8_t(c));
  u32(v, samples * 2);
  // A sawtooth that repeats every 50 samples; its peak, 49 * 600 = 29400, still fits a signed
  // 16-bit sample.
  for (uint32_t i = 0; i < samples; ++i) u16(v, uint16_t((i % 50) * 600));
  return v;
}

class DSoundChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t path[MAX_PATH] = L"";
    const DWORD n = GetEnvironmentVariableW(L"KUMOYOMI_SOUND_FILE", path, MAX_PATH);
    ASSERT_TRUE(n > 0 && n < MAX_PATH) << "no sound device: run through ctest, which gives one";
    sound_file_ = path;
    DeleteFileW(sound_file_.c_str());
  }

  // Whether anything but silence reached the device within ms.
  bool Heard(DWORD ms) const {
    const DWORD end = GetTickCount() + ms;
    do {
      HANDLE h = CreateFileW(sound_file_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        std::vector<uint8_t> bytes(1 << 16);
        DWORD got = 0;
        bool sound = false;
        while (!sound && ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got > 0)
          sound = std::any_of(bytes.begin(), bytes.begin() + got, [](uint8_t b) { return b != 0; });
        CloseHandle(h);
        if (sound) return true;
      }
      Sleep(50);
    } while (GetTickCount() < end);
    return false;
  }

  std::wstring sound_file_;
  std::map<std::u16string, std::vector<uint8_t>> files_ = {
      {u"hit.wav", PcmWave(2205)},
      {u"broken.wav", {'R', 'I', 'F', 'F', 0, 0}},
  };
  // The lambda reads files_ through this, so it must not be called once the fixture is gone.
  DSoundChannels::ReadFileFn reader_ = [this](const std::u16string& p) -> std::optional<std::vector<uint8_t>> {
    auto it = files_.find(p);
    if (it == files_.end()) return std::nullopt;
    return it->second;
  };
};

TEST_F(DSoundChannelsTest, MissingOrBrokenWavesLeaveTheChannelSilent) {
  DSoundChannels sound(GetDesktopWindow(), reader_);
  ASSERT_TRUE(sound.available());
  sound.LoadWave(kHit, u"missing.wav");
  sound.LoadWave(kSeikai, u"broken.wav");
  EXPECT_FALSE(sound.loaded(kHit));
  EXPECT_FALSE(sound.loaded(kSeikai));
  sound.Play(kHit);
  sound.Play(kSeikai);
  EXPECT_FALSE(Heard(500));
}

TEST_F(DSoundChannelsTest, PlaysWhenThereIsADeviceAndNothingOtherwise) {
  DSoundChannels sound(GetDesktopWindow(), reader_);
  ASSERT_TRUE(sound.available());
  sound.LoadWave(kHit, u"hit.wav");
  EXPECT_EQ(sound.loaded(kHit), sound.available());
  sound.Play(kHit);
  EXPECT_TRUE(Heard(5000)) << "the wave did not reach the device";
  // Numbers that name no effect are ignored.
  const SoundEffect past_end = static_cast<SoundEffect>(kSoundEffectCount), before = static_cast<SoundEffect>(-1);
  sound.LoadWave(past_end, u"hit.wav");
  sound.LoadWave(before, u"hit.wav");
  EXPECT_FALSE(sound.loaded(past_end));
  for (int i = 0; i < 3; ++i) sound.Play(kHit);  // restarts from the beginning each time
  sound.Play(kSeikai);
  sound.Play(static_cast<SoundEffect>(7));
  // Loading again replaces the buffer.
  sound.LoadWave(kHit, u"missing.wav");
  EXPECT_FALSE(sound.loaded(kHit));
}

}  // namespace
}  // namespace kumoyomi
