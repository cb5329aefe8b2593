#include "saver/settings/password.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/secure_random.h"
#include "base/sha256.h"
#include "saver/settings/ini_file.h"
#include "saver/settings/profile_text.h"
#include "saver/settings/setting_keys.h"

namespace kumoyomi {
namespace {

// Exactly 2 * out.size() hex digits (either case); out is untouched on failure.
template <size_t N>
bool DecodeHex(std::u16string_view hex, std::array<uint8_t, N>& out) {
  if (hex.size() != 2 * N) return false;
  const auto digit = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  // Filled aside and copied out only after the last digit passes, which keeps out untouched on
  // failure.
  std::array<uint8_t, N> bytes{};
  for (size_t i = 0; i < N; ++i) {
    const int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // For example "a7" gives 10 << 4 | 7 = 167.
    bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  out = bytes;
  return true;
}

// Compares every byte whatever the first difference, so the time taken tells nothing.
bool ConstantTimeEqual(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  // Volatile keeps the compiler from ending the loop early once a difference is known.
  volatile uint8_t diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff = diff | (a[i] ^ b[i]);
  return diff == 0;
}

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

Sha256Digest SaltedDigest(std::span<const uint8_t> salt, std::string_view password) {
  std::vector<uint8_t> input(salt.begin(), salt.end());
  input.insert(input.end(), password.begin(), password.end());
  return Sha256(input);
}

// "0", "1", ... as the legacy form names its keys.
bool IsLegacyKeyName(std::u16string_view name) {
  // No leading zeros, so each index has one spelling: "0" and "10" pass, "01" does not.
  if (name.empty() || (name[0] == u'0' && name.size() > 1)) return false;
  for (char16_t c : name)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

bool IsValidPassWord(std::string_view password) {
  if (password.empty()) return false;
  // A byte of 0x80 or more fails whether char is signed (below 33) or unsigned (above 126).
  for (char c : password)
    if (c < 33 || c > 126 || c == '*') return false;
  return true;
}

TPassWordEntry LoadPassWord(const ProfileText& ini) {
  constexpr SettingReader kShow = SettingReader::kShow;
  TPassWordEntry entry;
  entry.Use = ReadBool(ini, kPassWordUse, kShow);
  if (!entry.Use) return entry;
  entry.ChrCount = ReadInteger(ini, kPassWordChrCount, kShow);
  if (entry.ChrCount <= 0) return entry;

  const std::u16string salt = ReadString(ini, kPassWordSalt, kShow);
  const std::u16string hash = ReadString(ini, kPassWordHash, kShow);
  const std::u16string derived = ReadString(ini, kPassWordDerivedKey, kShow);
  // Registering removes the Hash, so a Hash beside a DerivedKey was written later, by a
  // version that knows only that form: its Salt is the Hash's, and the DerivedKey is stale.
  if (!derived.empty() && hash.empty()) {
    const int32_t iterations = ReadInteger(ini, kPassWordIterations, kShow);
    if (iterations >= 1 && static_cast<uint32_t>(iterations) <= kMaxPassWordIterations &&
        DecodeHex(salt, entry.Salt) && DecodeHex(derived, entry.Digest)) {
      entry.Iterations = static_cast<uint32_t>(iterations);
      entry.Form = PassWordForm::kPbkdf2;
    }
    return entry;
  }
  if (!salt.empty() && !hash.empty()) {
    if (DecodeHex(salt, entry.Salt) && DecodeHex(hash, entry.Digest)) entry.Form = PassWordForm::kSafe;
    return entry;
  }

  // Legacy form. The section is read once; every position needs a key of its own, so a
  // ChrCount above the section's number of keys is damage, whatever its size.
  constexpr int64_t kMissing = INT64_MIN, kNotANumber = INT64_MIN + 1;
  size_t key_count = 0;
  ini.ForEachEntry(kPassWordUse.section, [&](std::u16string_view, std::u16string_view) { ++key_count; });
  if (static_cast<size_t>(entry.ChrCount) > key_count) return entry;
  std::vector<int64_t> values(static_cast<size_t>(entry.ChrCount), kMissing);
  ini.ForEachEntry(kPassWordUse.section, [&](std::u16string_view name, std::u16string_view value) {
    if (!IsLegacyKeyName(name) || name.size() > 10) return;
    const std::optional<int32_t> index = ParseInteger(name);
    if (!index || *index >= entry.ChrCount) return;
    int64_t& slot = values[static_cast<size_t>(*index)];
    if (slot != kMissing) return;  // the first key of a name counts
    const std::optional<int32_t> number = ParseInteger(value);
    slot = number ? *number : kNotANumber;
  });
  std::string chars;
  chars.reserve(values.size());
  for (const int64_t value : values) {
    if (value == kMissing || value == kNotANumber) return entry;
    const uint8_t code =
        static_cast<uint8_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(LegacyOffset));
    if (code < 33 || code > 126) return entry;
    chars.push_back(static_cast<char>(code));
  }
  entry.Legacy = std::move(chars);
  entry.Form = PassWordForm::kLegacy;
  return entry;
}

bool VerifyPassWord(const TPassWordEntry& entry, std::string_view candidate) {
  if (entry.Form == PassWordForm::kNone) return false;
  if (entry.ChrCount < 0 || candidate.size() != static_cast<size_t>(entry.ChrCount)) return false;
  if (entry.Form == PassWordForm::kLegacy) return ConstantTimeEqual(Bytes(candidate), Bytes(entry.Legacy));
  try {
    if (entry.Form == PassWordForm::kPbkdf2) {
      if (entry.Iterations < 1 || entry.Iterations > kMaxPassWordIterations) return false;
      return ConstantTimeEqual(Pbkdf2HmacSha256(Bytes(candidate), entry.Salt, entry.Iterations), entry.Digest);
    }
    return ConstantTimeEqual(SaltedDigest(entry.Salt, candidate), entry.Digest);
  } catch (const std::runtime_error&) {
    return false;  // no hash service: nothing can match
  }
}

uint32_t PassWordIterationsFor(uint32_t probe, double probe_ms) {
  // A clock that saw no time (or a broken one) gives the most, not a division by zero.
  const double wanted = probe_ms > 0 ? probe * (kPassWordCheckMs / probe_ms) : double{kMaxPassWordIterations};
  const double bounded =
      std::clamp(wanted, double{kMinPassWordIterations}, double{kMaxPassWordIterations});
  return static_cast<uint32_t>(bounded) / 1000 * 1000;
}

uint32_t CalibratePassWordIterations() {
  constexpr uint32_t kProbe = 10000;
  const std::array<uint8_t, 16> salt{};
  // The faster of two trials: the first may pay for loading the provider.
  double best_ms = 0;
  for (int trial = 0; trial < 2; ++trial) {
    const auto start = std::chrono::steady_clock::now();
    Pbkdf2HmacSha256(Bytes("calibrate"), salt, kProbe);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (trial == 0 || ms < best_ms) best_ms = ms;
  }
  return PassWordIterationsFor(kProbe, best_ms);
}

void StorePassWord(ProfileText& ini, std::string_view password, std::span<const uint8_t, 16> salt,
                   uint32_t iterations) {
  if (!IsValidPassWord(password)) throw std::invalid_argument("not a valid exit password");
  if (iterations < 1 || iterations > kMaxPassWordIterations)
    throw std::invalid_argument("an iteration count out of range");
  const std::string key_hex = ToLowerHex(Pbkdf2HmacSha256(Bytes(password), salt, iterations));
  // Every per-character key goes, also those beyond a damaged or missing ChrCount; and the
  // safe form's Hash, which would otherwise be read by a version that knows only that form.
  ini.DeleteKeysIf(kPassWordUse.section, IsLegacyKeyName);
  while (KeyExists(ini, kPassWordHash)) ini.DeleteKey(kPassWordHash.section, kPassWordHash.name);
  ini.WriteInteger(kPassWordChrCount.section, kPassWordChrCount.name,
                   static_cast<int32_t>(password.size()));
  const std::string salt_hex = ToLowerHex(salt);
  ini.WriteString(kPassWordSalt.section, kPassWordSalt.name, std::u16string(salt_hex.begin(), salt_hex.end()));
  ini.WriteInteger(kPassWordIterations.section, kPassWordIterations.name, static_cast<int32_t>(iterations));
  ini.WriteString(kPassWordDerivedKey.section, kPassWordDerivedKey.name,
                  std::u16string(key_hex.begin(), key_hex.end()));
}

void StorePassWord(IniFile& file, std::string_view password) {
  if (!IsValidPassWord(password)) throw std::invalid_argument("not a valid exit password");
  std::array<uint8_t, 16> salt{};
  SecureRandomBytes(salt);
  const uint32_t iterations = CalibratePassWordIterations();
  file.Update([&](ProfileText& ini) { StorePassWord(ini, password, salt, iterations); });
}

}  // namespace kumoyomi
