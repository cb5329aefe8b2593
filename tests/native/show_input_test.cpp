#include <gtest/gtest.h>

#include <algorithm>

#include "base/sha256.h"
#include "saver/settings/password.h"
#include "saver/settings/profile_text.h"
#include "tests/native/show_test_fixture.h"

namespace kumoyomi::testing {
namespace {

using InputTest = ShowFixture;

TEST_F(InputTest, AnyKeyOtherThanTheClocksCtrlClosesTheShowOnce) {
  for (uint16_t key : {uint16_t{0x41}, uint16_t{0x1B}, uint16_t{0x2E}, uint16_t{0x10}}) {
    Create();
    // The host outlives the shows made in this loop and its counter keeps growing, so the check
    // compares with the count taken after Create.
    const int closes = host.close_calls;
    show->FormKeyDown(key, false);
    EXPECT_TRUE(show->Closing());
    show->FormKeyPress(u'a');
    show->FormKeyDown(key, false);
    EXPECT_EQ(host.close_calls, closes + 1);
    EXPECT_EQ(trace.lines.back(), "0 close key");
  }
}

// Ctrl closes nothing while it still has a hidden clock to show; once the clock is visible, by
// Ctrl or by the settings, it acts like the other keys.
TEST_F(InputTest, CtrlShowsTheClockOnceAndThenClosesLikeAnyKey) {
  struct Case { const char16_t* settings; std::vector<uint16_t> keys; bool clock_on; bool closes; };
  const Case cases[] = {
      {nullptr, {0x11}, true, false},                         // hidden clock: a minute of clock
      {nullptr, {0x11, 0x11}, true, true},                    // a second press (or the key repeating)
      {nullptr, {0x11, 0x41}, true, true},
      {u"[Clock]\r\nVisible=1\r\n", {0x11}, false, true},  // shown by the settings: Ctrl ends the show
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    // The settings must be in place before Create, and a null entry has to remove the file that an
    // earlier case may have left.
    if (c.settings) host.PutFile(kSettingsFile, Sjis(c.settings));
    else host.RemoveFile(kSettingsFile);
    KumoyomiShowImpl& s = Create();
    // Moves the clock away from the show's start, so that CtrlClockStart can match only if it was
    // taken at the key press.
    host.Advance(1234);
    for (uint16_t key : c.keys) show->FormKeyDown(key, key == 0x11);
    EXPECT_EQ(s.CtrlClockOn, c.clock_on);
    EXPECT_TRUE(s.ClockVisible);
    if (c.clock_on) {
      EXPECT_EQ(s.CtrlClockStart, host.now_ms);
    }
    EXPECT_EQ(show->Closing(), c.closes);
  }
}

// The limit holds for each axis by itself and 10 is still allowed: from (100, 100), a move to
// (110, 110) is about 14 pixels along the diagonal and stays open, while (111, 100) is 11 on x and
// closes.
TEST_F(InputTest, MouseMovesMoreThan10PixelsClose) {
  struct Case { int x, y; bool closes; };
  const Case cases[] = {{110, 110, false}, {90, 90, false}, {111, 100, true}, {89, 100, true},
                        {100, 111, true},  {100, 89, true}, {105, 95, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    KumoyomiShowImpl& s = Create();
    show->FormMouseMove(100, 100);  // the first event only records where the mouse is
    EXPECT_FALSE(show->Closing());
    EXPECT_EQ(std::make_pair(s.MouseStartX, s.MouseStartY), std::make_pair(100, 100));
    show->FormMouseMove(c.x, c.y);
    EXPECT_EQ(show->Closing(), c.closes);
    // The start position stays where the first event put it, so slow drift adds up instead of
    // being measured from the last event.
    EXPECT_EQ(std::make_pair(s.MouseStartX, s.MouseStartY), std::make_pair(100, 100));
  }
}

TEST_F(InputTest, FirstMouseEventNeverCloses) {
  Create();
  // A position far from (0, 0): a start position that merely defaulted to zero would close the
  // show here. The second event is 4 and 9 pixels away, within the limit on both axes.
  show->FormMouseMove(639, 479);
  EXPECT_FALSE(show->Closing());
  show->FormMouseMove(635, 470);
  EXPECT_FALSE(show->Closing());
}

TEST_F(InputTest, InputArrivesInTheFrameAndTheFrameFinishes) {
  Create();
  // The key arrives from inside the second frame: the show is still open after the first RunFrames
  // and closing after the next.
  host.At(kClockStart + 50, [this] { show->FormKeyDown(0x20, false); });
  RunFrames(1);
  EXPECT_FALSE(show->Closing());
  RunFrames(1);
  EXPECT_TRUE(show->Closing());
  EXPECT_TRUE(host.closed);
  EXPECT_EQ(graphics.presents, 2u) << "the frame that handled the key was still presented";
  show->FormDestroy();
  EXPECT_TRUE(host.cursor_visible);
  EXPECT_EQ(host.timer_periods, 0);
}

TEST_F(InputTest, MouseClosesWithCauseInTheTrace) {
  Create();
  show->FormMouseMove(100, 100);
  show->FormMouseMove(100, 111);
  EXPECT_EQ(trace.lines.back(), "0 close mouse");
}

class ExitPasswordTest : public ShowFixture {
 protected:
  // The texture size a hint line gets: the small writer's text and the panel's margin.
  static std::pair<int, int> HintSize(const char16_t* text) {
    FakeTextWriter small(FontSpec{});
    small.SetPointSize(10);
    return {small.TextWidth(text) + 3, small.TextHeight(text)};
  }
  // settei.ini with the exit password "kumo7" in force: in the PBKDF2 form as the dialog
  // registers it (few iterations, for speed), the salted SHA-256 form of the previous
  // version or the legacy form of earlier installations.
  void PassWord(PassWordForm form) {
    ProfileText ini;
    ini.WriteBool(u"Clock", u"Visible", false);
    ini.WriteBool(u"PassWord", u"Use", true);
    const std::string word = "kumo7";
    const std::array<uint8_t, 16> salt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    if (form == PassWordForm::kLegacy) {
      ini.WriteInteger(u"PassWord", u"ChrCount", int32_t(word.size()));
      for (size_t i = 0; i < word.size(); ++i) {
        const std::string key = std::to_string(i);
        ini.WriteInteger(u"PassWord", std::u16string(key.begin(), key.end()), word[i] + LegacyOffset);
      }
    } else if (form == PassWordForm::kSafe) {
      std::vector<uint8_t> input(salt.begin(), salt.end());
      input.insert(input.end(), word.begin(), word.end());
      const std::string salt_hex = ToLowerHex(salt), hash_hex = ToLowerHex(Sha256(input));
      ini.WriteInteger(u"PassWord", u"ChrCount", int32_t(word.size()));
      ini.WriteString(u"PassWord", u"Salt", std::u16string(salt_hex.begin(), salt_hex.end()));
      ini.WriteString(u"PassWord", u"Hash", std::u16string(hash_hex.begin(), hash_hex.end()));
    } else {
      StorePassWord(ini, word, salt, 1000);
    }
    const std::string bytes = ini.Bytes();
    host.PutFile(kSettingsFile, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }

  // The checks that run beside the frames (the PBKDF2 form) are done and the next frame has
  // taken their outcome.
  void Settle() {
    if (!impl().PassWordChecks) return;
    impl().PassWordChecks->WaitIdle();
    RunFrames(1);
  }

  // Types text: each character a key down and its character, as the keyboard sends them;
  // '⌦' stands for the Delete key, which has no character. Returns how many characters
  // had been typed when the show started closing (0: it did not).
  // Settles after each character, as a typist slower than a check would.
  size_t Type(const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'⌦') {
        show->FormKeyDown(0x2E, false);
        continue;
      }
      show->FormKeyDown(0x41, false);
      show->FormKeyPress(text[i]);
      Settle();
      if (show->Closing()) return i + 1;
    }
    return 0;
  }
};

TEST_F(ExitPasswordTest, OnlyTheWholeTypingSinceDeleteEndsTheShow) {
  struct Case { const char16_t* typed; size_t closes_at; };
  const Case cases[] = {
      {u"kumo7", 5},
      {u"kumo7xyz", 5},         // at its last character, before the extra ones
      {u"xkumo7", 0},           // a wrong character stays in the typing
      {u"xkumo7⌦kumo7", 12},    // Delete starts the typing over
      {u"kum\bkumo7", 0},       // Backspace is a character like any other
      {u"\x1B\rkumo7", 0},      // Escape and Enter too
      {u"KUMO7", 0},
      {u"kumo", 0},
      {u"あkumo7", 0},          // outside ASCII: never part of a password
      {u"ｋｕｍｏ７", 5},       // an input method in full-width mode
      {u"ｋuｍo７", 5},
      {u"ＫＵＭＯ７", 0},       // full-width capitals are still capitals
      {u"　kumo7", 0},          // the ideographic space is no character of a password
      {u"kumo7", 5},
  };
  for (PassWordForm form : {PassWordForm::kPbkdf2, PassWordForm::kSafe, PassWordForm::kLegacy}) {
    for (const Case& c : cases) {
      const std::u16string typed = c.typed;
      SCOPED_TRACE(::testing::Message() << static_cast<int>(form) << " " << Utf16ToUtf8(c.typed));
      PassWord(form);
      Create();
      ASSERT_EQ(impl().PassWordEntry.Form, form);
      EXPECT_EQ(Type(typed), c.closes_at);
      if (c.closes_at) {
        EXPECT_TRUE(trace.lines.back().ends_with(" close password")) << trace.lines.back();
      }
    }
  }
}

// The PBKDF2 check runs beside the frames: the character that completes the password returns
// at once, and a later frame closes the show, whatever was typed in between.
TEST_F(ExitPasswordTest, ThePbkdf2CheckEndsTheShowFromALaterFrame) {
  struct Case { const char16_t* typed; bool closes; };
  const Case cases[] = {
      {u"kumo7", true},
      {u"kumo7xyz", true},          // typed on while the check ran
      {u"kumoX⌦kumo7", true},       // a wrong one still being checked does not lose the right one
      {u"kumo7⌦kumoX", true},       // the password was typed: Delete after it takes nothing back
      {u"kumoX", false},
      {u"kumoX⌦kumoY⌦xkumo7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.typed));
    PassWord(PassWordForm::kPbkdf2);
    const size_t first_line = trace.lines.size();
    KumoyomiShowImpl& s = Create();
    for (char16_t ch : std::u16string(c.typed)) {
      if (ch == u'⌦') {
        show->FormKeyDown(0x2E, false);
      } else {
        show->FormKeyDown(0x41, false);
        show->FormKeyPress(ch);
      }
    }
    EXPECT_FALSE(show->Closing()) << "the input handler never waits for the check";
    s.PassWordChecks->WaitIdle();
    EXPECT_FALSE(show->Closing()) << "the outcome is taken by a frame";
    RunFrames(1);
    EXPECT_EQ(show->Closing(), c.closes);
    RunFrames(1);
    EXPECT_EQ(std::count_if(trace.lines.begin() + first_line, trace.lines.end(),
                            [](const std::string& l) { return l.ends_with(" close password"); }),
              c.closes ? 1 : 0);
  }
}

// A wrong password of the right length shows the hint once its check has failed, not while
// it runs (a right one would have it flash before the show closes).
TEST_F(ExitPasswordTest, AFailedPbkdf2CheckShowsTheHintFromItsFrame) {
  PassWord(PassWordForm::kPbkdf2);
  KumoyomiShowImpl& s = Create();
  for (char16_t ch : std::u16string(u"kumo")) show->FormKeyPress(ch);
  ASSERT_TRUE(s.PassWordHintVisible) << "a short typing shows it at once, as before";
  s.PassWordHintVisible = false;
  show->FormKeyPress(u'X');
  EXPECT_FALSE(s.PassWordHintVisible);
  s.PassWordChecks->WaitIdle();
  RunFrames(1);
  EXPECT_TRUE(s.PassWordHintVisible);
  EXPECT_FALSE(show->Closing());
}

// The full-width block's ends, and the characters just outside it.
TEST_F(ExitPasswordTest, FullWidthFormsAreCollectedAsTheirAscii) {
  PassWord(PassWordForm::kSafe);
  Create();
  Type(u"！～\uFF00\uFF5F");
  EXPECT_EQ(impl().TypedKeys, std::string("!~\x80\x80"));
}

// The password is case-sensitive: while the hint shows and Caps Lock is on, a second line under
// it says so, and goes when Caps Lock goes off.
TEST_F(ExitPasswordTest, CapsLockIsNamedUnderTheHint) {
  PassWord(PassWordForm::kSafe);
  KumoyomiShowImpl& s = Create();
  const auto [w, h] = HintSize(kCapsLockHintText);
  EXPECT_EQ(s.CapsLockHintTexture->Width(), w);
  host.caps_lock = true;
  RunFrames(1);
  EXPECT_TRUE(Drawn("capslockhint").empty()) << "only with the password hint";
  show->FormKeyDown(0x41, false);
  RunFrames(1);
  const std::vector<std::string> names = SceneNames();
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
            (std::vector<std::string>{"passwordhintpanel", "passwordhint", "capslockhintpanel", "capslockhint"}));
  const QueuedSprite hint = Drawn("passwordhint").at(0);
  EXPECT_EQ(Drawn("capslockhint").at(0),
            (QueuedSprite{s.CapsLockHintTexture->id(), hint.x, hint.y + hint.h + 2, w, h, kHintTextColor}));
  RunFrames(3);
  EXPECT_EQ(std::count_if(trace.lines.begin(), trace.lines.end(),
                          [](const std::string& l) { return l.ends_with(" hint capslock"); }),
            1);
  host.caps_lock = false;
  RunFrames(1);
  EXPECT_TRUE(Drawn("capslockhint").empty());
  EXPECT_FALSE(Drawn("passwordhint").empty());
}

TEST_F(ExitPasswordTest, KeysAndTheMouseDoNotEndTheShowButCtrlStillShowsTheClock) {
  PassWord(PassWordForm::kSafe);
  KumoyomiShowImpl& s = Create();
  for (uint16_t key : {uint16_t{0x1B}, uint16_t{0x0D}, uint16_t{0x73}, uint16_t{0x41}}) show->FormKeyDown(key, false);
  show->FormMouseMove(100, 100);
  show->FormMouseMove(400, 300);
  show->FormMouseMove(111, 100);
  EXPECT_FALSE(show->Closing());
  show->FormKeyDown(0x11, true);
  EXPECT_TRUE(s.ClockVisible && s.CtrlClockOn);
  show->FormKeyDown(0x11, true);
  EXPECT_FALSE(show->Closing());
}

TEST_F(ExitPasswordTest, InputThatThePasswordStopsShowsTheHint) {
  // 'k' key down, 'c' character, 'm' mouse move to (a, b).
  struct Input { char kind; int a, b = 0; };
  struct Case { const char* what; bool password; std::vector<Input> inputs; bool hint; };
  const Case cases[] = {
      {"Enter", true, {{'k', 0x0D}}, true},
      {"a character", true, {{'c', u'x'}}, true},
      {"Escape and its character", true, {{'k', 0x1B}, {'c', 0x1B}}, true},
      {"Ctrl once the clock shows", true, {{'k', 0x11}, {'k', 0x11}}, true},
      {"the mouse beyond 10 pixels", true, {{'m', 100, 100}, {'m', 111, 100}}, true},
      {"Delete starts the typing over", true, {{'k', 0x2E}}, false},
      {"Ctrl shows the clock", true, {{'k', 0x11}}, false},
      {"the mouse within 10 pixels", true, {{'m', 100, 100}, {'m', 110, 90}, {'m', 90, 110}}, false},
      {"no password: a key ends the show", false, {{'k', 0x0D}}, false},
      {"no password: a character", false, {{'c', u'x'}}, false},
      {"no password: the mouse", false, {{'m', 100, 100}, {'m', 111, 100}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.password) PassWord(PassWordForm::kSafe);
    else host.RemoveFile(kSettingsFile);
    KumoyomiShowImpl& s = Create();
    trace.lines.clear();
    for (const Input& in : c.inputs) {
      if (in.kind == 'k') show->FormKeyDown(static_cast<uint16_t>(in.a), in.a == 0x11);
      if (in.kind == 'c') show->FormKeyPress(static_cast<char16_t>(in.a));
      if (in.kind == 'm') show->FormMouseMove(in.a, in.b);
    }
    EXPECT_EQ(s.PassWordHintVisible, c.hint);
    EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "0 hint password"), c.hint ? 1 : 0);
    EXPECT_EQ(show->Closing(), !c.password);
    if (!c.password) {
      EXPECT_EQ(s.PassWordHintTexture->Width(), 0) << "rendered without a password";
    }
  }
}

TEST_F(ExitPasswordTest, HintShowsFiveSecondsAfterTheLastStoppedInputAboveThePool) {
  PassWord(PassWordForm::kSafe);
  KumoyomiShowImpl& s = Create();
  const auto [w, h] = HintSize(kPassWordHintText);
  EXPECT_EQ(s.PassWordHintTexture->Width(), w);
  EXPECT_EQ(s.PassWordHintPanel->pixels().at(0, 0), kPassWordHintPanelColor);
  EXPECT_EQ(kPassWordHintPanelColor >> 24, 0xFFu) << "the dial's marks would show through the panel";
  RunFrames(1);
  EXPECT_TRUE(Drawn("passwordhint").empty());

  auto hint_at = [&](uint64_t ms) {
    RunUntil([&] { return host.now_ms >= ms; }, 1000);
    return !Drawn("passwordhint").empty();
  };
  const uint64_t key = host.now_ms;
  show->FormKeyDown(0x0D, false);
  RunFrames(1);
  // Drawn last, in the Ctrl hint's colours, centred over the pool and clear of the balls
  // (a ball's top stays below y 30) and of the answer column (x 480 on).
  const std::vector<std::string> names = SceneNames();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "passwordhintpanel");
  EXPECT_EQ(names.back(), "passwordhint");
  const int x = (480 - w) / 2;
  EXPECT_EQ(Drawn("passwordhintpanel").at(0), (QueuedSprite{s.PassWordHintPanel->id(), x, 5, w, h, kOpaqueWhite}));
  EXPECT_EQ(Drawn("passwordhint").at(0), (QueuedSprite{s.PassWordHintTexture->id(), x, 5, w, h, kHintTextColor}));
  EXPECT_GT(x, 0);
  EXPECT_LE(x + w, 480);
  EXPECT_LE(5 + h, 30);

