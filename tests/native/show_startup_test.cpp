/*
 * Checks what the show does between its creation and its first frame, and how it lets go of it all
 * at the end. Most tests prepare the fake host's files, call Create and read the fields, textures,
 * log and trace; the order tests let several recorders write to one shared list. A picture missing
 * from the archive stops start-up with GraphicsFatal, while a damaged picture or unreadable
 * settings leave one log line and start-up goes on. Files and settings have to be in place before
 * Create, because start-up reads them there.
 */
#include <gtest/gtest.h>

#include "codec/bmp.h"
#include "platform/recording_music.h"
#include "saver/archive/qda_writer.h"
#include "saver/show/picture_loads.h"
#include "tests/native/show_test_fixture.h"

namespace kumoyomi::testing {
namespace {

using StartupTest = ShowFixture;

// Gives the place of the first match. A call that is missing is reported by name and yields the
// list's size, so the caller goes on and later comparisons may fail as well.
size_t IndexOf(const std::vector<std::string>& calls, const std::string& call) {
  auto it = std::find(calls.begin(), calls.end(), call);
  EXPECT_NE(it, calls.end()) << call;
  return static_cast<size_t>(it - calls.begin());
}

// Texture ids are handed out in the order of creation, so comparing each id with its place in this
// list checks the whole sequence. A text comes directly before its panel. A texture added to
// start-up has to be added here at the same place.
TEST_F(StartupTest, MakesEveryTextureInItsOrder) {
  KumoyomiShowImpl& s = Create();
  std::vector<const Texture*> order;
  for (Texture* t : s.CharTextures) order.push_back(t);
  for (int j = 0; j < 9; ++j) order.insert(order.end(), {s.MeaningTextures[j], s.MeaningPanels[j]});
  for (int k = 0; k < 3; ++k) order.insert(order.end(), {s.ReadingTextures[k], s.ReadingPanels[k]});
  order.insert(order.end(), {s.BgmMessageTexture, s.BgmMessagePanel, s.CtrlHintTexture, s.CtrlHintPanel,
                             s.BackgroundTexture});
  for (Texture* t : s.BallTextures) order.push_back(t);
  order.insert(order.end(), {s.SharkTexture, s.ExplosionTexture, s.Point1Texture, s.Point2Texture});
  for (Texture* t : s.NumberTextures) order.push_back(t);
  order.insert(order.end(), {s.ClockTexture, s.PassWordHintTexture, s.PassWordHintPanel, s.CapsLockHintTexture,
                             s.CapsLockHintPanel});

  // The count comes first: a texture too many at the end would not disturb the ids before it.
  ASSERT_EQ(graphics.texture_count(), order.size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i]->id(), static_cast<int>(i)) << i;
}

TEST_F(StartupTest, StepsComeInTheirOrder) {
  std::vector<std::string> calls;
  // Host, graphics and sound write to the same list, which is what makes their calls comparable.
  // It has to be connected before Create, as start-up runs there.
  host.calls = graphics.calls = sound.calls = &calls;
  KumoyomiShowImpl& s = Create();
  const std::string data = "C:\\WINDOWS\\KumoyomiSaverData\\";
  const size_t cursor = IndexOf(calls, "ShowCursor 0");
  const size_t period = IndexOf(calls, "TimeBeginPeriod");
  const size_t writer = IndexOf(calls, "CreateTextWriter ＭＳ Ｐゴシック 21px");
  const size_t first_texture = IndexOf(calls, "CreateTexture 0");
  const size_t background = IndexOf(calls, "CreateTexture " + std::to_string(s.BackgroundTexture->id()));
  const size_t archive = IndexOf(calls, "ReadFile " + data + "data.qda");
  const size_t explosion = IndexOf(calls, "CreateTexture " + std::to_string(s.ExplosionTexture->id()));
  const size_t settings = IndexOf(calls, "ReadFile " + Utf16ToUtf8(kSettingsFile));
  const size_t point1 = IndexOf(calls, "CreateTexture " + std::to_string(s.Point1Texture->id()));
  const size_t clock_bitmap = IndexOf(calls, "CreateBitmap 480x480");
  const size_t last_number = IndexOf(calls, "CreateTexture " + std::to_string(s.NumberTextures[11]->id()));
  const size_t clock = IndexOf(calls, "CreateTexture " + std::to_string(s.ClockTexture->id()));
  const size_t hit = IndexOf(calls, "LoadWave " + std::to_string(kHit) + " " + data + "hit.wav");
  const size_t seikai = IndexOf(calls, "LoadWave " + std::to_string(kSeikai) + " " + data + "seikai.wav");
  const size_t idioms = IndexOf(calls, "ReadFile " + Utf16ToUtf8(kIdiomFile));
  // Just the relative order of these steps is checked; other calls may come between them. The
  // settings are read after the explosion picture and before the first clock hand, and the idiom
  // file comes last, after both sounds.
  const std::vector<size_t> in_order = {cursor,   period, writer, first_texture, background, archive, explosion,
                                        settings, point1, last_number, clock_bitmap, clock, hit, seikai, idioms};
  EXPECT_TRUE(std::is_sorted(in_order.begin(), in_order.end()));
  // One read serves the whole batch of pictures, although they go into many textures.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ReadFile " + data + "data.qda"), 1) << "the archive is read once";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ProcessMessages"), 0) << "no input during start-up";

  EXPECT_FALSE(host.cursor_visible);
  EXPECT_EQ(host.timer_periods, 1);
  // The fake clock does not advance during start-up, so both times are the starting value.
  EXPECT_EQ(s.StartTime, kClockStart);
  EXPECT_EQ(s.LastFrameTime, kClockStart);
  EXPECT_EQ(s.MouseStartX, -1);
  EXPECT_EQ(s.MouseStartY, -1);
  // ExeDir ends with a backslash and SettingsDir does not, which matters when a file name is
  // joined to either.
  EXPECT_EQ(s.ExeDir, u"C:\\WINDOWS\\");
  EXPECT_EQ(s.SettingsDir, u"C:\\MarlinBenchWorks\\KumoyomiSaverData");
  EXPECT_EQ(graphics.presents, 0u) << "nothing is drawn before the loop runs";
}

TEST_F(StartupTest, LoadsPicturesWithBlackSeeThrough) {
  KumoyomiShowImpl& s = Create();
  EXPECT_EQ(s.BackgroundTexture->Width(), 640);
  EXPECT_EQ(s.BackgroundTexture->Height(), 480);
  EXPECT_EQ(s.SharkTexture->Width(), 80);
  EXPECT_EQ(s.SharkTexture->Height(), 40);
  for (Texture* ball : s.BallTextures) {
    // The whole value is compared, so a see-through pixel has colour 0 as well as alpha 0. For the
    // disc the alpha alone is looked at.
    EXPECT_EQ(ball->pixels().at(0, 0), 0x00000000u) << "black corner is transparent";
    EXPECT_EQ(ball->pixels().at(16, 16) >> 24, 0xFFu) << "the disc is opaque";
  }
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s.NumberTextures[i]->Width(), 16);
  // The clock's texture exists after start-up but has no size yet.
  EXPECT_EQ(s.ClockTexture->Width(), 0);
  // The sixteen headings are ready for the shark step, keyed like the picture it shows.
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(s.SharkPictures[k].width, StandInPicture("same" + std::to_string(k) + ".bmp").width) << k;
    EXPECT_EQ(s.SharkPictures[k].at(0, 0), 0u) << k;
  }
  // The texture starts with heading 0, so the kept picture and the texture must agree pixel for
  // pixel.
  EXPECT_EQ(s.SharkPictures[0].argb, s.SharkTexture->pixels().argb);
  EXPECT_EQ(sound.waves[kHit], u"C:\\WINDOWS\\KumoyomiSaverData\\hit.wav");
  EXPECT_EQ(sound.waves[kSeikai], u"C:\\WINDOWS\\KumoyomiSaverData\\seikai.wav");
}

