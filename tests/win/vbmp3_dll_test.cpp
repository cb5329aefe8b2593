// The real VBMP3.dll, loaded as the saver loads it: by LoadLibraryW and GetProcAddress.
// The MP3s are made by lame and sox at build time into vbmp3-media beside the tests. ctest
// gives the suite the test sound device (ALSA's file plugin, the file KUMOYOMI_SOUND_FILE
// names), so that a piece plays for its length; the sound itself is heard in the end-to-end
// tests.
#include <windows.h>
#include <mmsystem.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vbmp3/vbmp3.h"

namespace {

std::wstring ExeDir() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring dir(buf, n);
  return dir.substr(0, dir.find_last_of(L'\\') + 1);
}

std::wstring Media(const std::wstring& name) { return ExeDir() + L"vbmp3-media\\" + name; }

// The threads of this process that the library started: those whose start address lies in
// it. Wine's sound system and the test framework start threads of their own on the way, which
// outlive a close by design.
int ThreadsOf(HMODULE module) {
  using QueryThread = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  constexpr int kThreadQuerySetWin32StartAddress = 9;
  const auto query = reinterpret_cast<QueryThread>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (!query || snap == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 te{};
  te.dwSize = sizeof te;
  int n = 0;
  for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te)) {
    if (te.th32OwnerProcessID != GetCurrentProcessId()) continue;
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, te.th32ThreadID);
    void* start = nullptr;
    HMODULE in = nullptr;
    if (thread && query(thread, kThreadQuerySetWin32StartAddress, &start, sizeof start, nullptr) == 0 &&
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(start), &in) &&
        in == module)
      ++n;
    if (thread) CloseHandle(thread);
  }
  CloseHandle(snap);
  return n;
}

class Vbmp3Dll : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dll_ = LoadLibraryW((ExeDir() + L"VBMP3.dll").c_str());
    ASSERT_NE(dll_, nullptr) << GetLastError();
    init = reinterpret_cast<vbmp3_init_fn>(GetProcAddress(dll_, "vbmp3_init"));
    open = reinterpret_cast<vbmp3_open_fn>(GetProcAddress(dll_, "vbmp3_open"));
    play = reinterpret_cast<vbmp3_play_fn>(GetProcAddress(dll_, "vbmp3_play"));
    close = reinterpret_cast<vbmp3_close_fn>(GetProcAddress(dll_, "vbmp3_close"));
    free = reinterpret_cast<vbmp3_free_fn>(GetProcAddress(dll_, "vbmp3_free"));
    pause = reinterpret_cast<vbmp3_pause_fn>(GetProcAddress(dll_, "vbmp3_pause"));
    restart = reinterpret_cast<vbmp3_restart_fn>(GetProcAddress(dll_, "vbmp3_restart"));
    info = reinterpret_cast<vbmp3_info_fn>(GetProcAddress(dll_, "vbmp3_info"));
  }
  static void TearDownTestSuite() {
    if (free) free();
    if (dll_) FreeLibrary(dll_);
  }
  void SetUp() override {
    ASSERT_TRUE(init && open && play && close && free && pause && restart && info) << "an export is missing";
    ASSERT_TRUE(init());
  }
  void TearDown() override { free(); }

  static inline HMODULE dll_ = nullptr;
  static inline vbmp3_init_fn init = nullptr;
  static inline vbmp3_open_fn open = nullptr;
  static inline vbmp3_play_fn play = nullptr;
  static inline vbmp3_close_fn close = nullptr;
  static inline vbmp3_free_fn free = nullptr;
  static inline vbmp3_pause_fn pause = nullptr;
  static inline vbmp3_restart_fn restart = nullptr;
  static inline vbmp3_info_fn info = nullptr;
};

struct Record {
  unsigned char bytes[VBMP3_INFO_SIZE];
  Record() { std::memset(bytes, 0xCC, sizeof bytes); }  // so that a field left unwritten shows
  int32_t seconds() const {
    int32_t s;
    std::memcpy(&s, bytes + 268, 4);
    return s;
  }
  Vbmp3Info info() const {
    Vbmp3Info i;
    std::memcpy(&i, bytes, sizeof i);
    return i;
  }
  bool all_zero() const {
    for (unsigned char b : bytes)
      if (b) return false;
    return true;
  }
};

