#pragma once
// Every section and key of settei.ini with its type and the default each reader passes.
// All readers take their defaults from here, so that no default is written twice.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "saver/settings/ini_file.h"
#include "saver/settings/profile_text.h"

namespace kumoyomi {

enum class SettingType { kString, kInteger, kBoolean };

enum class SettingReader {
  kDialog,  // the settings dialog when it opens
  kShow,    // the show, when the file exists (at start or in its deferred start)
};

// A default: text for a string key, number for an integer, 0 or 1 for a boolean.
struct SettingDefault {
  int32_t number = 0;
  std::u16string_view text;
};

constexpr SettingDefault Number(int32_t n) { return SettingDefault{n, {}}; }
constexpr SettingDefault Flag(bool b) { return SettingDefault{b ? 1 : 0, {}}; }
constexpr SettingDefault Text(std::u16string_view t) { return SettingDefault{0, t}; }

struct SettingKey {
  std::u16string_view section;
  std::u16string_view name;
  SettingType type;
  SettingDefault dialog;
  SettingDefault show;
  // What the show goes by when there is no file at all.
  SettingDefault show_without_file;
};

inline constexpr std::u16string_view kDefaultFontName = u"ＭＳ Ｐゴシック";

// Defaults in the order: dialog, show, show when there is no file.
// [Font] Name: the face of the show's text. The show reads it only when the key exists.
inline constexpr SettingKey kFontName{u"Font", u"Name", SettingType::kString,
                                      Text(kDefaultFontName), Text(kDefaultFontName),
                                      Text(kDefaultFontName)};
// [BGM] Settei: 0 no music, 1 one file, 2 files at random from a folder.
inline constexpr SettingKey kBgmSettei{u"BGM", u"Settei", SettingType::kInteger,
                                       Number(0), Number(0), Number(0)};
// [BGM] MusicName: the file, read by the show only when Settei is 1.
inline constexpr SettingKey kBgmMusicName{u"BGM", u"MusicName", SettingType::kString,
                                          Text(u""), Text(u""), Text(u"")};
// [BGM] MusicFolda: the folder, read by the show only when Settei is 2.
inline constexpr SettingKey kBgmMusicFolda{u"BGM", u"MusicFolda", SettingType::kString,
                                           Text(u""), Text(u""), Text(u"")};
// [Imi] Hyoji: meanings from the start of a game.
inline constexpr SettingKey kImiHyoji{u"Imi", u"Hyoji", SettingType::kBoolean,
                                      Flag(false), Flag(false), Flag(false)};
// [Clock] Visible: a file without the key shows the clock, no file shows none.
inline constexpr SettingKey kClockVisible{u"Clock", u"Visible", SettingType::kBoolean,
                                          Flag(false), Flag(true), Flag(false)};
// [Clock] SecondVisible: read by the show only when Visible read true.
inline constexpr SettingKey kClockSecondVisible{u"Clock", u"SecondVisible", SettingType::kBoolean,
                                                Flag(false), Flag(false), Flag(false)};
// [PassWord] Use: the show ends only on the exit password.
inline constexpr SettingKey kPassWordUse{u"PassWord", u"Use", SettingType::kBoolean,
                                         Flag(false), Flag(false), Flag(false)};
// [PassWord] ChrCount: length of the stored password, 0 when none.
inline constexpr SettingKey kPassWordChrCount{u"PassWord", u"ChrCount", SettingType::kInteger,
                                              Number(0), Number(0), Number(0)};
// [PassWord] Salt and Hash: the safe form (lower-case hex). The dialog does not read them,
// nor the keys of the PBKDF2 form.
inline constexpr SettingKey kPassWordSalt{u"PassWord", u"Salt", SettingType::kString,
                                          Text(u""), Text(u""), Text(u"")};
inline constexpr SettingKey kPassWordHash{u"PassWord", u"Hash", SettingType::kString,
                                          Text(u""), Text(u""), Text(u"")};
// [PassWord] Iterations and DerivedKey: the PBKDF2 form with Salt (decimal; lower-case hex).
inline constexpr SettingKey kPassWordIterations{u"PassWord", u"Iterations", SettingType::kInteger,
                                                Number(0), Number(0), Number(0)};
inline constexpr SettingKey kPassWordDerivedKey{u"PassWord", u"DerivedKey", SettingType::kString,
                                                Text(u""), Text(u""), Text(u"")};
// [PassWord] 0, 1, ...: the legacy form, one integer per character; read with default 0.
inline constexpr int32_t kLegacyKeyDefault = 0;
inline std::u16string LegacyKeyName(int32_t index) {  // decimal, no leading zeros
  const std::string s = std::to_string(index);
  return std::u16string(s.begin(), s.end());
}

inline constexpr std::array<const SettingKey*, 13> kAllSettingKeys = {
    &kFontName,    &kBgmSettei,          &kBgmMusicName, &kBgmMusicFolda,
    &kImiHyoji,    &kClockVisible,       &kClockSecondVisible,
    &kPassWordUse, &kPassWordChrCount,   &kPassWordSalt, &kPassWordHash,
    &kPassWordIterations, &kPassWordDerivedKey};

inline const SettingDefault& DefaultFor(const SettingKey& key, SettingReader reader) {
  return reader == SettingReader::kDialog ? key.dialog : key.show;
}

inline bool KeyExists(const ProfileText& ini, const SettingKey& key) {
  return ini.KeyExists(key.section, key.name);
}
inline std::u16string ReadString(const ProfileText& ini, const SettingKey& key, SettingReader reader) {
  return ini.ReadString(key.section, key.name, DefaultFor(key, reader).text);
}
inline int32_t ReadInteger(const ProfileText& ini, const SettingKey& key, SettingReader reader) {
  return ini.ReadInteger(key.section, key.name, DefaultFor(key, reader).number);
}
inline bool ReadBool(const ProfileText& ini, const SettingKey& key, SettingReader reader) {
  return ini.ReadBool(key.section, key.name, DefaultFor(key, reader).number != 0);
}

// Writes, as the dialog makes them, into an IniFile or a ProfileText.
template <class Settings>
void WriteString(Settings& file, const SettingKey& key, std::u16string_view value) {
  file.WriteString(key.section, key.name, value);
}
template <class Settings>
void WriteInteger(Settings& file, const SettingKey& key, int32_t value) {
  file.WriteInteger(key.section, key.name, value);
}
template <class Settings>
void WriteBool(Settings& file, const SettingKey& key, bool value) {
  file.WriteBool(key.section, key.name, value);
}

}  // namespace kumoyomi
