// Reading settei.ini as the show and the dialog do, and 追加問題.txt as the show does. A damaged
// file must cost time and memory in proportion to its size: 3 MB of empty lines and 100,000 keys
// are read in well under 0.2 s, 100 MB of empty lines or of key lines in a few seconds at most,
// and the memory held while reading stays under 10 times the file's size (counter
// peak_per_file_byte: the largest number of bytes allocated at once, over the file's size).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "saver/settings/password.h"
#include "saver/settings/profile_text.h"
#include "saver/settings/setting_keys.h"
#include "saver/settings/show_settings.h"
#include "saver/show/catalogue.h"

namespace {

// Every allocation of the program is counted: live bytes and their peak.
std::atomic<size_t> g_live{0}, g_peak{0};

void Count(size_t n) {
  const size_t live = g_live.fetch_add(n) + n;
  size_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}

}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n + sizeof(std::max_align_t));
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  Count(n);
  return static_cast<char*>(p) + sizeof(std::max_align_t);
}
// The block came from malloc in operator new above.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - sizeof(std::max_align_t);
  g_live.fetch_sub(*reinterpret_cast<size_t*>(base));
  std::free(base);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace kumoyomi {
namespace {

std::string LegacyFile(int chars) {
  std::string s = "[PassWord]\r\nUse=1\r\nChrCount=" + std::to_string(chars) + "\r\n";
  for (int i = 0; i < chars; ++i) s += std::to_string(i) + "=" + std::to_string('q' + LegacyOffset) + "\r\n";
  return s;
}

// A damaged file: a few settings, then millions of empty lines.
std::string EmptyLinesFile(size_t bytes) {
  std::string s = "[Clock]\r\nVisible=1\r\n[BGM]\r\nSettei=1\r\nMusicName=C:\\m\\a.mid\r\n";
  s.append(bytes - s.size(), '\n');
  return s;
}

// Everything that a reader of one kind takes from the file, each from one parse.
using File = std::optional<std::vector<uint8_t>>;  // as the show's host gives it

void ReadAsTheShow(const File& file) {
  benchmark::DoNotOptimize(ReadShowStartSettings(file));
  benchmark::DoNotOptimize(ReadShowDeferredSettings(file));
}

void ReadAsTheDialog(const File& file) {
  const ProfileText ini(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
  for (const SettingKey* key : kAllSettingKeys)
    benchmark::DoNotOptimize(ReadString(ini, *key, SettingReader::kDialog));
}

void ReadAsTheShowAndTheDialog(const File& file) {
  ReadAsTheShow(file);
  ReadAsTheDialog(file);
}

// A damaged file of key lines: "[BGM]", then one short key line after another.
std::string KeyLinesFile(size_t bytes) {
  std::string s = "[Clock]\r\nVisible=1\r\n[BGM]\r\nSettei=1\r\n";
  s.reserve(bytes);
  for (size_t i = 0; s.size() < bytes; ++i) s += "k" + std::to_string(i % 100000) + "=1\r\n";
  return s;
}

// 追加問題.txt as the show reads it: its header, one idiom, then the damage.
std::string IdiomFileWithEmptyLines(size_t bytes) {
  std::string s;
  for (int i = 0; i < 15; ++i) s += "header\r\n";
  s += "\xE4\xB8\x80\xE6\x9C\x9D\xE4\xB8\x80\xE5\xA4\x95\r\nmeaning\r\nreading\r\n";  // UTF-8
  s.append(bytes - s.size(), '\n');
  return s;
}

// The same size of valid entries: what the catalogue keeps is what it needs.
std::string IdiomFileOfValidEntries(size_t bytes) {
  std::string s;
  for (int i = 0; i < 15; ++i) s += "header\r\n";
  const std::string group = "\xE4\xB8\x80\xE6\x9C\x9D\xE4\xB8\x80\xE5\xA4\x95\r\nm\r\nr\r\n";
  s.reserve(bytes + group.size());
  while (s.size() + group.size() <= bytes) s += group;
  return s;
}

void ReadAsTheShowReadsIdioms(const File& file) {
  IdiomCatalogue catalogue;
  catalogue.ReadUserFile(file);
  benchmark::DoNotOptimize(catalogue.UserIdiomCount());
}

void Measure(benchmark::State& state, const std::string& text,
             void (*read)(const File&) = ReadAsTheShowAndTheDialog) {
  const File file(std::in_place, text.begin(), text.end());
  size_t peak = 0;
  for (auto _ : state) {
    const size_t before = g_live.load();
    g_peak.store(before);
    read(file);
    peak = std::max(peak, g_peak.load() - before);
  }
  state.counters["file_bytes"] = static_cast<double>(file->size());
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(file->size());
}

void BM_ReadEmptyLines(benchmark::State& state) {
  Measure(state, EmptyLinesFile(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_ReadEmptyLines)->Arg(3'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadLegacyKeys(benchmark::State& state) {
  Measure(state, LegacyFile(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ReadLegacyKeys)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The show reads what it needs of the first kShowSettingsLimitBytes; the dialog, which writes
// the file back, all of it in the compact form.
void BM_ReadKeyLines(benchmark::State& state, void (*read)(const File&)) {
  Measure(state, KeyLinesFile(static_cast<size_t>(state.range(0))), read);
}
BENCHMARK_CAPTURE(BM_ReadKeyLines, AsTheShow, ReadAsTheShow)->Arg(100'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReadKeyLines, AsTheDialog, ReadAsTheDialog)->Arg(100'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadIdiomFile(benchmark::State& state, std::string (*make)(size_t bytes)) {
  Measure(state, make(static_cast<size_t>(state.range(0))), ReadAsTheShowReadsIdioms);
}
BENCHMARK_CAPTURE(BM_ReadIdiomFile, OfEmptyLines, IdiomFileWithEmptyLines)->Arg(100'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReadIdiomFile, OfValidEntries, IdiomFileOfValidEntries)->Arg(100'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadLegacyPassWord(benchmark::State& state) {
  const ProfileText ini(LegacyFile(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(LoadPassWord(ini));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadLegacyPassWord)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// One check of an exit password registered here: the count registering chooses on this
// machine (counter "iterations"; it aims at kPassWordCheckMs a check).
void BM_PassWordCheckAtTheRegisteredCount(benchmark::State& state) {
  ProfileText ini("[PassWord]\r\nUse=1\r\n");
  const std::array<uint8_t, 16> salt{1, 2, 3};
  const uint32_t iterations = CalibratePassWordIterations();
  StorePassWord(ini, "kumo7", salt, iterations);
  const TPassWordEntry entry = LoadPassWord(ini);
  for (auto _ : state) benchmark::DoNotOptimize(VerifyPassWord(entry, "kumo7"));
  state.counters["iterations"] = iterations;
}
BENCHMARK(BM_PassWordCheckAtTheRegisteredCount)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kumoyomi

BENCHMARK_MAIN();
