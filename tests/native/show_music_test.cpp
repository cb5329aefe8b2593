// Background music through the show object: the three modes, the folder scan, shuffled
// cycles, the end of a piece (MIDI asked every 40th frame, MP3 computed from the clock), the
// title line, a key during the scan, and MIDI files that MCI cannot open.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "base/music_tree.h"
#include "base/shorten_path.h"
#include "platform/recording_music.h"
#include "tests/native/show_test_fixture.h"

namespace kumoyomi::testing {
namespace {

namespace fs = std::filesystem;

class MusicTest : public ShowFixture {
 protected:
  MusicTest() {
    services.midi = &midi;
    services.mp3 = &mp3;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder per test and process: two runs of the suite at once (two checkouts) must not
    // share it.
    root = fs::path(::testing::TempDir()) / "kumoyomi_music" /
           (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // D:\ is this folder.
    host.MapFolder(u"D:\\", root);
  }
  ~MusicTest() override { fs::remove_all(root); }

  // An empty file at a path below D:\ ("Music/sub/a.mid").
  void Touch(const std::string& relative) {
    // Going through u8string makes the path read the bytes as UTF-8 whatever the system's narrow
    // encoding is, which the Japanese file names need.
    const fs::path p = root / fs::path(std::u8string(relative.begin(), relative.end()));
    fs::create_directories(p.parent_path());
    std::ofstream(p).put('x');
  }

  void Settings(const std::u16string& bgm) { host.PutFile(kSettingsFile, Sjis(u"[BGM]\r\n" + bgm)); }

  // A fresh D:\ holding files (empty ones), and the settings.
  void Lay(const std::vector<std::string>& files, const std::u16string& bgm) {
    // Starts from an empty folder, since a file of the case before would join the scan and change
    // the list of pieces.
    fs::remove_all(root);
    fs::create_directories(root);
    for (const std::string& f : files) Touch(f);
    Settings(bgm);
  }

  // Creates the show and runs frames until the deferred start has run.
  void StartMusic() {
    Create();
    // A failed ASSERT leaves this function only; the calling test carries on.
    ASSERT_TRUE(RunUntil([&] { return impl().DeferredDone; }, 100));
  }

  // The paths of the trace's "music" lines, in order.
  std::vector<std::string> Pieces(const std::string& event = "music") {
    std::vector<std::string> found;
    for (const std::string& l : trace.lines) {
      // A line is time, event, rest, split at the first two spaces. In "1020 music D:\a.mid" they
      // are at 4 and 10, so the event is the five characters from 5 and the path starts at 11. The
      // event is compared whole, so "music" does not pick up "music-error".
      const size_t a = l.find(' ');
      const size_t b = l.find(' ', a + 1);
      if (a != std::string::npos && b != std::string::npos && l.substr(a + 1, b - a - 1) == event)
        found.push_back(l.substr(b + 1));
    }
    return found;
  }
  // The ms field of the trace's "music" lines.
  std::vector<uint64_t> PieceTimes() {
    // Entries run parallel to those of Pieces(): the time at an index belongs to the piece at the
    // same index.
    std::vector<uint64_t> found;
    for (const std::string& l : trace.lines)
      if (l.find(" music ") != std::string::npos) found.push_back(std::stoull(l.substr(0, l.find(' '))));
    return found;
  }

  // The title texture holds exactly what TextToTexture makes of text.
  void ExpectTitle(const std::u16string& text) {
    // Renders the text with the show's own writer and compares pixels, so the check depends on the
    // wording and not on how the font looks.
    Texture expected(-1);
    impl().TextToTexture(expected, text, *impl().SmallTextWriter);
    EXPECT_EQ(impl().BgmMessageTexture->pixels().argb, expected.pixels().argb) << Utf16ToUtf8(text);
    EXPECT_EQ(impl().BgmMessageTexture->Width(), expected.Width());
  }

  RecordingMidi midi;
  RecordingMp3 mp3;
  fs::path root;
};

// Runs music start for each kind of setting and checks the exact calls the players get. Modes 0, 3
// and -1 do not touch the MP3 library, whereas 1 and 2 initialise it even when no piece can be
// played.
TEST_F(MusicTest, ModesOfMusicStart) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::optional<std::u16string> bgm;  // [BGM] keys; nothing: no settings file
    bool on, random;
    std::vector<std::string> midi_calls, mp3_calls;
  };
  // The close before the open belongs to every start of an MP3 piece here, the first one included.
  const std::vector<std::string> mp3_start = {"vbmp3_init", "vbmp3_close", "vbmp3_open D:\\song.mp3", "vbmp3_play"};
  // Extensions are matched exactly in a folder but not for a chosen file: SONG.MID and Song.Mp3
  // are skipped by the scan, yet Song.Mp3 plays when named in the settings. A folder with a single
  // piece leaves BgmRandom off.
  const Case cases[] = {
      {"no settings file", {"song.mid"}, std::nullopt, false, false, {}, {}},
      {"Settei 0", {"song.mid"}, u"Settei=0\r\nMusicName=D:\\song.mid\r\n", false, false, {}, {}},
      {"Settei 3", {"song.mid"}, u"Settei=3\r\nMusicName=D:\\song.mid\r\n", false, false, {}, {}},
      {"Settei -1", {"song.mid"}, u"Settei=-1\r\nMusicName=D:\\song.mid\r\n", false, false, {}, {}},
      {"Settei 1, no MusicName", {"song.mid"}, u"Settei=1\r\n", false, false, {}, {"vbmp3_init"}},
      {"Settei 1, empty MusicName", {"song.mid"}, u"Settei=1\r\nMusicName=\r\n", false, false, {}, {"vbmp3_init"}},
      {"Settei 1, missing file", {}, u"Settei=1\r\nMusicName=D:\\song.mid\r\n", false, false, {}, {"vbmp3_init"}},
      {"Settei 1, a folder named .mid", {"song.mid/x.txt"}, u"Settei=1\r\nMusicName=D:\\song.mid\r\n", false, false, {},
       {"vbmp3_init"}},
      {"Settei 1, MIDI", {"song.mid"}, u"Settei=1\r\nMusicName=D:\\song.mid\r\n", true, false,
       {"midi close", "midi open D:\\song.mid", "midi play"}, {"vbmp3_init"}},
      {"Settei 1, MP3", {"song.mp3"}, u"Settei=1\r\nMusicName=D:\\song.mp3\r\n", true, false, {}, mp3_start},
      {"Settei 1, Song.Mp3 (started by the check)", {"Song.Mp3"}, u"Settei=1\r\nMusicName=D:\\Song.Mp3\r\n", true,
       false, {}, {"vbmp3_init", "vbmp3_close", "vbmp3_open D:\\Song.Mp3", "vbmp3_play"}},
      {"Settei 2, missing folder", {}, u"Settei=2\r\nMusicFolda=D:\\Music\r\n", false, false, {}, {"vbmp3_init"}},
      {"Settei 2, empty MusicFolda", {"a.mid"}, u"Settei=2\r\nMusicFolda=\r\n", false, false, {}, {"vbmp3_init"}},
      {"Settei 2, no pieces", {"Music/SONG.MID", "Music/Song.Mp3", "Music/x.MP3", "Music/a.midi", "Music/readme.txt"},
       u"Settei=2\r\nMusicFolda=D:\\Music\r\n", false, false, {}, {"vbmp3_init"}},
      {"Settei 2, one piece plays as one file", {"Music/song.mp3", "Music/SONG.MID"},
       u"Settei=2\r\nMusicFolda=D:\\Music\\\r\n", true, false, {},
       {"vbmp3_init", "vbmp3_close", "vbmp3_open D:\\Music\\song.mp3", "vbmp3_play"}},
      {"Settei 2, two pieces", {"Music/a.mp3", "Music/b.mp3"}, u"Settei=2\r\nMusicFolda=D:\\Music\r\n", true, true, {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    fs::create_directories(root);
    for (const std::string& f : c.files) Touch(f);
    if (c.bgm)
      Settings(*c.bgm);
    else
      host.RemoveFile(kSettingsFile);
    // The recorders still hold the calls of the previous case, and the logs are compared whole.
    midi.log.clear();
    mp3.log.clear();
    trace.lines.clear();
    StartMusic();
    EXPECT_EQ(impl().BgmOn, c.on);
    EXPECT_EQ(impl().BgmRandom, c.random);
    EXPECT_EQ(midi.log, c.midi_calls);
    // In random mode the piece that comes first depends on the shuffle, so the empty list in that
    // row is not an expectation.
    if (!c.random) {
      EXPECT_EQ(mp3.log, c.mp3_calls);
    }
    // The title and its panel are drawn together, and only while music is on.
    EXPECT_EQ(Drawn("bgm").size(), c.on ? 1u : 0u);
    EXPECT_EQ(Drawn("bgmpanel").size(), c.on ? 1u : 0u);
    if (c.on) {
      ExpectTitle(ShortenPath(impl().BgmFile));
    }
  }
}

TEST_F(MusicTest, SongMp3AsTheChosenFileIsStartedByTheFirstCheckThroughVbmp3) {
  Touch("Song.Mp3");
  Settings(u"Settei=1\r\nMusicName=D:\\Song.Mp3\r\n");
  mp3.seconds[u"D:\\Song.Mp3"] = 10;
  std::vector<std::string> calls;
  // Both recorders write into one list, which is what makes the order between Present and the MP3
  // calls visible.
  mp3.calls = &calls;
  graphics.calls = &calls;
  StartMusic();
  // Music start only initialises the library; the check after the same frame's Present
  // hands the file to VBMP3.
  std::vector<std::string> seen;
  for (const std::string& c : calls)
    if (c == "Present" || c.rfind("vbmp3", 0) == 0) seen.push_back(c);
  // Frames shown before music start are cut off; the comparison begins at the initialisation.
  const auto init = std::find(seen.begin(), seen.end(), "vbmp3_init");
  ASSERT_NE(init, seen.end());
  EXPECT_EQ(std::vector<std::string>(init, seen.end()),
            (std::vector<std::string>{"vbmp3_init", "Present", "vbmp3_close", "vbmp3_open D:\\Song.Mp3", "vbmp3_play"}));
  EXPECT_TRUE(midi.log.empty());
  EXPECT_EQ(Pieces(), (std::vector<std::string>{"D:\\Song.Mp3"}));
}

TEST_F(MusicTest, FolderScanIsDepthFirstWithExactExtensions) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::u16string folder;
    std::vector<std::string> pieces, listed;
  };
  const Case cases[] = {
      {"exact extensions",
       {"Music/a.mid", "Music/b.mp3", "Music/SONG.MID", "Music/Song.Mp3", "Music/X.MP3", "Music/c.midi", "Music/d.mp3.txt",
        "Music/e.txt.mid", "Music/noext"},
       u"D:\\Music",
       {"D:\\Music\\a.mid", "D:\\Music\\b.mp3", "D:\\Music\\e.txt.mid"},
       {"D:\\Music\\"}},
      {"subfolder before later entries",
       {"Music/a.mid", "Music/sub/b.mp3", "Music/sub/deeper/c.mid", "Music/z.mid"},
       u"D:\\Music\\",
       {"D:\\Music\\a.mid", "D:\\Music\\sub\\b.mp3", "D:\\Music\\sub\\deeper\\c.mid", "D:\\Music\\z.mid"},
       {"D:\\Music\\", "D:\\Music\\sub\\", "D:\\Music\\sub\\deeper\\"}},
      {"a folder named like a piece is a folder",
       {"Music/album.mid/c.mp3"},
       u"D:\\Music",
       {"D:\\Music\\album.mid\\c.mp3"},
       {"D:\\Music\\", "D:\\Music\\album.mid\\"}},
      {"\".\" and \"..\" are not followed",
       {"outside.mp3", "Music/in.mid", "Other/other.mid"},
       u"D:\\Music",
       {"D:\\Music\\in.mid"},
       {"D:\\Music\\"}},
  };
  Create();
  std::vector<std::string> calls;
  host.calls = &calls;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    fs::create_directories(root);
    for (const std::string& f : c.files) Touch(f);
    calls.clear();
    std::vector<std::u16string> list;
    WalkMusicTree(host, c.folder, [&](const std::u16string& piece) {
      list.push_back(piece);
      return true;
    });
    std::vector<std::string> pieces, listed;
    for (const std::u16string& p : list) pieces.push_back(Utf16ToUtf8(p));
    for (const std::string& call : calls)
      if (call.rfind("ListFolder ", 0) == 0) listed.push_back(call.substr(11));
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_EQ(listed, c.listed);
  }
}

