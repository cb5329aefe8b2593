/*
 * Feeds ParseRunMode a table of argument lists and checks the mode and preview parent it reports
 * for each. The first argument alone settles the mode, in either letter case. The second matters
 * just for /p, where it must be a whole decimal number that fits 32 bits, signed or unsigned; when
 * it does not, the mode is still kPreview but no parent is given.
 */
#include "saver/shell/run_mode.h"

#include <gtest/gtest.h>

namespace kumoyomi {
namespace {

struct ModeCase {
  std::vector<std::u16string> args;
  RunMode mode;
  // Empty means no usable handle, which differs from a parsed zero: "/P 0" expects 0, while "/p
  // abc" expects nothing.
  std::optional<uint64_t> parent;
};

TEST(RunMode, FirstParameterDecides) {
  const ModeCase cases[] = {
      {{u"/s"}, RunMode::kShow, {}},
      {{u"/S"}, RunMode::kShow, {}},
      {{u"/s", u"123"}, RunMode::kShow, {}},
      {{u"/Sx"}, RunMode::kNone, {}},
      {{u"s"}, RunMode::kNone, {}},
      {{u"-s"}, RunMode::kNone, {}},
      {{u"/a"}, RunMode::kNone, {}},
      {{u"/"}, RunMode::kNone, {}},
      {{}, RunMode::kSettings, {}},
      {{u""}, RunMode::kSettings, {}},
      {{u"/c"}, RunMode::kSettingsShown, {}},
      {{u"/C"}, RunMode::kSettingsShown, {}},
      {{u"/c:123"}, RunMode::kSettingsShown, {}},
      {{u"/Cfoo"}, RunMode::kSettingsShown, {}},
      {{u"/p", u"12345"}, RunMode::kPreview, 12345u},
      {{u"/P", u"0"}, RunMode::kPreview, 0u},
      {{u"/p"}, RunMode::kPreview, {}},
      {{u"/p", u"abc"}, RunMode::kPreview, {}},
      {{u"/p", u"12x"}, RunMode::kPreview, {}},
      // Signed 32-bit text, sign-extended as a 64-bit handle; the unsigned form of the
      // same 32 bits names the same window.
      {{u"/p", u"-5"}, RunMode::kPreview, 0xFFFFFFFFFFFFFFFBu},
      {{u"/p", u"4294967291"}, RunMode::kPreview, 0xFFFFFFFFFFFFFFFBu},
      {{u"/p", u"+7"}, RunMode::kPreview, 7u},
      {{u"/p", u"2147483647"}, RunMode::kPreview, 0x7FFFFFFFu},
      {{u"/p", u"-2147483648"}, RunMode::kPreview, 0xFFFFFFFF80000000u},
      {{u"/p", u"2147483648"}, RunMode::kPreview, 0xFFFFFFFF80000000u},
      {{u"/p", u"4294967295"}, RunMode::kPreview, 0xFFFFFFFFFFFFFFFFu},
      {{u"/p", u"4294967296"}, RunMode::kPreview, {}},
      {{u"/p", u"-2147483649"}, RunMode::kPreview, {}},
      {{u"/p", u"-"}, RunMode::kPreview, {}},
      {{u"/p", u""}, RunMode::kPreview, {}},
      {{u"/p", u" 5"}, RunMode::kPreview, {}},
      {{u"/p", u"99999999999999999999999"}, RunMode::kPreview, {}},
      {{u"/px", u"1"}, RunMode::kNone, {}},
  };
  for (const ModeCase& c : cases) {
    // {"/p", "12x"} is traced as 2 args, first of length 2. The empty list needs its own branch
    // because c.args[0] would read past its end.
    SCOPED_TRACE(testing::PrintToString(c.args.size()) + " args, first of length " +
                 testing::PrintToString(c.args.empty() ? 0 : c.args[0].size()));
    RunRequest r = ParseRunMode(c.args);
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.preview_parent, c.parent);
  }
}

}  // namespace
}  // namespace kumoyomi