// The texture each picture goes into.
std::string TextureOf(const std::string& picture) {
  if (picture == "Haikei.bmp") return "background";
  // Keeps the word and one digit: "ball2.bmp" becomes "ball2".
  if (picture.rfind("ball", 0) == 0) return picture.substr(0, 5);
  // All sixteen headings go into one texture, one at a time.
  if (picture.rfind("same", 0) == 0) return "shark";
  if (picture == "bakuhatu.bmp") return "explosion";
  if (picture == "Point1.bmp") return "point1";
  if (picture == "Point2.bmp") return "point2";
  // Drops "No" in front and ".bmp" behind, six characters in all: "No11.bmp" has 8, which leaves
  // the 2 of "11" and gives "number11".
  return "number" + picture.substr(2, picture.size() - 6);
}

// Leaves out one picture at a time, from the first to the last that start-up loads, and checks
// that start-up stops exactly there. The error names the picture and the archive. What was loaded
// before stays loaded, and nothing after it is begun.
TEST_F(StartupTest, MissingPictureEndsStartUpAtThatPicture) {
  const std::vector<std::string> names = StartUpPictureNames();
  for (const std::string missing : {"Haikei.bmp", "ball2.bmp", "same0.bmp", "same9.bmp", "bakuhatu.bmp",
                                    "Point2.bmp", "No0.bmp", "No11.bmp"}) {
    SCOPED_TRACE(missing);
    // A new host and recorder for each picture, so that the texture count and the log begin at
    // zero and no archive is left from the case before.
    FakeHost fresh_host;
    RecordingGraphics fresh_graphics;
    std::vector<QDAPackEntry> entries;
    for (const std::string& name : names)
      if (name != missing) entries.push_back({name, EncodeBmp24(StandInPicture(name))});
    fresh_host.PutFile(std::u16string(kDataFolder) + u"data.qda", QDAPack(entries, /*compress=*/false));
    // The copy keeps the other services of the fixture and exchanges just the two that this test
    // looks into.
    ShowServices s = services;
    s.host = &fresh_host;
    s.graphics = &fresh_graphics;
    KumoyomiShow fresh(s);
    try {
      fresh.FormCreate();
      // Records the failure without leaving the loop, so the remaining pictures are still tried.
      ADD_FAILURE() << "start-up went on";
    } catch (const GraphicsFatal& e) {
      // rfind with position 0 can match at the start alone, so this compares the beginning of the
      // line and leaves the rest of it free.
      EXPECT_EQ(e.line.rfind(missing + " ＠ C:\\WINDOWS\\KumoyomiSaverData\\data.qda" + "からの、読み込みエラー", 0), 0u)
          << e.line;
      EXPECT_NE(e.line.find(missing), std::string::npos);
    }
    // The failing picture's texture is the last one made; every picture before it is loaded.
    const int last = static_cast<int>(fresh_graphics.texture_count()) - 1;
    EXPECT_EQ(fresh.impl().TextureName(last), TextureOf(missing));
    for (const std::string& name : names) {
      if (name == missing) break;
      // The headings share a texture, so its width would say nothing about a single one of them.
      if (name.rfind("same", 0) == 0) continue;
      for (int id = 0; id <= last; ++id) {
        if (fresh.impl().TextureName(id) != TextureOf(name)) continue;
        EXPECT_GT(fresh_graphics.texture(id).Width(), 0) << name;
      }
    }
    EXPECT_EQ(fresh_graphics.log_lines.size(), 1u);
  }
}