// A link back to the music folder (as "My Music" and "Application Data" are on Windows): the
// scan ends, each piece once, whether or not the listing tells the link from a folder.
TEST_F(MusicTest, AFolderThatLoopsIsScannedOnce) {
  Touch("Music/a.mp3");
  Touch("Music/sub/b.mid");
  // This link leads back to a folder that is still being scanned, which would recurse without end;
  // the next one is a second way into sub and would list b.mid twice.
  fs::create_directory_symlink(root / "Music", root / "Music" / "sub" / "loop");
  fs::create_directory_symlink(root / "Music" / "sub", root / "Music" / "again");
  Settings(u"Settei=2\r\nMusicFolda=D:\\Music\r\n");
  for (bool hide_links : {false, true}) {
    SCOPED_TRACE(hide_links ? "links look like folders" : "links marked");
    host.hide_links = hide_links;
    // Unmarked, the link that comes first in the listing is the way into sub.
    const std::string sub = hide_links ? "D:\\Music\\again\\b.mid" : "D:\\Music\\sub\\b.mid";
    trace.lines.clear();
    StartMusic();
    std::vector<std::string> list;
    for (const std::u16string& p : impl().BgmList) list.push_back(Utf16ToUtf8(p));
    // With two different pieces left the show is in random mode; a duplicate would have made b.mid
    // come up twice in each cycle.
    EXPECT_EQ(list, (std::vector<std::string>{"D:\\Music\\a.mp3", sub}));
    EXPECT_TRUE(impl().BgmRandom);
    EXPECT_EQ(Pieces().size(), 1u);
  }
}

