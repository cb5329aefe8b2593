// kumoyomi settings [FILE]: every key of settei.ini as each reader sees it.
// kumoyomi password set FILE PASSWORD / verify FILE CANDIDATE: the exit password, through the
// saver's own code. The output format is documented in main.cpp's help.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/text.h"
#include "saver/settings/ini_file.h"
#include "saver/settings/password.h"
#include "saver/settings/profile_text.h"
#include "saver/settings/setting_keys.h"
#include "saver/settings/show_settings.h"
#include "tools/kumoyomi/commands.h"

namespace kumoyomi::tool {
namespace {

// The bare dash means "nothing here": no file argument, no stored value, or a key that the dialog
// or the show does not read. Stored text goes out through Quoted, so a stored "-" keeps its quotes
// and can be told from this one.
constexpr char kNone[] = "-";

// Tabs separate the output columns, so a tab inside a value is written as backslash and t to keep
// the column count fixed. Quotes and backslashes pass through as they are.
std::string Quoted(std::u16string_view text) {
  std::string out = "\"";
  for (char c : Utf16ToUtf8(text)) {
    if (c == '\t') out += "\\t";
    else out += c;
  }
  return out + "\"";
}

std::string Bool(bool b) { return b ? "true" : "false"; }

const char* FormName(PassWordForm form) {
  switch (form) {
    case PassWordForm::kPbkdf2: return "pbkdf2";
    case PassWordForm::kSafe: return "safe";
    case PassWordForm::kLegacy: return "legacy";
    case PassWordForm::kNone: break;
  }
  return "none";
}

const char* TypeName(SettingType type) {
  switch (type) {
    case SettingType::kString: return "string";
    case SettingType::kInteger: return "integer";
    case SettingType::kBoolean: break;
  }
  return "boolean";
}

std::string DialogValue(const ProfileText& ini, const SettingKey& key) {
  constexpr SettingReader kDialog = SettingReader::kDialog;
  // The key is recognised by its address, not by its name, so callers must pass the object from
  // the key table itself; a copy would slip past this test.
  if (&key == &kPassWordIterations) return kNone;  // not the dialog's to read
  switch (key.type) {
    case SettingType::kString: return Quoted(ReadString(ini, key, kDialog));
    case SettingType::kInteger: return std::to_string(ReadInteger(ini, key, kDialog));
    case SettingType::kBoolean: break;
  }
  return Bool(ReadBool(ini, key, kDialog));
}

// What the show goes by for key, from the saver's own readers; "-" for a key it does not take.
std::string ShowValue(const SettingKey& key, const ShowView& view) {
  // The test below asks whether there is a value at all, so a held false still prints as "false"
  // and a held 0 as "0". The last line takes whatever is neither bool nor integer for a string,
  // and std::get throws if a further alternative is ever added without a branch here.
  const ShownValue value = key.shown(view);
  if (!value) return kNone;
  if (const bool* b = std::get_if<bool>(&*value)) return Bool(*b);
  if (const int32_t* n = std::get_if<int32_t>(&*value)) return std::to_string(*n);
  return Quoted(std::get<std::u16string>(*value));
}

FileRead ReadBytes(const std::string& path) {
  return ReadSettingsFileBytes(std::filesystem::path(Utf8ToUtf16(path)));
}

// The read status is not looked at: SettingsCommand tests it separately, while "password verify"
// goes by whatever the bytes hold.
ProfileText Parse(const FileRead& read) {
  return ProfileText(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
}

const char* StatusName(FileReadStatus status) {
  switch (status) {
    case FileReadStatus::kRead: return "present";
    case FileReadStatus::kUnreadable: return "unreadable";
    case FileReadStatus::kMissing: break;
  }
  return "missing";
}

}  // namespace

// A missing or unreadable file is not an error here: its state is reported in the "file" line and
// the exit code stays 0. Too many arguments give 2.
int SettingsCommand(const Args& args) {
  if (args.size() > 1) {
    std::fputs("usage: kumoyomi settings [FILE]\n", stderr);
    return 2;
  }
  const FileRead read = args.empty() ? FileRead{} : ReadBytes(args[0]);
  // A file that cannot be read is shown as the show takes it: as a missing one.
  const bool file = read.status == FileReadStatus::kRead;
  // One parse serves every reader.
  const ProfileText ini = Parse(read);
  // The null pointer, not an empty ini, tells the show's readers that there is no file.
  const ShowStartSettings start = ReadShowStartSettings(file ? &ini : nullptr);
  const ShowDeferredSettings deferred = ReadShowDeferredSettings(file ? &ini : nullptr);

  std::printf("file\t%s\t%s\n", args.empty() ? kNone : args[0].c_str(), StatusName(read.status));
  const ShowView view{file, start, deferred};
  for (const SettingKey* key : kAllSettingKeys) {
    // This also guards ShowValue, which calls key.shown without testing it.
    if (!key->shown) continue;
    // An absent key prints as a bare dash, a key stored with empty text as a pair of quotes.
    const std::optional<std::u16string> stored = ini.Value(key->section, key->name);
    // The converted strings are temporaries that live until printf returns; a c_str() kept in a
    // variable before the call would dangle. A boolean key stored as 1 shows "1" in quotes, then
    // true or false as the dialog and as the show take it.
    std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", Utf16ToUtf8(key->section).c_str(),
                Utf16ToUtf8(key->name).c_str(), TypeName(key->type),
                stored ? Quoted(*stored).c_str() : kNone,
                file ? DialogValue(ini, *key).c_str() : kNone,
                ShowValue(*key, view).c_str());
  }
  std::printf("password\t%s\t%d\n", FormName(start.PassWordEntry.Form), start.PassWordEntry.ChrCount);
  return 0;
}

// Exit codes: verify gives 0 for a match and 1 for none; set gives 0 when stored, 1 when the file
// cannot be written and 2 for a word that is not allowed. Wrong arguments give 2 as well.
int PasswordCommand(const Args& args) {
  if (args.size() != 3 || (args[0] != "set" && args[0] != "verify")) {
    std::fputs("usage: kumoyomi password set FILE PASSWORD\n"
               "       kumoyomi password verify FILE CANDIDATE\n", stderr);
    return 2;
  }
  const std::string& path = args[1];
  const std::string& word = args[2];
  if (args[0] == "verify") {
    const TPassWordEntry entry = LoadPassWord(Parse(ReadBytes(path)));
    if (VerifyPassWord(entry, word)) {
      std::puts("match");
      return 0;
    }
    std::printf("no match%s\n", entry.Form == PassWordForm::kNone ? " (no password in force)" : "");
    return 1;
  }
  // Reached by set alone; verify hands its candidate on as typed.
  if (!IsValidPassWord(word)) {
    std::fputs("kumoyomi password: a password is 1 or more of the ASCII characters 33 to 126 "
               "except '*'\n", stderr);
    return 2;
  }
  IniFile settei(std::filesystem::path(Utf8ToUtf16(path)));
  // A failed write returns before the "stored" line, so that line appears only after StorePassWord
  // has come back normally.
  try {
    StorePassWord(settei, word);
  } catch (const IniWriteError& e) {
    std::fprintf(stderr, "kumoyomi password: %s\n", e.what());
    return 1;
  }
  std::printf("stored\t%zu\n", word.size());
  // Storing a password does not by itself put it in force, so the settings are read again for Use,
  // an absent key counting as false. The note goes to stderr and leaves the exit code at 0.
  if (!settei.Read().ReadBool(kPassWordUse.section, kPassWordUse.name, false))
    std::fputs("note: [PassWord] Use is not set: the show asks for no password\n", stderr);
  return 0;
}

}  // namespace kumoyomi::tool