  EXPECT_TRUE(hint_at(key + 3000));
  show->FormKeyPress(u'x');  // keeps it up
  const uint64_t again = host.now_ms;
  EXPECT_TRUE(hint_at(key + 5000 + 100));
  EXPECT_TRUE(hint_at(again + 5000 - 30));
  EXPECT_FALSE(hint_at(again + 5000 + 30));
  EXPECT_EQ(std::count_if(trace.lines.begin(), trace.lines.end(),
                          [](const std::string& l) { return l.ends_with(" hint password"); }),
            1);
  show->FormKeyDown(0x41, false);  // shown again, and traced again
  EXPECT_TRUE(hint_at(host.now_ms + 25));
  EXPECT_EQ(std::count_if(trace.lines.begin(), trace.lines.end(),
                          [](const std::string& l) { return l.ends_with(" hint password"); }),
            2);
}

TEST_F(ExitPasswordTest, LongTypingKeepsTheCheckSmallAndDeleteStillWorks) {
  PassWord(PassWordForm::kSafe);
  KumoyomiShowImpl& s = Create();
  // A key held for an hour repeats about 100000 times.
  for (int i = 0; i < 100000; ++i) show->FormKeyPress(u'k');
  EXPECT_FALSE(show->Closing());
  EXPECT_LE(s.TypedKeys.size(), 6u);
  EXPECT_EQ(Type(u"umo7"), 0u) << "the long typing still cannot end with a match";
  show->FormKeyDown(0x2E, false);
  EXPECT_TRUE(s.TypedKeys.empty());
  EXPECT_EQ(Type(u"kumo7"), 5u);
}

}  // namespace
}  // namespace kumoyomi::testing