// Without the archive the first picture wanted is the one that fails, and the error has the same
// form as for a picture missing from it.
TEST_F(StartupTest, MissingArchiveEndsStartUpAtTheBackground) {
  host.RemoveFile(std::u16string(kDataFolder) + u"data.qda");
  try {
    Create();
    FAIL() << "start-up went on";
  } catch (const GraphicsFatal& e) {
    EXPECT_EQ(e.line.rfind("Haikei.bmp ＠ C:\\WINDOWS\\KumoyomiSaverData\\data.qdaからの、読み込みエラー", 0), 0u) << e.line;
  }
}

// An entry that is present but does not begin as a BMP is treated differently from a missing one:
// it is logged, its texture stays at width 0 and the next ball is loaded as usual. The hundred
// bytes of 'x' stand where ball1.bmp should be.
TEST_F(StartupTest, PictureWithoutBmpSignatureIsLoggedAndLeftEmpty) {
  std::vector<QDAPackEntry> entries;
  for (const std::string& name : StartUpPictureNames())
    entries.push_back({name, name == "ball1.bmp" ? std::vector<uint8_t>(100, 'x') : EncodeBmp24(StandInPicture(name))});
  host.PutFile(std::u16string(kDataFolder) + u"data.qda", QDAPack(entries, /*compress=*/false));
  KumoyomiShowImpl& s = Create();
  EXPECT_EQ(graphics.log_lines, std::vector<std::string>{"不正なBMPファイルです"});
  EXPECT_EQ(s.BallTextures[1]->Width(), 0);
  EXPECT_GT(s.BallTextures[2]->Width(), 0);
}