// A piece that cannot be opened is traced each time it is tried, logged once for the show's
// life; an MP3 one keeps the rhythm of a piece of no playing time (tried every second).
TEST_F(MusicTest, APieceThatCannotBeOpenedIsLoggedOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::u16string bgm;
    std::u16string bad;
    bool midi_bad;
  };
  const std::u16string folder = u"Settei=2\r\nMusicFolda=D:\\Music\r\n";
  const Case cases[] = {
      {"MIDI in a folder, every cycle", {"Music/bad.mid", "Music/good.mid"}, folder, u"D:\\Music\\bad.mid", true},
      {"MP3 in a folder, every cycle", {"Music/bad.mp3", "Music/good.mid"}, folder, u"D:\\Music\\bad.mp3", false},
      {"the chosen MP3 file, every second", {"bad.mp3"}, u"Settei=1\r\nMusicName=D:\\bad.mp3\r\n", u"D:\\bad.mp3",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lay(c.files, c.bgm);
    // The failures set for the case before must not carry over, as the players are shared.
    midi.open_errors.clear();
    mp3.open_fails.clear();
    if (c.midi_bad)
      midi.open_errors[c.bad] = "MCI error 296: not a MIDI file";
    else
      mp3.open_fails.insert(c.bad);
    trace.lines.clear();
    graphics.log_lines.clear();
    StartMusic();
    // Twelve rounds of 60 frames. Each round is longer than the 40 frames between two MIDI polls,
    // so the end of a good MIDI piece is noticed and the cycle comes round to the bad piece again.
    for (int n = 0; n < 12; ++n) {
      midi.EndPiece();
      RunFrames(60);
    }
    const std::string bad = Utf16ToUtf8(c.bad);
    std::vector<uint64_t> tried;
    // Collects when the bad piece was tried, from the number at the front of its trace lines.
    for (const std::string& l : trace.lines)
      if (l.find(" music-error " + bad) != std::string::npos) tried.push_back(std::stoull(l.substr(0, l.find(' '))));
    EXPECT_GE(tried.size(), 3u);
    // The expected list is as long as the real one and holds good.mid alone; for the chosen MP3
    // file both are empty.
    EXPECT_EQ(Pieces(), std::vector<std::string>(Pieces().size(), "D:\\Music\\good.mid") ) << "only the good piece plays";
    // At least three attempts, but a single log line: the trace records each failure and the log
    // names the piece once.
    EXPECT_EQ(std::count_if(graphics.log_lines.begin(), graphics.log_lines.end(),
                            [&](const std::string& l) { return l.find(bad) != std::string::npos; }),
              1);
    if (c.bgm.find(u"Settei=1") != std::u16string::npos) {
      // A failed MP3 counts as 0 s long, and the usual second of grace follows. The next attempt
      // therefore comes on the first frame more than 1000 ms later, at most one frame interval
      // after that.
      for (size_t i = 1; i < tried.size(); ++i) {
        EXPECT_GT(tried[i] - tried[i - 1], 1000u);
        EXPECT_LE(tried[i] - tried[i - 1], 1000u + kFrameIntervalMs);
      }
    }
  }
}

