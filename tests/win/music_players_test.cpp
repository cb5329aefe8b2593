// The music players on the real system: MCI opens a MIDI file and reports its mode, and
// refuses what is not MIDI with its own error; the VBMP3 loader stays silent without a
// usable library beside the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/mci_midi_player_win.h"
#include "platform/vbmp3_player_win.h"
#include "platform/win_host_win.h"

namespace kumoyomi {
namespace {

// A MIDI file of one note: header, one track (note on, note off, end of track).
const std::vector<uint8_t> kTinyMidi = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
    'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60, 64, 96, 0x80, 60, 64, 0, 0xFF, 0x2F, 0,
};

// Gives a test its own folder under the temp path for the files the players open. Write records
// what it creates so that the destructor can delete it. gtest builds a new fixture object for each
// test, so the constructor and destructor run around each one.
class MusicPlayersTest : public ::testing::Test {
 protected:
  MusicPlayersTest() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW's result ends in a backslash, so the name is appended directly. The process id
    // keeps two runs at the same time apart, and the closing backslash lets folder_ + name form a
    // path.
    folder_ = std::wstring(temp) + L"kumoyomi_music_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
  }
  ~MusicPlayersTest() override {
    // RemoveDirectoryW removes only an empty folder, so the recorded files must go first.
    for (const std::wstring& f : written_) DeleteFileW(f.c_str());
    RemoveDirectoryW(folder_.c_str());
  }

  // Creates or replaces a file in the test folder and returns its path in the UTF-16 form the
  // players take. wchar_t is 16 bits on Windows, so the units are copied one for one.
  std::u16string Write(const std::wstring& name, const std::vector<uint8_t>& bytes) {
    const std::wstring path = folder_ + name;
    // Share mode 0 shuts out other opens while the handle lives, so it has to be closed before the
    // path is given to a player.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    written_.push_back(path);
    return std::u16string(path.begin(), path.end());
  }
  // Only builds the path and leaves the disk alone, so it can name a file that is meant to be
  // missing.
  std::u16string Path(const std::wstring& name) {
    const std::wstring path = folder_ + name;
    return std::u16string(path.begin(), path.end());
  }

  std::wstring folder_;
  // A path can be here twice, or its file already gone; DeleteFileW then just fails and the
  // destructor goes on.
  std::vector<std::wstring> written_;
};

// Each case has its own player, so an error from a refused file cannot carry over to the next. The
// file that opens is taken through play, stop, rewind, play again and close, with the mode or last
// error checked along the way.
TEST_F(MusicPlayersTest, MciOpensMidiAndRefusesWhatItCannotOpen) {
  struct Case {
    const wchar_t* name;
    std::vector<uint8_t> bytes;  // empty: no file
    bool opens;
    const char* error;  // start of the error text
  };
  const Case cases[] = {
      {L"tune.mid", kTinyMidi, true, ""},
      {L"text.mid", {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I', '\r', '\n'}, false, "MCI error 296"},
      {L"missing.mid", {}, false, "MCI error 275"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.error));
    // A case without bytes gets a path but no file, which is how missing.mid comes to fail with
    // 275 and not 296.
    const std::u16string path = c.bytes.empty() ? Path(c.name) : Write(c.name, c.bytes);
    MciMidiPlayer player(GetDesktopWindow());
    std::string error;
    EXPECT_EQ(player.Open(path, error), c.opens) << error;
    // rfind from position 0 can match only at the start, so this is a prefix test: "MCI error 296"
    // may be followed by any description.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    if (!c.opens) {
      // Nothing open: the other calls do nothing.
      player.Play();
      EXPECT_EQ(player.Mode(), MediaMode::kNotReady);
      continue;
    }
    // Opening alone must not start the tune; only Play does.
    EXPECT_NE(player.Mode(), MediaMode::kPlaying);
    player.Play();
    // The calls return nothing that is checked here, so last_error is read after each one to pin a
    // failure to its call. 0 is MCI's success code.
    EXPECT_EQ(player.last_error(), 0u);
    EXPECT_EQ(player.Mode(), MediaMode::kPlaying);
    player.Stop();
    EXPECT_EQ(player.last_error(), 0u);
    player.Rewind();
    EXPECT_EQ(player.last_error(), 0u);
    // The same open device must play again after Stop and Rewind, without a second Open.
    player.Play();
    EXPECT_EQ(player.Mode(), MediaMode::kPlaying);
    player.Close();
    EXPECT_EQ(player.last_error(), 0u);
    EXPECT_EQ(player.Mode(), MediaMode::kNotReady);
    // Closing again is harmless.
    player.Close();
  }
}

// Covers three ways for loading to fail: no file, a file that is no DLL, and a real DLL without
// the needed exports. After each, the player's calls must still be harmless and must leave the
// caller's Mp3Info alone.
TEST_F(MusicPlayersTest, Vbmp3WithoutAUsableLibraryIsSilent) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  // A genuine system DLL, so it is a valid image whose exports are simply different ones.
  const std::wstring system_dll = std::wstring(system) + L"\\version.dll";
  WinHost host;
  const std::vector<uint8_t> other_dll =
      host.ReadFile(std::u16string(system_dll.begin(), system_dll.end())).value_or(std::vector<uint8_t>{});
  // Empty bytes mean "no file" below, so a failed read would quietly turn the third case into a
  // repeat of the first.
  ASSERT_FALSE(other_dll.empty());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // empty: no file
  };
  const Case cases[] = {
      {"no library", {}},
      {"not a DLL", {'M', 'Z', 'n', 'o', 't', ' ', 'a', ' ', 'D', 'L', 'L'}},
      {"a DLL without the five calls", other_dll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = c.bytes.empty() ? Path(L"VBMP3.dll") : Write(L"VBMP3.dll", c.bytes);
    Vbmp3Player player(path);
    player.Init();
    EXPECT_FALSE(player.loaded());
    EXPECT_NE(player.LibraryNote().find("VBMP3.dll"), std::string::npos) << "one line for the log";
    Mp3Info info{};
    // -1 is a marker no real length can have; finding it again after Open and Play shows that
    // nothing wrote to info.
    SetMp3Seconds(info, -1);  // untouched: no library was called
    player.Close();
    // The file does exist, so the refusal comes from the absent library and not from a missing
    // MP3.
    EXPECT_FALSE(player.Open(Write(L"tone.mp3", {0xFF, 0xFB, 0x90, 0x00}), info));
    player.Play();
    EXPECT_EQ(Mp3Seconds(info), -1);
    player.Free();
    // Deleted after Free, so that the next case starts with no library in the folder.
    DeleteFileW((folder_ + L"VBMP3.dll").c_str());
  }
}

