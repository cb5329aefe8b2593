#pragma once
// The stored exit password of [PassWord] in settei.ini.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kumoyomi {

// kPbkdf2: what registering writes (Salt, Iterations, DerivedKey). kSafe: one salted SHA-256
// (Salt, Hash), written by earlier versions and still read. kLegacy: one key per character.
enum class PassWordForm { kNone, kSafe, kLegacy, kPbkdf2 };

struct TPassWordEntry {
  bool Use = false;
  int32_t ChrCount = 0;
  PassWordForm Form = PassWordForm::kNone;
  std::array<uint8_t, 16> Salt{};    // safe and PBKDF2 forms
  std::array<uint8_t, 32> Digest{};  // safe: SHA-256 of salt + password; PBKDF2: the derived key
  uint32_t Iterations = 0;           // PBKDF2 form
  std::string Legacy;                // legacy form: the decoded characters
};

// PBKDF2-HMAC-SHA256 iteration counts. A new entry gets as many as one check takes about
// kPassWordCheckMs on the machine that registers it (the one the show runs on), never fewer
// than the minimum. A stored count above the maximum is damage: read as no password, so that
// a damaged file can never make a check run for long.
inline constexpr uint32_t kPassWordCheckMs = 75;
inline constexpr uint32_t kMinPassWordIterations = 10000;
inline constexpr uint32_t kMaxPassWordIterations = 1000000;

class IniFile;
class ProfileText;

// The legacy form stores character i as its code plus this constant. It has to be the value
// the earlier installations wrote with; none of their files was at hand, so this is the one
// place to correct it when one turns up. (0 - LegacyOffset) & 0xFF is outside 33..126, so a
// missing or non-numeric key, read as 0, can never decode to a password character.
inline constexpr int32_t LegacyOffset = 100;

// 1 or more characters, each printable ASCII 33..126 except "*".
bool IsValidPassWord(std::string_view password);

// Reads [PassWord]: Salt and Hash make the safe form (a Hash is written only by versions that
// know no other, and so is the newer when a DerivedKey is beside it), else a DerivedKey the
// PBKDF2 form, else the per-character keys the legacy form. A damaged entry (Salt, Hash or DerivedKey of
// the wrong length or not hex; Iterations missing, not a number, 0 or above the maximum; a
// legacy key missing, not an integer or decoding outside 33..126) has the form none.
TPassWordEntry LoadPassWord(const ProfileText& settei);

// True exactly when a password is in force and candidate is it. Only a candidate of the
// password's length costs a digest; for the PBKDF2 form that one takes tens of milliseconds,
// so the show runs it off its frames (PassWordChecker).
bool VerifyPassWord(const TPassWordEntry& entry, std::string_view candidate);

// The count for one check of about kPassWordCheckMs, from a trial derivation of probe
// iterations that took probe_ms: within the minimum and maximum, a multiple of 1000.
uint32_t PassWordIterationsFor(uint32_t probe, double probe_ms);
// Times a trial derivation on this machine and answers PassWordIterationsFor.
uint32_t CalibratePassWordIterations();

// Registers password (it must pass IsValidPassWord, else std::invalid_argument) in the PBKDF2
// form with a calibrated count: removes the per-character keys and the safe form's Hash,
// writes ChrCount, a new random Salt, Iterations and the DerivedKey, all in one write of the
// file. [PassWord] Use is not touched. Throws IniWriteError when the file cannot be written.
void StorePassWord(IniFile& settei, std::string_view password);
// The same change on text, with the salt and the count given (1 to the maximum).
void StorePassWord(ProfileText& settei, std::string_view password,
                   std::span<const uint8_t, 16> salt, uint32_t iterations);

}  // namespace kumoyomi