// A library that is not the saver's own (another program's, or none that loads) is named in
// the log once, when the first MP3 piece is handed to it; MIDI alone never asks for it.
TEST_F(MusicTest, AnMp3LibraryNotOursIsNamedOnceInTheLog) {
  struct Case {
    const char* name;
    std::string file;
    // An empty note stands for the saver's own library; other text is what the log must show.
    std::string note;
    size_t lines;
  };
  const Case cases[] = {
      {"MP3, another program's library", "song.mp3", "another library", 1},
      {"MP3, the saver's own", "song.mp3", "", 0},
      {"MIDI only", "song.mid", "another library", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lay({c.file}, u"Settei=1\r\nMusicName=D:\\" + Utf8ToUtf16(c.file) + u"\r\n");
    // One second of playing time plus one of grace gives several starts in the frames below, so a
    // note logged at each start would show up as extra lines.
    mp3.seconds[u"D:\\song.mp3"] = 1;
    mp3.library_note = c.note;
    graphics.log_lines.clear();
    trace.lines.clear();
    StartMusic();
    RunFrames(200);  // the MP3 piece starts again every 2 s
    // With lines at 0 the expected list is empty: the log must hold nothing at all, not just lack
    // the note.
    EXPECT_EQ(graphics.log_lines, std::vector<std::string>(c.lines, c.note));
    EXPECT_GE(Pieces().size(), 1u);
  }
}

// Ends whatever plays now: a MIDI piece says so at the next poll, an MP3 piece runs out of time.
void EndCurrentPiece(RecordingMidi& midi) { midi.EndPiece(); }

// Plays eight cycles of three pieces and checks that each cycle holds every piece once and that
// the order is not the same each time.
TEST_F(MusicTest, ThreePiecesPlayInShuffledCycles) {
  Touch("Music/a.mid");
  Touch("Music/b.mp3");
  Touch("Music/sub/c.mid");
  // With the second of grace, b.mp3 gives way after about 4 s, without a word from the MIDI
  // player.
  mp3.seconds[u"D:\\Music\\b.mp3"] = 3;
  Settings(u"Settei=2\r\nMusicFolda=D:\\Music\r\n");
  StartMusic();
  ASSERT_TRUE(impl().BgmRandom);
  const size_t cycles = 8;
  while (Pieces().size() < 3 * cycles) {
    const size_t before = Pieces().size();
    EndCurrentPiece(midi);
    // 400 frames are ample for either kind of piece: a MIDI end is seen within 40, and the MP3
    // only needs its few seconds to pass.
    ASSERT_TRUE(RunUntil([&] { return Pieces().size() > before; }, 400)) << "no next piece after " << before;
    ASSERT_TRUE(impl().BgmOn);
  }
  const std::vector<std::string> played = Pieces();
  std::set<std::vector<std::string>> orders;
  for (size_t k = 0; k < cycles; ++k) {
    // Cycle k is entries 3k to 3k + 2. Three entries that form a set of three different pieces
    // leave no room for a repeat.
    std::vector<std::string> cycle(played.begin() + 3 * k, played.begin() + 3 * k + 3);
    orders.insert(cycle);
    EXPECT_EQ(std::set<std::string>(cycle.begin(), cycle.end()),
              (std::set<std::string>{"D:\\Music\\a.mid", "D:\\Music\\b.mp3", "D:\\Music\\sub\\c.mid"}))
        << "cycle " << k;
  }
  // Three pieces have 6 orders. With a fair shuffle, eight equal cycles in a row would come up
  // once in 6^7 = 279936 runs.
  EXPECT_GT(orders.size(), 1u) << "every cycle in the same order";
  // Each change of piece shows the new title.
  ExpectTitle(ShortenPath(impl().BgmFile));
  EXPECT_TRUE(midi.open_errors.empty());
}

TEST_F(MusicTest, EndOfAPieceInRandomModeClosesItBeforeTheNextStarts) {
  Touch("Music/a.mid");
  Touch("Music/b.mid");
  Settings(u"Settei=2\r\nMusicFolda=D:\\Music\r\n");
  StartMusic();
  const std::u16string first = impl().BgmFile;
  // The shuffle decides which piece is first, so the expected one is worked out from it.
  const std::u16string second = first == u"D:\\Music\\a.mid" ? u"D:\\Music\\b.mid" : u"D:\\Music\\a.mid";
  midi.log.clear();
  midi.EndPiece();
  // Forty frames hold exactly one poll, hence the single "midi mode". The ending piece is stopped
  // and closed, and the start of the next one closes again before it opens.
  RunFrames(40);
  // The cycle of two: the other piece follows.
  EXPECT_EQ(midi.log, (std::vector<std::string>{"midi mode", "midi stop", "midi close", "midi close",
                                                "midi open " + Utf16ToUtf8(second), "midi play"}));
}

// A piece that is alone starts over. MIDI stays open and is rewound, while an MP3 is closed and
// opened anew; in a folder of one piece it works the same way.
TEST_F(MusicTest, ASinglePieceRepeats) {
  struct Case {
    const char* name;
    std::string file;
    std::u16string bgm;
    std::vector<std::string> midi_restart, mp3_restart;
  };
  const Case cases[] = {
      {"chosen MIDI file", "song.mid", u"Settei=1\r\nMusicName=D:\\song.mid\r\n",
       {"midi mode", "midi stop", "midi rewind", "midi play"}, {}},
      {"folder of one MIDI piece", "Music/song.mid", u"Settei=2\r\nMusicFolda=D:\\Music\r\n",
       {"midi mode", "midi stop", "midi rewind", "midi play"}, {}},
      {"chosen MP3 file", "song.mp3", u"Settei=1\r\nMusicName=D:\\song.mp3\r\n", {},
       {"vbmp3_close", "vbmp3_open D:\\song.mp3", "vbmp3_play"}},
      {"folder of one MP3 piece", "Music/song.mp3", u"Settei=2\r\nMusicFolda=D:\\Music\r\n", {},
       {"vbmp3_close", "vbmp3_open D:\\Music\\song.mp3", "vbmp3_play"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    fs::create_directories(root);
    Touch(c.file);
    Settings(c.bgm);
    mp3.seconds.clear();
    // Two seconds plus the second of grace: the restart falls just after 3 s, within the 200
    // frames allowed.
    mp3.seconds[u"D:\\song.mp3"] = 2;
    mp3.seconds[u"D:\\Music\\song.mp3"] = 2;
    trace.lines.clear();
    StartMusic();
    ASSERT_TRUE(impl().BgmOn);
    ASSERT_FALSE(impl().BgmRandom);
    // The calls of the first start are dropped, so the logs compared below hold the restart alone.
    midi.log.clear();
    mp3.log.clear();
    // Ends the piece in the MIDI rows; the MP3 rows simply run out of time.
    midi.EndPiece();
    ASSERT_TRUE(RunUntil([&] { return Pieces().size() == 2; }, 200));
    EXPECT_EQ(midi.log, c.midi_restart);
    EXPECT_EQ(mp3.log, c.mp3_restart);
    EXPECT_EQ(Pieces()[1], Pieces()[0]);
  }
}

// An MP3 is over when the clock has passed its playing time plus 1000 ms. The cases cover playing
// times that are zero, negative, huge or corrected later, and a clock that crosses 32 bits.
TEST_F(MusicTest, Mp3EndIsComputedFromTheClockWithOneSecondOfGrace) {
  struct Case {
    const char* name;
    int32_t seconds;
    uint64_t clock_start;
    std::optional<uint64_t> next_after_ms;  // nothing: no restart within 10 s
    std::optional<int32_t> counted = std::nullopt;  // the exact time the library tells later
  };
  // 180 s gives 180000 + 1000 = 181000 ms, and -5 s is taken as 0, giving 1000. The clock at
  // 0xFFFF0000 is 65536 ms short of 2^32, so it crosses that point while the piece plays.
  // INT32_MAX seconds times 1000 does not fit in 32 bits, and an overflow there could end the
  // piece early. With a count of 19 s the estimate of 12 no longer matters: 19000 + 1000 = 20000.
  const Case cases[] = {
      {"180 s", 180, kClockStart, 181000},
      {"no playing time (silent piece)", 0, kClockStart, 1000},
      {"a playing time below 0 counts as 0", -5, kClockStart, 1000},
      {"across the 32-bit wrap of the millisecond counter", 180, 0xFFFF0000ULL, 181000},
      {"the longest playing time does not overflow", INT32_MAX, kClockStart, std::nullopt},
      {"an estimate the library counts exactly after open: the exact time holds", 12, kClockStart, 20000, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Touch("song.mp3");
    Settings(u"Settei=1\r\nMusicName=D:\\song.mp3\r\n");
    mp3.seconds[u"D:\\song.mp3"] = c.seconds;
    mp3.counted_seconds.clear();
    if (c.counted) mp3.counted_seconds[u"D:\\song.mp3"] = *c.counted;
    // Set before Create, so that the show's start and the piece's start both lie on this clock.
    host.now_ms = c.clock_start;
    trace.lines.clear();
    StartMusic();
    ASSERT_EQ(PieceTimes().size(), 1u);
    // The piece starts some time after clock_start, and the extra 2 s make up for that. Where no
    // restart is expected the wait is 10 + 2 s.
    const uint64_t limit = (c.next_after_ms ? *c.next_after_ms : 10000) + 2000;
    RunUntil([&] { return PieceTimes().size() > 1 || host.now_ms - c.clock_start > limit; }, 1000000);
    if (!c.next_after_ms) {
      EXPECT_EQ(PieceTimes().size(), 1u);
      continue;
    }
    ASSERT_EQ(PieceTimes().size(), 2u);
    const uint64_t waited = PieceTimes()[1] - PieceTimes()[0];
    // The first frame more than the playing time + 1 s after the start.
    EXPECT_GT(waited, *c.next_after_ms);
    EXPECT_LE(waited, *c.next_after_ms + kFrameIntervalMs);
  }
}

TEST_F(MusicTest, MidiIsAskedEveryFortiethFrameAndItsEndNoticedWithinFortyFrames) {
  Touch("song.mid");
  Settings(u"Settei=1\r\nMusicName=D:\\song.mid\r\n");
  StartMusic();
  // Music start may have asked already, so the count is taken as a difference: 400 frames at one
  // question in 40 make 10.
  const uint64_t asked = midi.mode_calls;
  RunFrames(400);
  EXPECT_EQ(midi.mode_calls - asked, 10u);
  // The piece ends at different places between two polls, and wherever it falls the next poll must
  // be at most 40 frames away.
  for (int offset : {0, 1, 20, 39}) {
    SCOPED_TRACE(offset);
    RunFrames(static_cast<uint64_t>(offset));
    const size_t before = Pieces().size();
    midi.EndPiece();
    int frames = 0;
    // The cap of 100 frames keeps the loop from running forever if the end is never noticed.
    while (Pieces().size() == before && frames < 100) {
      RunFrames(1);
      ++frames;
    }
    EXPECT_LE(frames, 40);
    // The chosen file is alone, so its end leads straight to playing it again.
    EXPECT_EQ(midi.mode, MediaMode::kPlaying);
  }
}

TEST_F(MusicTest, ThePieceHoldsWhileTheDisplaySleeps) {
  struct Case {
    const char* name;
    const char* file;
    bool can_pause;
    // The exact calls for two pauses followed by two resumes. One call for each pair proves that a
    // repeated notice is ignored; a resume sent twice would add another "midi play".
    std::vector<std::string> calls;  // the players' calls from the pause on
    std::vector<std::string> traced;
  };
  const Case cases[] = {
      {"MIDI", "song.mid", true, {"midi pause", "midi play"}, {"music-pause", "music-resume"}},
      {"MP3", "song.mp3", true, {"vbmp3_pause", "vbmp3_restart"}, {"music-pause", "music-resume"}},
      {"MP3, a library that cannot pause: it plays on", "song.mp3", false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Touch(c.file);
    Settings(u"Settei=1\r\nMusicName=D:\\" + Utf8ToUtf16(c.file) + u"\r\n");
    mp3.can_pause = c.can_pause;
    trace.lines.clear();
    StartMusic();
    RunFrames(1);  // an MP3 chosen file starts at the first check
    std::vector<std::string> calls;
    // Attached after the piece has started, so the list holds nothing but the calls for pause and
    // resume.
    midi.calls = mp3.calls = &calls;
    impl().MusicPause(true);
    impl().MusicPause(true);  // a second notice changes nothing
    // Two calls mark the rows where the piece can be held. There the MIDI player must be paused
    // exactly when the piece is MIDI.
    if (c.calls.size() == 2) {
      EXPECT_EQ(midi.mode == MediaMode::kPaused, std::string(c.file) == "song.mid");
    }
    impl().MusicPause(false);
    impl().MusicPause(false);
    // calls lives for one pass of the loop, so the players must let go of it before the next.
    midi.calls = mp3.calls = nullptr;
    EXPECT_EQ(calls, c.calls);
    std::vector<std::string> traced;
    for (const char* event : {"music-pause", "music-resume"})
      if (!Pieces(event).empty()) traced.push_back(event);
    EXPECT_EQ(traced, c.traced);
  }
}

// An MP3 held while the display sleeps plays its whole time after it is back.
TEST_F(MusicTest, TheTimeAnMp3IsHeldDoesNotCountAsPlayed) {
  Touch("song.mp3");
  Settings(u"Settei=1\r\nMusicName=D:\\song.mp3\r\n");
  mp3.seconds[u"D:\\song.mp3"] = 180;
  StartMusic();
  RunFrames(1);
  ASSERT_EQ(PieceTimes().size(), 1u);
  const uint64_t started = PieceTimes()[0];
  // Moves the clock to 60 s into the piece without running frames, then holds it for 600 s.
  host.now_ms = started + 60000;
  impl().MusicPause(true);
  host.now_ms += 600000;  // ten minutes with the display off
  impl().MusicPause(false);
  RunUntil([&] { return PieceTimes().size() > 1; }, 1000000);
  ASSERT_EQ(PieceTimes().size(), 2u);
  // The pause is added to the usual 181000 ms: the restart is due 781000 ms after the start. If
  // the held time counted as played, the piece would start again right after the resume.
  EXPECT_GT(PieceTimes()[1] - started, 600000u + 181000u);
  EXPECT_LE(PieceTimes()[1] - started, 600000u + 181000u + kFrameIntervalMs);
}

// The display-off notice comes from inside message processing: a frame's own (DrawScene) or
// music start's. From then on nothing may start or play until the display is back; then the
// piece goes on (or the next one starts, when it ended meanwhile).
TEST_F(MusicTest, NothingPlaysWhileTheDisplayIsOff) {
  enum class When { kBeforeMusicStart, kDuringMusicStart, kOnTheCheckingFrame };
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::u16string bgm;
    When when;
  };
  const std::u16string folder = u"Settei=2\r\nMusicFolda=D:\\Music\r\n";
  const Case cases[] = {
      {"MIDI file, on the 40th frame", {"song.mid"}, u"Settei=1\r\nMusicName=D:\\song.mid\r\n", When::kOnTheCheckingFrame},
      {"MIDI file, during music start", {"song.mid"}, u"Settei=1\r\nMusicName=D:\\song.mid\r\n", When::kDuringMusicStart},
      {"MP3 file, in the frame it ends", {"song.mp3"}, u"Settei=1\r\nMusicName=D:\\song.mp3\r\n", When::kOnTheCheckingFrame},
      {"MP3 file, during music start", {"song.mp3"}, u"Settei=1\r\nMusicName=D:\\song.mp3\r\n", When::kDuringMusicStart},
      {"random MIDI, on the 40th frame", {"Music/a.mid", "Music/b.mid"}, folder, When::kOnTheCheckingFrame},
      {"random MP3, in the frame it ends", {"Music/a.mp3", "Music/b.mp3"}, folder, When::kOnTheCheckingFrame},
      {"random, during music start (no piece chosen yet)", {"Music/a.mid", "Music/b.mp3"}, folder,
       When::kDuringMusicStart},
      {"random, before music start", {"Music/a.mid", "Music/b.mp3"}, folder, When::kBeforeMusicStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lay(c.files, c.bgm);
    mp3.seconds.clear();
    for (const char16_t* p : {u"D:\\song.mp3", u"D:\\Music\\a.mp3", u"D:\\Music\\b.mp3"}) mp3.seconds[p] = 2;
    midi.is_open = mp3.is_open = false;  // nothing left from the case before
    midi.mode = MediaMode::kNotReady;
    std::vector<std::string> calls;
    midi.calls = mp3.calls = &calls;
    bool off = false;
    auto display_off = [&] {
      off = true;
      calls.push_back("-- off");
      impl().MusicPause(true);
    };
    Create();
    if (c.when == When::kBeforeMusicStart) host.At(impl().StartTime + 100, display_off);
    // The deferred start's frame runs music start before DrawScene: its first message
    // processing is music start's.
    if (c.when == When::kDuringMusicStart) host.At(impl().StartTime + kDeferredStartMs, display_off);
    ASSERT_TRUE(RunUntil([&] { return impl().DeferredDone; }, 100));
    if (c.when == When::kOnTheCheckingFrame) {
      RunFrames(1);
      ASSERT_FALSE(impl().BgmFile.empty());
      // The next frame's check is the one that asks the MIDI player, or finds the MP3 ended.
      impl().MidiPollCount = 39;
      host.now_ms = std::max(host.now_ms, impl().Mp3StartTime + 3001);
      host.At(host.now_ms, display_off);
    }
    RunFrames(400);
    ASSERT_TRUE(off);
    const auto from_off = std::find(calls.begin(), calls.end(), "-- off");
    for (auto it = from_off; it != calls.end(); ++it)
      EXPECT_TRUE(*it != "midi play" && *it != "vbmp3_play" && it->rfind("midi open", 0) != 0 &&
                  it->rfind("vbmp3_open", 0) != 0)
          << *it << " while the display is off";
    if (midi.is_open) {
      EXPECT_NE(midi.mode, MediaMode::kPlaying);
    }
    // The display comes back, from inside a frame's message processing too.
    calls.clear();
    host.At(host.now_ms, [&] { impl().MusicPause(false); });
    RunFrames(2);
    const bool goes_on = std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
      return call == "midi play" || call == "vbmp3_play" || call == "vbmp3_restart";
    });
    EXPECT_TRUE(goes_on) << ::testing::PrintToString(calls);
    EXPECT_FALSE(impl().PieceHeld);
    if (FileExtension(impl().BgmFile) == u".mid") {
      EXPECT_EQ(midi.mode, MediaMode::kPlaying);
    }
    // The piece that waited for the display starts once and plays on (each piece lasts longer
    // than these frames); a held one plays on without a new start.
    // The piece may have been opened before the display went (its open runs beside the frames)
    // or after it came back; either way it is opened at most once and set playing once.
    RunFrames(98);
    const auto opens = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call.rfind("midi open", 0) == 0 || call.rfind("vbmp3_open", 0) == 0;
    });
    const auto plays = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call == "midi play" || call == "vbmp3_play" || call == "vbmp3_restart";
    });
    EXPECT_LE(opens, 1) << ::testing::PrintToString(calls);
    // A piece found ended on the checking frame (2 s long) may end once more within them.
    if (c.when != When::kOnTheCheckingFrame) {
      EXPECT_EQ(plays, 1) << ::testing::PrintToString(calls);
    } else {
      EXPECT_LE(plays, 2) << ::testing::PrintToString(calls);
    }
    midi.calls = mp3.calls = nullptr;
  }
}