// The first column starts at X equal to the screen height, and the others follow 35 apart: at 600
// the second is at 635. The rows do not depend on the height: 23, then 120 further down for each
// row.
TEST_F(StartupTest, AnswerSlotsFollowTheScreenHeight) {
  struct Case { int height; int x[4]; int y[3]; };
  for (const Case& c : {Case{480, {480, 515, 550, 585}, {23, 143, 263}}, Case{600, {600, 635, 670, 705}, {23, 143, 263}}}) {
    // Has to be set before Create, which works out the slots from it.
    host.screen_height = c.height;
    KumoyomiShowImpl& s = Create();
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(s.Kaitoran[r][col].X, c.x[col]);
        EXPECT_EQ(s.Kaitoran[r][col].Y, c.y[r]);
      }
  }
}

TEST_F(StartupTest, SettingsAtStart) {
  struct Case {
    const char16_t* ini;  // nullptr: no file
    bool clock, second;
    std::u16string face;
  };
  // No file at all hides the clock, but a file without the key shows it, so the two must not be
  // treated alike. A font is taken when its name matches an installed one exactly; otherwise the
  // default face is used and start-up goes on.
  const Case cases[] = {
      {nullptr, false, false, u"ＭＳ Ｐゴシック"},
      {u"[Imi]\r\nHyoji=1\r\n", true, false, u"ＭＳ Ｐゴシック"},  // no [Clock]: clock shown
      {u"[Clock]\r\nVisible=0\r\nSecondVisible=1\r\n", false, false, u"ＭＳ Ｐゴシック"},
      {u"[Clock]\r\nVisible=1\r\nSecondVisible=1\r\n", true, true, u"ＭＳ Ｐゴシック"},
      {u"[Font]\r\nName=ＭＳ ゴシック\r\n", true, false, u"ＭＳ ゴシック"},
      {u"[Font]\r\nName=arial\r\n", true, false, u"ＭＳ Ｐゴシック"},  // case differs: no match
      {u"[Font]\r\nName=Wingdings\r\n", true, false, u"ＭＳ Ｐゴシック"},  // not installed
      {u"[Font]\r\nName=@ＭＳ ゴシック\r\n", true, false, u"ＭＳ Ｐゴシック"},  // vertical: as if missing
  };
  // Installs the vertical face, so that its case is refused for the @ in its name and not because
  // the font is absent.
  host.font_names.push_back(u"@ＭＳ ゴシック");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini ? Utf16ToUtf8(c.ini) : "no file");
    // Removes the file of the case before, or the case without a file would read it.
    host.RemoveFile(kSettingsFile);
    if (c.ini) host.PutFile(kSettingsFile, Sjis(c.ini));
    // The trace grows with each Create, and the count below expects a single face line.
    trace.lines.clear();
    KumoyomiShowImpl& s = Create();
    // Once, with the face the ball writer uses.
    EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "0 face " + Utf16ToUtf8(c.face)), 1);
    EXPECT_EQ(s.ClockVisible, c.clock);
    EXPECT_EQ(s.SecondHandVisible, c.second);
    // The cast reaches the fake's font, which shows what the writer was asked for. Both writers
    // must have the same face; the small one has 10 points.
    EXPECT_EQ(dynamic_cast<FakeTextWriter*>(s.TextWriter)->font().face, c.face);
    EXPECT_EQ(dynamic_cast<FakeTextWriter*>(s.SmallTextWriter)->font().face, c.face);
    EXPECT_EQ(dynamic_cast<FakeTextWriter*>(s.SmallTextWriter)->font().point_size, 10);
  }
}

