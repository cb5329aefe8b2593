#pragma once
// The stored exit password of [PassWord] in settei.ini.
#include <array>
#include <cstdint>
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

// True exactly when a password is in force and candidate is it.
bool VerifyPassWord(const TPassWordEntry& entry, std::string_view candidate);

}  // namespace kumoyomi