// Without settings there is no music, and a pause and resume must not reach either player.
TEST_F(MusicTest, NothingToHoldWithoutMusic) {
  Create();
  std::vector<std::string> calls;
  midi.calls = mp3.calls = &calls;
  impl().MusicPause(true);
  impl().MusicPause(false);
  midi.calls = mp3.calls = nullptr;
  EXPECT_TRUE(calls.empty());
}

// The worker's reads never answer (a share asleep, a FIFO): the frames go on with the title
// saying the music is being set up, input ends the show at once, and the teardown leaves the
// library alone while a job may still hold it.
TEST_F(MusicTest, ReadsThatNeverAnswerHoldNeitherFramesNorInput) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::u16string bgm;
    int answered;  // jobs that answer before the one that never does
    const char* last_call;  // the last player call before the show closes
  };
  const Case cases[] = {
      {"the chosen file's existence", {"a.mid"}, u"Settei=1\r\nMusicName=D:\\a.mid\r\n", 0, nullptr},
      {"the folder scan", {"Music/a.mid", "Music/b.mp3"}, u"Settei=2\r\nMusicFolda=D:\\Music\r\n", 0, nullptr},
      {"opening the MIDI piece", {"a.mid"}, u"Settei=1\r\nMusicName=D:\\a.mid\r\n", 1, "vbmp3_init"},
      {"opening the MP3 piece", {"a.mp3"}, u"Settei=1\r\nMusicName=D:\\a.mp3\r\n", 1, "vbmp3_init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lay(c.files, c.bgm);
    HeldMusicWorker worker;
    services.music_worker = &worker;
    std::vector<std::string> calls;
    midi.calls = mp3.calls = &calls;
    Create();
    ASSERT_TRUE(RunUntil([&] { return worker.Waiting(); }, 40));
    for (int i = 0; i < c.answered; ++i) {
      ASSERT_TRUE(worker.Release());
      RunFrames(1);
      ASSERT_TRUE(worker.Waiting());
    }
    if (c.answered == 0) ExpectTitle(kBgmSettingUpText);
    // Two seconds of frames while the read hangs.
    const uint64_t presents = graphics.presents;
    RunFrames(80);
    EXPECT_EQ(graphics.presents, presents + 80);
    EXPECT_TRUE(Pieces().empty());
    EXPECT_EQ(calls.empty() ? std::string() : calls.back(), c.last_call ? std::string(c.last_call) : std::string())
        << ::testing::PrintToString(calls);
    EXPECT_EQ(worker.started, c.answered + 1);
    show->FormKeyDown('A', false);
    EXPECT_TRUE(impl().Closing);
    EXPECT_EQ(host.close_calls, 1);
    const size_t before_destroy = calls.size();
    show->FormDestroy();
    EXPECT_EQ(calls.size(), before_destroy) << "no player call while the job may hold it";
    // The read answers after the show has gone: nothing starts.
    worker.Release();
    EXPECT_TRUE(Pieces().empty());
    midi.calls = mp3.calls = nullptr;
    show.reset();
    host.close_calls = 0;
  }
}