TEST_F(Vbmp3Dll, RecordHoldsThePlayingTimeAtOffset268) {
  struct Case {
    const wchar_t* file;
    BOOL opened;
    int32_t seconds;
  } cases[] = {
      {L"cbr_3s.mp3", TRUE, 3},
      {L"cbr_noheader_3s.mp3", TRUE, 3},
      {L"vbr_xing_5s.mp3", TRUE, 5},
      {L"vbr_noheader_5s.mp3", TRUE, 5},
      {L"abr_5s.mp3", TRUE, 5},
      {L"id3_7s.mp3", TRUE, 7},
      {L"mpeg2_mono_10s.mp3", TRUE, 10},
      {L"mpeg2_tagged_7s.mp3", TRUE, 7},
      {L"tiny_0s.mp3", TRUE, 0},
      {L"truncated_1s.mp3", TRUE, 1},
      {L"日本語の名前 ♪.mp3", TRUE, 3},
      {L"empty.mp3", FALSE, 0},
      {L"wave_named.mp3", FALSE, 0},
      {L"text.mp3", FALSE, 0},
      {L"missing.mp3", FALSE, 0},
      {L"", FALSE, 0},  // the media folder itself
  };
  for (const Case& c : cases) {
    Record rec;
    std::wstring path = Media(c.file);
    EXPECT_EQ(open(path.c_str(), rec.bytes), c.opened) << c.file;
    EXPECT_EQ(rec.seconds(), c.seconds) << c.file;
    Vbmp3Info info = rec.info();
    if (c.opened) {
      EXPECT_EQ(info.flags & VBMP3_FLAG_OPENED, VBMP3_FLAG_OPENED);
      EXPECT_GT(info.sample_rate, 0);
      EXPECT_EQ(info.milliseconds / 1000, c.seconds);
      for (unsigned char b : info.reserved) EXPECT_EQ(b, 0) << c.file;
    } else {
      EXPECT_TRUE(rec.all_zero()) << c.file;
    }
    EXPECT_EQ(play(), c.opened) << c.file;
    EXPECT_TRUE(close());
  }
}

TEST_F(Vbmp3Dll, BadArgumentsAreRefusedQuietly) {
  Record rec;
  EXPECT_FALSE(open(nullptr, rec.bytes));
  EXPECT_TRUE(rec.all_zero());
  EXPECT_FALSE(play());
  // A caller that does not want the record still opens and plays.
  EXPECT_TRUE(open(Media(L"cbr_3s.mp3").c_str(), nullptr));
  EXPECT_TRUE(play());
  // Devices and pipes are not files: reading them could block or never end.
  Record dev;
  EXPECT_FALSE(open(L"\\\\.\\NUL", dev.bytes));
  EXPECT_FALSE(open(L"CON", dev.bytes));
  EXPECT_EQ(dev.seconds(), 0);
}

// Beyond 4 GiB the library's 32-bit file offsets cannot reach the end: the stream at the start
// still counts, and the zeros after it end the scan.
TEST_F(Vbmp3Dll, AFileLargerThan4GiBOpens) {
  wchar_t dir[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
  std::wstring path = std::wstring(dir) + L"vbmp3_huge.mp3";
  HANDLE src = CreateFileW(Media(L"cbr_3s.mp3").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
  ASSERT_NE(src, INVALID_HANDLE_VALUE);
  std::vector<char> bytes(1 << 20);
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(src, bytes.data(), DWORD(bytes.size()), &got, nullptr));
  CloseHandle(src);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, bytes.data(), got, &written, nullptr));
  LARGE_INTEGER end;
  end.QuadPart = (LONGLONG(4) << 30) + 12345;
  EXPECT_TRUE(SetFilePointerEx(h, end, nullptr, FILE_BEGIN));
  EXPECT_TRUE(SetEndOfFile(h));  // sparse where the file system allows
  CloseHandle(h);
  Record rec;
  EXPECT_TRUE(open(path.c_str(), rec.bytes));
  EXPECT_EQ(rec.seconds(), 3);
  EXPECT_EQ(rec.info().file_bytes, end.QuadPart);
  EXPECT_TRUE(close());
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

