// libFuzzer target for settei.ini as the show and the dialog read it: the profile parser, key
// look-ups, the show's start and deferred reads, LoadPassWord in its three forms (PBKDF2,
// salted SHA-256, legacy), and an edit that registers a password, which must then verify on
// the written bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "saver/settings/password.h"
#include "saver/settings/profile_text.h"
#include "saver/settings/show_settings.h"

using namespace kumoyomi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  ReadShowStartSettings(bytes);
  ReadShowDeferredSettings(bytes);

  ProfileText ini(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::u16string_view section : {u"PassWord", u"Font", u"BGM", u"Clock", u"Imi"}) {
    for (const std::u16string& key : ini.Keys(section)) {
      if (!ini.Value(section, key)) std::abort();  // a listed key has a value
    }
    ini.ForEachEntry(section, [](std::u16string_view, std::u16string_view) {});
  }
  const TPassWordEntry entry = LoadPassWord(ini);
  if (entry.Form == PassWordForm::kPbkdf2 &&
      (entry.Iterations < 1 || entry.Iterations > kMaxPassWordIterations || entry.ChrCount < 1))
    std::abort();  // a count the reader lets through bounds every check
  // A derivation of the largest count takes a while: the fuzzer checks cheap ones only.
  if (entry.Form != PassWordForm::kPbkdf2 || entry.Iterations <= 64) VerifyPassWord(entry, "abc");
  if (entry.Form == PassWordForm::kLegacy && !VerifyPassWord(entry, entry.Legacy)) std::abort();

  // What the dialog does: a value written is read back as written, and a registered
  // password verifies on the file's new bytes.
  ini.WriteString(u"Font", u"Name", u"ＭＳ Ｐ明朝");
  if (ini.Value(u"Font", u"Name") != u"ＭＳ Ｐ明朝") std::abort();
  ini.WriteBool(u"PassWord", u"Use", true);
  const uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  StorePassWord(ini, "k!Y~", std::span<const uint8_t, 16>(salt), 2);
  const std::string after = ini.Bytes();
  // Removing lines may leave bytes that read as another encoding; that file is another file.
  if (DetectTextEncoding(after) == ini.encoding()) {
    const TPassWordEntry stored = LoadPassWord(ProfileText(after));
    if (stored.Form != PassWordForm::kPbkdf2 || stored.Iterations != 2 || !VerifyPassWord(stored, "k!Y~"))
      std::abort();
  }
  return 0;
}