// A show that is closing when the music would start (the user pressed a key in the first half
// second) hands nothing to the worker.
TEST_F(MusicTest, AShowClosingBeforeTheMusicStartStartsNone) {
  Lay({"Music/a.mid"}, u"Settei=2\r\nMusicFolda=D:\\Music\r\n");
  HeldMusicWorker worker;
  services.music_worker = &worker;
  Create();
  host.At(host.now_ms + 100, [&] { show->FormKeyDown('A', false); });
  bool done = false;
  for (int n = 0; n < 2000; ++n) {
    show->ApplicationEvents1Idle(done);
    host.Advance(1);
  }
  EXPECT_TRUE(impl().Closing);
  EXPECT_EQ(worker.started, 0);
  EXPECT_TRUE(midi.log.empty());
}

// Once the worker answers, the music starts as it would have at once: the draw, the title, the
// open on the worker, then the play on the show's thread; the display being off holds it.
TEST_F(MusicTest, ThePieceStartsInOrderOnceReady) {
  Lay({"Music/a.mid", "Music/sub/b.mp3", "Music/c.mid"}, u"Settei=2\r\nMusicFolda=D:\\Music\r\n");
  HeldMusicWorker worker;
  services.music_worker = &worker;
  std::vector<std::string> calls;
  midi.calls = mp3.calls = &calls;
  std::vector<std::string> host_calls;
  host.calls = &host_calls;
  Create();
  ASSERT_TRUE(RunUntil([&] { return worker.Waiting(); }, 40));
  RunFrames(40);
  EXPECT_TRUE(std::none_of(host_calls.begin(), host_calls.end(), [](const std::string& s) { return s.rfind("ListFolder", 0) == 0; }))
      << "the scan is the worker's";
  worker.Release();  // the scan
  RunFrames(1);
  ASSERT_TRUE(worker.Waiting()) << "the first piece opens on the worker";
  const std::u16string first = impl().BgmFile;
  ExpectTitle(ShortenPath(first));
  EXPECT_EQ(impl().BgmCount, 3);
  EXPECT_EQ(calls.back(), "vbmp3_init");
  impl().MusicPause(true);  // the display goes off while the piece opens
  worker.Release();
  RunFrames(20);
  EXPECT_TRUE(Pieces().empty()) << "nothing starts while the display is off";
  impl().MusicPause(false);
  const uint64_t resumed = host.now_ms;
  RunFrames(1);
  ASSERT_EQ(Pieces(), std::vector<std::string>{Utf16ToUtf8(first)});
  EXPECT_GE(PieceTimes().front() + impl().StartTime, resumed);
  const bool is_midi = FileExtension(first) == u".mid";
  const std::vector<std::string> tail(calls.end() - 3, calls.end());
  const std::vector<std::string> expected =
      is_midi ? std::vector<std::string>{"midi close", "midi open " + Utf16ToUtf8(first), "midi play"}
              : std::vector<std::string>{"vbmp3_close", "vbmp3_open " + Utf16ToUtf8(first), "vbmp3_play"};
  EXPECT_EQ(tail, expected);
  midi.calls = mp3.calls = nullptr;
  host.calls = nullptr;
}

