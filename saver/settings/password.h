#pragma once
// The stored exit password of [PassWord] in settei.ini.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kumoyomi {

enum class PassWordForm { kNone, kSafe, kLegacy };

struct TPassWordEntry {
  bool Use = false;
  int32_t ChrCount = 0;
  PassWordForm Form = PassWordForm::kNone;
  std::array<uint8_t, 16> Salt{};    // safe form
  std::array<uint8_t, 32> Digest{};  // safe form: SHA-256 of salt + password
  std::string Legacy;                // legacy form: the decoded characters
};

class IniFile;
class ProfileText;

// The legacy form stores character i as its code plus this constant. It has to be the value
// the earlier installations wrote with; none of their files was at hand, so this is the one
// place to correct it when one turns up. (0 - LegacyOffset) & 0xFF is outside 33..126, so a
// missing or non-numeric key, read as 0, can never decode to a password character.
inline constexpr int32_t LegacyOffset = 100;

// 1 or more characters, each printable ASCII 33..126 except "*".
bool IsValidPassWord(std::string_view password);

// Reads [PassWord]. A damaged entry (Salt or Hash of the wrong length or not hex, a legacy
// key missing, not an integer or decoding outside 33..126) has the form none.
TPassWordEntry LoadPassWord(const ProfileText& settei);

// True exactly when a password is in force and candidate is it.
bool VerifyPassWord(const TPassWordEntry& entry, std::string_view candidate);

// Registers password (it must pass IsValidPassWord, else std::invalid_argument): removes the
// per-character keys, writes ChrCount, a new random Salt and the Hash, all in one write of the
// file. [PassWord] Use is not touched. Throws IniWriteError when the file cannot be written.
void StorePassWord(IniFile& settei, std::string_view password);
// The same change on text, with the salt given.
void StorePassWord(ProfileText& settei, std::string_view password,
                   std::span<const uint8_t, 16> salt);

}  // namespace kumoyomi