// A long file without a length header: open answers at once with an estimate from its first
// frames; its frames are counted on the library's thread, and vbmp3_info then gives the exact
// record, as long as the file stays open.
TEST_F(Vbmp3Dll, ALongFileWithoutAHeaderIsCountedAfterOpen) {
  auto slurp = [](const std::wstring& path) {
    std::vector<char> bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(h, nullptr));
    DWORD got = 0;
    ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    bytes.resize(got);
    CloseHandle(h);
    return bytes;
  };
  // Two pieces of different bit rates, each many times over: the first megabyte does not
  // tell the whole.
  const std::wstring parts[] = {Media(L"cbr_noheader_3s.mp3"), Media(L"vbr_noheader_5s.mp3")};
  constexpr int kCopies = 30;
  int64_t expected_ms = 0;
  std::vector<char> joined;
  for (const std::wstring& part : parts) {
    Record alone;
    ASSERT_TRUE(open(part.c_str(), alone.bytes));
    ASSERT_EQ(alone.info().flags, VBMP3_FLAG_OPENED) << "a short file is counted whole at once";
    expected_ms += int64_t(kCopies) * alone.info().milliseconds;
    const std::vector<char> bytes = slurp(part);
    for (int i = 0; i < kCopies; ++i) joined.insert(joined.end(), bytes.begin(), bytes.end());
  }
  ASSERT_GT(joined.size(), 2u << 20);
  wchar_t dir[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
  const std::wstring path = std::wstring(dir) + L"vbmp3_long_noheader.mp3";
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, joined.data(), DWORD(joined.size()), &written, nullptr));
  CloseHandle(h);

  Record at_once;
  ASSERT_TRUE(open(path.c_str(), at_once.bytes));
  EXPECT_TRUE(at_once.info().flags & VBMP3_FLAG_ESTIMATED);
  EXPECT_TRUE(play());
  Record later;
  bool counted = false;
  for (int i = 0; i < 200 && !counted; ++i) {
    counted = info(later.bytes);
    if (!counted) Sleep(50);
  }
  ASSERT_TRUE(counted) << "the count did not end";
  EXPECT_EQ(later.info().flags, VBMP3_FLAG_OPENED);
  EXPECT_NEAR(later.info().milliseconds, expected_ms, 4 * kCopies);  // each piece alone truncated to 1 ms
  EXPECT_EQ(later.seconds(), later.info().milliseconds / 1000);
  EXPECT_TRUE(info(later.bytes)) << "stays final";
  // Another file, or none: the record follows the file that is open.
  Record small;
  ASSERT_TRUE(open(Media(L"cbr_3s.mp3").c_str(), small.bytes));
  EXPECT_TRUE(info(later.bytes));
  EXPECT_EQ(later.seconds(), 3);
  EXPECT_TRUE(close());
  EXPECT_FALSE(info(later.bytes));
  EXPECT_EQ(later.seconds(), 0);
  // Closed while still counting: nothing is left behind.
  ASSERT_TRUE(open(path.c_str(), at_once.bytes));
  EXPECT_TRUE(close());
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST_F(Vbmp3Dll, EveryOrderOfCallsIsSafe) {
  const std::wstring a = Media(L"cbr_3s.mp3"), b = Media(L"id3_7s.mp3");
  Record rec;
  EXPECT_TRUE(close());              // nothing open
  EXPECT_FALSE(play());              // nothing to play
  EXPECT_FALSE(pause());             // nothing to hold
  EXPECT_FALSE(restart());
  EXPECT_TRUE(open(a.c_str(), rec.bytes));
  EXPECT_TRUE(pause());              // open, not playing yet: harmless
  EXPECT_TRUE(play());
  EXPECT_TRUE(restart());            // not paused: harmless
  EXPECT_TRUE(pause());
  EXPECT_TRUE(pause());
  EXPECT_TRUE(restart());
  EXPECT_TRUE(play());               // from the start again
  EXPECT_TRUE(pause());
  EXPECT_TRUE(play());               // a new play starts unpaused
  EXPECT_TRUE(open(b.c_str(), rec.bytes));  // while playing: the first stops
  EXPECT_EQ(rec.seconds(), 7);
  EXPECT_TRUE(play());
  EXPECT_TRUE(close());
  EXPECT_FALSE(play());              // closed
  EXPECT_TRUE(close());
  EXPECT_TRUE(open(a.c_str(), rec.bytes));
  EXPECT_TRUE(play());
  EXPECT_TRUE(free());               // stops, without a close before it (as the saver does)
  EXPECT_FALSE(play());
  EXPECT_TRUE(free());
  EXPECT_TRUE(init());
  EXPECT_TRUE(open(a.c_str(), rec.bytes));
  EXPECT_EQ(rec.seconds(), 3);
  EXPECT_TRUE(play());
}

TEST_F(Vbmp3Dll, NoThreadOrHandleOutlivesClose) {
  const std::wstring a = Media(L"cbr_3s.mp3");
  Record rec;
  auto cycle = [&] {
    open(a.c_str(), rec.bytes);
    play();
    play();
    pause();  // a thread held in a pause ends on close too
    close();
  };
  // Without a wave device the playing thread ends at once, and the count below would race it.
  ASSERT_GT(waveOutGetNumDevs(), 0u) << "no sound device: run the suite through ctest, which gives it one";
  cycle();  // the system's own lazily made objects
  // The count sees the playing thread, so a thread left behind would show.
  open(a.c_str(), rec.bytes);
  play();
  EXPECT_EQ(ThreadsOf(dll_), 1);
  close();
  DWORD handles_before = 0, handles_after = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handles_before));
  for (int i = 0; i < 25; ++i) cycle();
  // A close waits only a moment for the playing thread, which may still be on its way out.
  int threads = ThreadsOf(dll_);
  for (int i = 0; i < 100 && threads != 0; ++i) {
    Sleep(50);
    threads = ThreadsOf(dll_);
  }
  EXPECT_EQ(threads, 0);
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handles_after));
  EXPECT_LE(handles_after, handles_before + 2);  // 25 cycles leaking one handle each would show
}

TEST_F(Vbmp3Dll, CallsFromTwoThreadsAtOnceNeitherCrashNorDeadlock) {
  const std::wstring a = Media(L"cbr_3s.mp3"), b = Media(L"vbr_xing_5s.mp3");
  auto worker = [&](const std::wstring& path) {
    for (int i = 0; i < 30; ++i) {
      Record rec;
      open(path.c_str(), rec.bytes);
      play();
      if (i % 2 == 0) pause();
      if (i % 4 == 0) restart();
      if (i % 3 == 0) close();
      if (i % 10 == 9) free();
    }
  };
  std::thread t1(worker, a), t2(worker, b);
  t1.join();
  t2.join();
  Record rec;
  EXPECT_TRUE(open(b.c_str(), rec.bytes));
  EXPECT_EQ(rec.seconds(), 5);
}

}  // namespace
