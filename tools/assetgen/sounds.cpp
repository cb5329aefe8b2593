/*
 * Synthesises two short effects as lists of samples. Each is summed in doubles with no care for
 * level, then faded at both ends, and last scaled to 16 bits. The fade has to come before the
 * scaling, so that the peak is measured on the final shape. Nothing random enters, so every run
 * gives the same samples.
 */
#include "tools/assetgen/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.891;  // -1 dBFS

// Raised-cosine ramps at both ends so that the sound starts and stops at zero.
void Fade(std::vector<double>& s, double in_sec, double out_sec) {
  // Lengths in samples: 0.002 s is 44. The first and last sample are multiplied by exactly 0.
  size_t in = size_t(in_sec * kSoundRate), out = size_t(out_sec * kSoundRate);
  for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= 0.5 - 0.5 * std::cos(kPi * i / in);
  for (size_t i = 0; i < out && i < s.size(); ++i) s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * i / out);
}

std::vector<int16_t> Normalise(const std::vector<double>& s) {
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  std::vector<int16_t> out(s.size());
  // Puts the loudest sample at about 29195, inside the 16-bit range however large the sum grew.
  // Silence gets a factor of 0 instead of a division by zero.
  double k = peak > 0 ? kPeak * 32767 / peak : 0;
  for (size_t i = 0; i < s.size(); ++i) out[i] = int16_t(std::lround(s[i] * k));
  return out;
}

}  // namespace

std::vector<int16_t> MakeHitSound() {
  const size_t n = size_t(0.12 * kSoundRate);
  std::vector<double> s(n);
  double phase = 0, phase2 = 0;
  uint32_t lcg = 12345;
  double noise_lp = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kSoundRate;
    // A bubble-like pop: a tone that falls quickly in pitch and fades.
    double f = 240 + 420 * std::exp(-t / 0.018);
    // The phase is accumulated because the pitch changes, from 660 Hz towards 240; sin(2 * kPi * f
    // * t) with a moving f would not follow it.
    phase += 2 * kPi * f / kSoundRate;
    phase2 += 2 * kPi * f * 2.02 / kSoundRate;
    double body = std::sin(phase) * std::exp(-t / 0.032) + 0.25 * std::sin(phase2) * std::exp(-t / 0.012);
    // A breath of soft noise for the moment of contact.
    lcg = lcg * 1664525u + 1013904223u;
    // Takes the upper 24 bits and maps them to -1..1; the next line smooths them with a one-pole
    // low-pass.
    double white = double(lcg >> 8) / double(1u << 24) * 2 - 1;
    noise_lp += (white - noise_lp) * 0.35;
    double click = noise_lp * 0.35 * std::exp(-t / 0.004);
    s[i] = body + click;
  }
  Fade(s, 0.002, 0.02);
  return Normalise(s);
}

std::vector<int16_t> MakeCorrectSound() {
  const size_t n = size_t(1.0 * kSoundRate);
  std::vector<double> s(n, 0.0);
  // C6 E6 G6 C7, rising, the last one ringing longer.
  const double notes[] = {1046.50, 1318.51, 1567.98, 2093.00};
  const double starts[] = {0.0, 0.085, 0.17, 0.255};
  for (int k = 0; k < 4; ++k) {
    double tau = k == 3 ? 0.42 : 0.26;
    size_t first = size_t(starts[k] * kSoundRate);
    for (size_t i = first; i < n; ++i) {
      double t = double(i - first) / kSoundRate;
      // A ramp of 4 ms for each note, since the later ones start mid-sound where Fade does not
      // reach.
      double attack = std::min(1.0, t / 0.004);
      double f = notes[k];
      double v = std::sin(2 * kPi * f * t) * std::exp(-t / tau) +
                 0.30 * std::sin(2 * kPi * 2 * f * t) * std::exp(-t / (tau * 0.5)) +
                 0.10 * std::sin(2 * kPi * 3 * f * t) * std::exp(-t / (tau * 0.3)) +
                 0.08 * std::sin(2 * kPi * 4.07 * f * t) * std::exp(-t / 0.05);
      // Notes add up, so earlier ones ring on under later ones.
      s[i] += attack * v * (k == 3 ? 1.0 : 0.8);
    }
  }
  // The last note is still sounding when the buffer ends; the long fade keeps it from being cut
  // off.
  Fade(s, 0.002, 0.12);
  return Normalise(s);
}

}  // namespace assetgen