TEST_F(StartupTest, UnreadableSettingsAreNotTakenForAnEmptyFile) {
  // An empty file would show the clock (its key is missing); a file held by another program is
  // gone by as a missing one, with one line in the log.
  host.PutFile(kSettingsFile, {});
  // The file still exists but cannot be read, which sets this case apart from a missing file.
  host.MakeUnreadable(kSettingsFile);
  KumoyomiShowImpl& s = Create();
  EXPECT_FALSE(s.ClockVisible);
  EXPECT_FALSE(s.SecondHandVisible);
  EXPECT_EQ(s.PassWordEntry.Form, PassWordForm::kNone);
  // Comparing the whole list also demands that nothing else was logged.
  EXPECT_EQ(graphics.log_lines, std::vector<std::string>{UnreadableSettingsLogLine(kSettingsFile)});
  EXPECT_NE(graphics.log_lines[0].find("settei.ini を読めません"), std::string::npos);
}

TEST_F(StartupTest, ASettingsFilePastTheLimitIsReadToItAndSaysSoOnce) {
  std::string text = "[Clock]\r\nVisible=1\r\n";
  // The padding alone is as long as the limit, so [Imi] begins 20 bytes beyond it, after the two
  // lines in front. The clock setting lies before the limit and is still read, as ClockVisible
  // shows.
  text.append(kShowSettingsLimitBytes, '\n');
  text += "[Imi]\r\nHyoji=1\r\n";
  host.PutFile(kSettingsFile, std::vector<uint8_t>(text.begin(), text.end()));
  KumoyomiShowImpl& s = Create();
  EXPECT_TRUE(s.ClockVisible);
  RunFrames(30);  // the deferred start reads it again: no second line
  EXPECT_TRUE(s.DeferredDone);
  EXPECT_FALSE(s.MeaningAlways) << "past the limit";
  EXPECT_EQ(graphics.log_lines, std::vector<std::string>{OversizedSettingsLogLine(kSettingsFile)});
}