// A real thread: the job runs off the caller's, one at a time, and its writes are seen once
// Done answers.
TEST(MusicWorkerTest, ThreadWorkerRunsOneJobAtATime) {
  std::unique_ptr<MusicWorker> worker = MakeThreadMusicWorker();
  EXPECT_TRUE(worker->Done());
  std::atomic<bool> let_go{false};
  auto out = std::make_shared<int>(0);
  std::thread::id ran_on;
  ASSERT_TRUE(worker->Start([&, out] {
    ran_on = std::this_thread::get_id();
    while (!let_go) std::this_thread::yield();
    *out = 42;
  }));
  EXPECT_FALSE(worker->Start([] {})) << "one job at a time";
  EXPECT_FALSE(worker->Done());
  let_go = true;
  while (!worker->Done()) std::this_thread::yield();
  EXPECT_EQ(*out, 42);
  EXPECT_NE(ran_on, std::this_thread::get_id());
  EXPECT_TRUE(worker->Start([out] { *out = 7; }));
  while (!worker->Done()) std::this_thread::yield();
  EXPECT_EQ(*out, 7);
}

// A worker that never answers does not hold its owner's end.
TEST(MusicWorkerTest, ThreadWorkerGoesWithoutWaitingForAStuckJob) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  {
    std::unique_ptr<MusicWorker> worker = MakeThreadMusicWorker();
    ASSERT_TRUE(worker->Start([release] {
      while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
  }  // destroyed at once
  *release = true;  // the thread ends on its own
}

// A MIDI file that fails to open is skipped for the next piece. When no piece is left that opens,
// the music goes off with its title, and nothing is tried again.
TEST_F(MusicTest, MidiThatMciCannotOpen) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::u16string bgm;
    std::vector<std::u16string> bad;
    bool on;
    std::vector<std::string> played;  // pieces that started, in any order
  };
  const Case cases[] = {
      {"chosen file: music off", {"bad.mid"}, u"Settei=1\r\nMusicName=D:\\bad.mid\r\n", {u"D:\\bad.mid"}, false, {}},
      {"folder of one: music off", {"Music/bad.mid"}, u"Settei=2\r\nMusicFolda=D:\\Music\r\n",
       {u"D:\\Music\\bad.mid"}, false, {}},
      {"folder: the next piece", {"Music/bad.mid", "Music/good.mid"}, u"Settei=2\r\nMusicFolda=D:\\Music\r\n",
       {u"D:\\Music\\bad.mid"}, true, {"D:\\Music\\good.mid"}},
      {"folder where every piece fails: music off", {"Music/a.mid", "Music/b.mid", "Music/c.mid"},
       u"Settei=2\r\nMusicFolda=D:\\Music\r\n", {u"D:\\Music\\a.mid", u"D:\\Music\\b.mid", u"D:\\Music\\c.mid"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lay(c.files, c.bgm);
    midi.open_errors.clear();
    for (const std::u16string& b : c.bad) midi.open_errors[b] = "MCI error 296: not a MIDI file";
    midi.log.clear();
    trace.lines.clear();
    graphics.log_lines.clear();
    StartMusic();
    RunFrames(100);
    EXPECT_EQ(impl().BgmOn, c.on);
    EXPECT_EQ(Drawn("bgm").size(), c.on ? 1u : 0u);
    // One attempt at each bad piece, one log line and one trace line for it.
    std::set<std::string> errors;
    // insert reports false for a path already in the set, which catches a second attempt at the
    // same piece.
    for (const std::string& p : Pieces("music-error")) EXPECT_TRUE(errors.insert(p).second) << p << " tried twice";
    EXPECT_EQ(errors.size(), graphics.log_lines.size());
    const size_t opens = static_cast<size_t>(std::count_if(midi.log.begin(), midi.log.end(), [](const std::string& s) {
      return s.rfind("midi open", 0) == 0;
    }));
    // Each open either failed and was traced as an error or started a piece, so the two must add
    // up to the number of opens.
    EXPECT_EQ(opens, errors.size() + c.played.size());
    // While music is on, the good piece may have come first in the shuffle and the bad one not
    // been tried yet, so the full count holds only where everything failed.
    if (!c.on) {
      EXPECT_EQ(errors.size(), c.bad.size());
    }
    for (const std::string& line : graphics.log_lines) {
      // The log line says in Japanese that the file cannot be opened, and carries the player's own
      // error text as well.
      EXPECT_NE(line.find("を開けません"), std::string::npos) << line;
      EXPECT_NE(line.find("MCI error 296"), std::string::npos) << line;
    }
    EXPECT_EQ(Pieces(), c.played);
    // Nothing more is tried afterwards.
    const size_t calls = midi.log.size();
    RunFrames(200);
    // A piece that plays is still polled, so the log may grow in that row; with music off even the
    // polls must stop.
    if (!c.on) {
      EXPECT_EQ(midi.log.size(), calls);
    }
  }
}

TEST_F(MusicTest, TitleIsTheShortenedFullPath) {
  struct Case {
    std::string file;  // below D:\ (3 units)
    std::u16string title;
  };
  // Up to 25 units a path is shown whole. At 26, "D:\abcdefghijklmnopqrs.mid" keeps "D:\ab" (5)
  // and "ghijklmnopqrs.mid" (17) around the three dots, 25 again. The Japanese path also splits as
  // 5 + 3 + 17, so what counts is UTF-16 units and not bytes.
  const Case cases[] = {
      {"abcdefghijklmnopqr.mid", u"D:\\abcdefghijklmnopqr.mid"},         // 25 units: whole
      {"abcdefghijklmnopqrs.mid", u"D:\\ab...ghijklmnopqrs.mid"},        // 26 units
      {"曲/ゆうやけこやけのうたのおけいこです.mp3", u"D:\\曲\\...こやけのうたのおけいこです.mp3"},  // 26 units, not all ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(root);
    fs::create_directories(root);
    Touch(c.file);
    const std::u16string path = u"D:\\" + Utf8ToUtf16(c.file);
    std::u16string windows_path = path;
    // The test's file names use forward slashes for the real folder, while the settings need a
    // Windows path.
    std::replace(windows_path.begin(), windows_path.end(), u'/', u'\\');
    Settings(u"Settei=1\r\nMusicName=" + windows_path + u"\r\n");
    StartMusic();
    ASSERT_TRUE(impl().BgmOn);
    ExpectTitle(c.title);
  }
}

TEST_F(MusicTest, FormDestroyFreesTheMp3LibraryWithoutClosingFirst) {
  Touch("song.mp3");
  Settings(u"Settei=1\r\nMusicName=D:\\song.mp3\r\n");
  StartMusic();
  // Drops the calls of the start, so the log shows what FormDestroy does by itself: one call that
  // frees the library, with no close before it though the piece was still playing.
  mp3.log.clear();
  show->FormDestroy();
  EXPECT_EQ(mp3.log, (std::vector<std::string>{"vbmp3_free"}));
}

}  // namespace
}  // namespace kumoyomi::testing
