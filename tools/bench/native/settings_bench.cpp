// Reading settei.ini at the show's start: a legacy exit password of many characters must not
// hold the start (each key used to be searched for in the whole file).
#include <benchmark/benchmark.h>

#include <string>

#include "saver/settings/password.h"
#include "saver/settings/profile_text.h"

namespace kumoyomi {
namespace {

std::string LegacyFile(int chars) {
  std::string s = "[PassWord]\r\nUse=1\r\nChrCount=" + std::to_string(chars) + "\r\n";
  for (int i = 0; i < chars; ++i) s += std::to_string(i) + "=" + std::to_string('q' + LegacyOffset) + "\r\n";
  return s;
}

void BM_LoadLegacyPassWord(benchmark::State& state) {
  const ProfileText ini(LegacyFile(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(LoadPassWord(ini));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadLegacyPassWord)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ParseSettingsFile(benchmark::State& state) {
  const std::string bytes = LegacyFile(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ProfileText(bytes));
}
BENCHMARK(BM_ParseSettingsFile)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kumoyomi

BENCHMARK_MAIN();
