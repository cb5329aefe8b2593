// DirectSound channels: silent without a device or a readable wave, and never a crash.
#include "platform/dsound_channels_win.h"

#include <gtest/gtest.h>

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
  sound.LoadWave(0, u"missing.wav");
  sound.LoadWave(1, u"broken.wav");
  EXPECT_FALSE(sound.loaded(0));
  EXPECT_FALSE(sound.loaded(1));
  // Nothing is asserted about playing an unloaded channel; the test passes if the calls return.
  sound.Play(0);
  sound.Play(1);
}

TEST_F(DSoundChannelsTest, PlaysWhenThereIsADeviceAndNothingOtherwise) {
  DSoundChannels sound(GetDesktopWindow(), reader_);
  sound.LoadWave(0, u"hit.wav");
  // Comparing with available() lets the same test hold on machines with and without a sound
  // device.
  EXPECT_EQ(sound.loaded(0), sound.available());
  // Out-of-range channels are ignored.
  sound.LoadWave(2, u"hit.wav");
  sound.LoadWave(-1, u"hit.wav");
  EXPECT_FALSE(sound.loaded(2));
  for (int i = 0; i < 3; ++i) sound.Play(0);  // restarts from the beginning each time
  sound.Play(1);
  sound.Play(7);
  // Loading again replaces the buffer.
  sound.LoadWave(0, u"missing.wav");
  // A failed load must also empty a channel that held a sound before.
  EXPECT_FALSE(sound.loaded(0));
}

}  // namespace
}  // namespace kumoyomi
