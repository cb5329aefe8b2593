#pragma once
// Every section and key of settei.ini with its type and the default each reader passes.
// All readers take their defaults from here, so that no default is written twice.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "saver/settings/ini_file.h"
#include "saver/settings/profile_text.h"
#include "saver/settings/show_settings.h"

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

// What the show went by, as `kumoyomi settings` reports it for each key.
struct ShowView {
  bool file;  // the file exists and was read
  const ShowStartSettings& start;
  const ShowDeferredSettings& deferred;
};
// A key's value as the show took it; nullopt when the show does not take the key ("-").
using ShownValue = std::optional<std::variant<bool, int32_t, std::u16string>>;

struct SettingKey {
  std::u16string_view section;
  std::u16string_view name;
  SettingType type;
  SettingDefault dialog;
  SettingDefault show;
  // What the show goes by when there is no file at all.
  SettingDefault show_without_file;
  // How the show took the key (from its own settings structs); nullptr: never shown.
  ShownValue (*shown)(const ShowView&);
};

inline constexpr std::u16string_view kDefaultFontName = u"ＭＳ Ｐゴシック";

// One row per key. Defaults in the order: dialog, show, show when there is no file.
// [Font] Name: the face of the show's text. The show reads it only when the key exists.
inline constexpr SettingKey kFontName{u"Font", u"Name", SettingType::kString,
                                      Text(kDefaultFontName), Text(kDefaultFontName),
                                      Text(kDefaultFontName), [](const ShowView& v) -> ShownValue {
                                        if (!v.start.FontName) return std::nullopt;
                                        return *v.start.FontName;
                                      }};
// [BGM] Settei: 0 no music, 1 one file, 2 files at random from a folder.
inline constexpr SettingKey kBgmSettei{u"BGM", u"Settei", SettingType::kInteger,
                                       Number(0), Number(0), Number(0),
                                       [](const ShowView& v) -> ShownValue { return v.deferred.BgmSettei; }};
// [BGM] MusicName: the file, read by the show only when Settei is 1.
inline constexpr SettingKey kBgmMusicName{u"BGM", u"MusicName", SettingType::kString,
                                          Text(u""), Text(u""), Text(u""), [](const ShowView& v) -> ShownValue {
                                            if (!v.file || v.deferred.BgmSettei != 1) return std::nullopt;
                                            return v.deferred.MusicName;
                                          }};
// [BGM] MusicFolda: the folder, read by the show only when Settei is 2.
inline constexpr SettingKey kBgmMusicFolda{u"BGM", u"MusicFolda", SettingType::kString,
                                           Text(u""), Text(u""), Text(u""), [](const ShowView& v) -> ShownValue {
                                             if (!v.file || v.deferred.BgmSettei != 2) return std::nullopt;
                                             return v.deferred.MusicFolda;
                                           }};
// [Imi] Hyoji: meanings from the start of a game.
inline constexpr SettingKey kImiHyoji{u"Imi", u"Hyoji", SettingType::kBoolean,
                                      Flag(false), Flag(false), Flag(false),
                                      [](const ShowView& v) -> ShownValue { return v.deferred.MeaningAlways; }};
// [Clock] Visible: a file without the key shows the clock, no file shows none.
inline constexpr SettingKey kClockVisible{u"Clock", u"Visible", SettingType::kBoolean,
                                          Flag(false), Flag(true), Flag(false),
                                          [](const ShowView& v) -> ShownValue { return v.start.ClockVisible; }};
// [Clock] SecondVisible: read by the show only when Visible read true.
inline constexpr SettingKey kClockSecondVisible{
    u"Clock", u"SecondVisible", SettingType::kBoolean, Flag(false), Flag(false), Flag(false),
    [](const ShowView& v) -> ShownValue {
      if (v.file && !v.start.ClockVisible) return std::nullopt;
      return v.start.SecondHandVisible;
    }};
// [Gamen] Kirikae: the show switches the display to 640x480 (where the adapter offers the
// mode) instead of covering it at the desktop's own resolution.
inline constexpr SettingKey kGamenKirikae{u"Gamen", u"Kirikae", SettingType::kBoolean,
                                          Flag(false), Flag(false), Flag(false),
                                          [](const ShowView& v) -> ShownValue {
                                            return v.start.Display == DisplayChoice::kSwitchTo640x480;
                                          }};
// [PassWord] Use: the show ends only on the exit password.
inline constexpr SettingKey kPassWordUse{u"PassWord", u"Use", SettingType::kBoolean,
                                         Flag(false), Flag(false), Flag(false),
                                         [](const ShowView& v) -> ShownValue { return v.start.PassWordEntry.Use; }};
// [PassWord] ChrCount: length of the stored password, 0 when none.
inline constexpr SettingKey kPassWordChrCount{u"PassWord", u"ChrCount", SettingType::kInteger,
                                              Number(0), Number(0), Number(0), [](const ShowView& v) -> ShownValue {
                                                if (!v.file || !v.start.PassWordEntry.Use) return std::nullopt;
                                                return v.start.PassWordEntry.ChrCount;
                                              }};
// [PassWord] Salt and Hash: the safe form (lower-case hex). The dialog does not read them,
// nor the keys of the PBKDF2 form; nothing shows them.
inline constexpr SettingKey kPassWordSalt{u"PassWord", u"Salt", SettingType::kString,
                                          Text(u""), Text(u""), Text(u""), nullptr};
inline constexpr SettingKey kPassWordHash{u"PassWord", u"Hash", SettingType::kString,
                                          Text(u""), Text(u""), Text(u""), nullptr};
// [PassWord] Iterations and DerivedKey: the PBKDF2 form with Salt (decimal; lower-case hex).
inline constexpr SettingKey kPassWordIterations{
    u"PassWord", u"Iterations", SettingType::kInteger, Number(0), Number(0), Number(0),
    [](const ShowView& v) -> ShownValue {
      if (v.start.PassWordEntry.Form != PassWordForm::kPbkdf2) return std::nullopt;
      return static_cast<int32_t>(v.start.PassWordEntry.Iterations);  // bounded by the reader
    }};
inline constexpr SettingKey kPassWordDerivedKey{u"PassWord", u"DerivedKey", SettingType::kString,
                                                Text(u""), Text(u""), Text(u""), nullptr};
// [PassWord] 0, 1, ...: the legacy form, one integer per character; read with default 0.
inline constexpr int32_t kLegacyKeyDefault = 0;
inline std::u16string LegacyKeyName(int32_t index) {  // decimal, no leading zeros
  const std::string s = std::to_string(index);
  return std::u16string(s.begin(), s.end());
}

// Every key, in the order the dialog writes them; the compiler counts them.
inline constexpr std::array kAllSettingKeys = {
    &kFontName,    &kBgmSettei,          &kBgmMusicName, &kBgmMusicFolda,
    &kImiHyoji,    &kClockVisible,       &kClockSecondVisible, &kGamenKirikae,
    &kPassWordUse, &kPassWordChrCount,   &kPassWordSalt, &kPassWordHash,
    &kPassWordIterations, &kPassWordDerivedKey};

// No two rows name the same key.
constexpr bool KeysAreDistinct() {
  for (size_t i = 0; i < kAllSettingKeys.size(); ++i)
    for (size_t j = i + 1; j < kAllSettingKeys.size(); ++j)
      if (kAllSettingKeys[i]->section == kAllSettingKeys[j]->section &&
          kAllSettingKeys[i]->name == kAllSettingKeys[j]->name)
        return false;
  return true;
}
static_assert(KeysAreDistinct(), "two rows of kAllSettingKeys name the same key");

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