// The first game is dealt during start-up and leaves two trace lines, the face and then the deal.
// The expected line is built from the fields, so the trace and the state cannot tell different
// stories.
TEST_F(StartupTest, FirstGameIsDealtAndItsMessagesWritten) {
  KumoyomiShowImpl& s = Create();
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_EQ(trace.lines[0], "0 face ＭＳ Ｐゴシック");
  // "0 deal 0=<n>:<idiom> 1=<n>:<idiom> 2=<n>:<idiom> balls=<12 characters>"
  std::string expected = "0 deal";
  std::u16string all;
  for (int k = 0; k < 3; ++k) {
    expected += " " + std::to_string(k) + "=" + std::to_string(s.Draw->GameNumbers[k]) + ":" +
                Utf16ToUtf8(s.Draw->GameIdioms[k]);
    all += s.Draw->GameIdioms[k];
  }
  std::u16string balls;
  for (int j = 0; j < 12; ++j) balls += s.Draw->BallChars[j];
  EXPECT_EQ(trace.lines[1], expected + " balls=" + Utf16ToUtf8(balls));
  // Sorting both compares the characters without regard to order: the balls carry exactly the
  // twelve characters of the three idioms, repeated ones as often as they occur. It has to come
  // after the trace check, which needs the balls in their dealt order.
  std::sort(all.begin(), all.end());
  std::sort(balls.begin(), balls.end());
  EXPECT_EQ(all, balls);

  // A second writer with the same font measures the expected widths, at 10 points for the messages
  // and at its own size for the balls. A text's texture is 3 pixels wider than the text.
  FakeTextWriter small(FontSpec{});
  small.SetPointSize(10);
  EXPECT_EQ(s.CtrlHintTexture->Width(), small.TextWidth(kCtrlHintText) + 3);
  EXPECT_EQ(s.CtrlHintPanel->pixels().at(0, 0), kHintPanelColor);
  EXPECT_EQ(s.BgmMessageTexture->Width(), small.TextWidth(kBgmSettingUpText) + 3);
  EXPECT_EQ(s.BgmMessagePanel->pixels().at(0, 0), kBgmPanelColor);
  FakeTextWriter ball_writer(FontSpec{});
  for (int j = 0; j < 12; ++j)
    EXPECT_EQ(s.CharTextures[j]->Width(), ball_writer.TextWidth(s.Draw->BallChars[j]) + 3);
}

// Starting twice from the same seed must deal the same idioms and the same balls, so that a run
// can be repeated from its seed.
TEST_F(StartupTest, SeedReproducesTheDeal) {
  Create();
  const std::string first = trace.lines.at(1);
  trace.lines.clear();
  Create();
  EXPECT_EQ(trace.lines.at(1), first);
}

TEST_F(StartupTest, DestroyReleasesInOrderAndRestoresCursorAndTimer) {
  RecordingMp3 mp3;
  // Handed over before Create, so that the show has an MP3 library to release at the end.
  services.mp3 = &mp3;
  Create();
  std::vector<std::string> calls;
  // Connected after Create, so the list holds the calls of the ending alone.
  host.calls = graphics.calls = sound.calls = mp3.calls = &calls;
  show->FormDestroy();
  // A second call must do nothing: the list below is compared whole, so a repeated release would
  // show up in it.
  show->FormDestroy();
  EXPECT_TRUE(host.cursor_visible);
  EXPECT_EQ(host.timer_periods, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"TimeEndPeriod", "ReleaseResources", "ReleaseWaves", "vbmp3_free",
                                             "ShowCursor 1"}))
      << "timer first, then pictures and writers, sounds, the MP3 library, the cursor last; once";
  EXPECT_EQ(graphics.texture_count(), 0u);
}

TEST_F(StartupTest, PicturesLoadAfterStartUpFromTheArchiveOnDisk) {
  KumoyomiShowImpl& s = Create();
  std::vector<std::string> calls;
  host.calls = &calls;
  // Made by the test itself, so loading into it cannot be mistaken for something start-up did.
  Texture* later = graphics.CreateTexture();
  s.LoadPicture(*later, "ball2.bmp");
  EXPECT_EQ(later->Width(), StandInPicture("ball2.bmp").width);
  EXPECT_EQ(later->pixels().at(0, 0), 0u);
  EXPECT_EQ(later->pixels().at(16, 16) >> 24, 0xFFu);
  // A single read, made by this load: the archive is opened again when needed. The black corner is
  // keyed here as it is during start-up.
  EXPECT_EQ(calls, std::vector<std::string>{"ReadFile C:\\WINDOWS\\KumoyomiSaverData\\data.qda"})
      << "start-up does not keep the archive's bytes";
  // And so a later load sees the archive as it is now.
  host.RemoveFile(std::u16string(kDataFolder) + u"data.qda");
  // With the file gone a late load fails in the same way as at start-up, which shows that no copy
  // of the picture was used.
  EXPECT_THROW(s.LoadPicture(*later, "ball2.bmp"), GraphicsFatal);
}

}  // namespace
}  // namespace kumoyomi::testing
