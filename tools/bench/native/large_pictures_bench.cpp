// What the larger pictures cost the show at start-up: every picture of the shipped archive
// loaded at a display's scale (read from the archive, PNG decoded, resampled to its drawn size),
// per scale, and the background alone at 4.5. The archive is the dist's (scripts/build makes
// it), or the file KUMOYOMI_LARGE_ARCHIVE names.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "saver/show/picture_sources.h"

namespace {

std::vector<uint8_t> Archive() {
  const char* env = std::getenv("KUMOYOMI_LARGE_ARCHIVE");
  std::ifstream f(env ? env : "build/win64/dist/KumoyomiSaverData/data_large.qda", std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Entry {
  std::string name;
  int w, h;
};

std::vector<Entry> Pictures() {
  std::vector<Entry> out = {{"Haikei.bmp", 640, 480}, {"bakuhatu.bmp", 34, 34}, {"Point1.bmp", 24, 24},
                            {"Point2.bmp", 8, 8}};
  for (int i = 0; i < 4; ++i) out.push_back({"ball" + std::to_string(i) + ".bmp", 30, 30});
  for (int k = 0; k < 16; ++k) out.push_back({"same" + std::to_string(k) + ".bmp", 80, 80});
  for (int j = 0; j < 12; ++j) out.push_back({"No" + std::to_string(j) + ".bmp", j >= 10 ? 44 : 24, 34});
  return out;
}

// range(0): the scale in hundredths.
void BM_LoadAllAtScale(benchmark::State& state) {
  const std::vector<uint8_t> archive = Archive();
  const double s = state.range(0) / 100.0;
  const double factor = kumoyomi::ChoosePictureFactor(s);
  const std::vector<Entry> pictures = Pictures();
  for (auto _ : state) {
    for (const Entry& e : pictures) {
      auto img = kumoyomi::LoadLargePicture(archive, e.name, factor, int(std::lround(e.w * s)),
                                            int(std::lround(e.h * s)));
      if (!img) state.SkipWithError(("no " + e.name + ": build dist first").c_str());
      benchmark::DoNotOptimize(img);
    }
  }
}
BENCHMARK(BM_LoadAllAtScale)->Arg(160)->Arg(200)->Arg(225)->Arg(300)->Arg(450)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_BackgroundAt4_5(benchmark::State& state) {
  const std::vector<uint8_t> archive = Archive();
  for (auto _ : state) {
    auto img = kumoyomi::LoadLargePicture(archive, "Haikei.bmp", 4.5, 2880, 2160);
    if (!img) state.SkipWithError("no Haikei at 4.5: build dist first");
    benchmark::DoNotOptimize(img);
  }
}
BENCHMARK(BM_BackgroundAt4_5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