TEST_F(MusicPlayersTest, Vbmp3BesideTheProgramPlaysThroughTheLoader) {
  // The library built beside the tests, loaded as the show loads it, and the test MP3s.
  const std::u16string folder = WinHost().ExeDir();
  Vbmp3Player player(folder + u"VBMP3.dll");
  player.Init();
  ASSERT_TRUE(player.loaded());
  struct Case {
    const char16_t* name;
    int32_t seconds;
  };
  const Case cases[] = {{u"cbr_3s.mp3", 3}, {u"id3_7s.mp3", 7}, {u"text.mp3", 0}, {u"missing.mp3", 0}};
  for (const Case& c : cases) {
    Mp3Info info{};
    // Starting from -1 tells a length of 0 written by the library, as for text.mp3 and
    // missing.mp3, from an info that was never filled in.
    SetMp3Seconds(info, -1);
    // Runs before the first Open too, when nothing is open yet.
    player.Close();
    player.Open(folder + u"vbmp3-media\\" + c.name, info);
    player.Play();
    EXPECT_EQ(Mp3Seconds(info), c.seconds);
  }
  player.Free();
}

// Another program's VBMP3.dll, made to the original interface only: told from ours by the
// pause and restart calls it lacks, it is given the path in the system's ANSI code page.
TEST_F(MusicPlayersTest, AnotherProgramsVbmp3IsGivenAnAnsiPath) {
  // The temporary string from ExeDir lives to the end of this statement, long enough for the
  // wstring to copy its characters.
  const std::wstring exe = reinterpret_cast<const wchar_t*>(WinHost().ExeDir().c_str());
  CreateDirectoryW((folder_ + L"other").c_str(), nullptr);
  const std::wstring dll = folder_ + L"other\\VBMP3.dll";
  ASSERT_TRUE(CopyFileW((exe + L"vbmp3_other.dll").c_str(), dll.c_str(), FALSE));
  // CopyFileW goes round Write, so the copy has to be recorded by hand to be deleted.
  written_.push_back(dll);
  Vbmp3Player other(std::u16string(dll.begin(), dll.end()));
  other.Init();
  ASSERT_TRUE(other.loaded());
  EXPECT_FALSE(other.ours());
  EXPECT_NE(other.LibraryNote().find("ほかのプログラム"), std::string::npos) << other.LibraryNote();
  using LastPath = const char*(WINAPI*)();
  // GetModuleHandleW finds the module that Init loaded but takes no reference of its own, so
  // last_path may be called only while other keeps the library loaded.
  const auto last_path =
      reinterpret_cast<LastPath>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(dll.c_str()), "standin_last_path")));
  ASSERT_NE(last_path, nullptr);
  struct Case {
    const wchar_t* name;
    size_t bytes;
  };
  // Code page 932 has no é and 1252 has no ♪, so neither can hold the last name as it stands. The
  // sizes differ because this library reports a file's size as its seconds: 7 can only mean that
  // 雲の歌.mp3 was opened.
  const Case cases[] = {{L"song.mp3", 5}, {L"雲の歌.mp3", 7}, {L"Café ♪.mp3", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    const std::u16string path = Write(c.name, std::vector<uint8_t>(c.bytes, 0xFF));
    Mp3Info info{};
    EXPECT_TRUE(other.Open(path, info)) << last_path();
    EXPECT_EQ(Mp3Seconds(info), static_cast<int32_t>(c.bytes)) << "the library opened the file by the path it got";
    EXPECT_EQ(std::string(last_path()), AnsiPathForLibrary(path));
    other.Play();
    EXPECT_FALSE(other.Pause()) << "a library without vbmp3_pause cannot hold the piece";
  }
  EXPECT_EQ(std::string(last_path()).find('\0'), std::string::npos);
  Mp3Info info{};
  EXPECT_FALSE(other.Open(Path(L"missing.mp3"), info));
  other.Free();

  // Ours: nothing for the log, and Pause answers what vbmp3_pause answered.
  Vbmp3Player ours(std::u16string(exe.begin(), exe.end()) + u"VBMP3.dll");
  ours.Init();
  ASSERT_TRUE(ours.ours());
  EXPECT_EQ(ours.LibraryNote(), "");
  EXPECT_FALSE(ours.Pause()) << "no file open";
  ASSERT_TRUE(ours.Open(std::u16string(exe.begin(), exe.end()) + u"vbmp3-media\\cbr_3s.mp3", info));
  ours.Play();
  // Pause is true only here, with a file open and playing; it is false before Open and again after
  // Free.
  EXPECT_TRUE(ours.Pause());
  ours.Restart();
  ours.Free();
  EXPECT_FALSE(ours.Pause()) << "freed";
}

}  // namespace
}  // namespace kumoyomi
