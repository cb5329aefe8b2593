// The show's own cost per frame, without a device: the frame loop, the pool and the draw list
// on the recording graphics (Google Benchmark). The Direct3D side is measured under Wine by
// scripts/bench.
#include <benchmark/benchmark.h>

#include <memory>

#include "tools/standin/stand_in_assets.h"
#include "platform/recording_graphics.h"
#include "platform/recording_host.h"
#include "platform/recording_sound.h"
#include "saver/show/show.h"

namespace kumoyomi {
namespace {

constexpr char16_t kData[] = u"C:\\WINDOWS\\KumoyomiSaverData\\";

struct HeadlessShow {
  FakeHost host;
  RecordingGraphics graphics;
  RecordingSound sound;
  std::unique_ptr<KumoyomiShow> show;

  HeadlessShow() {
    host.now_ms = 100000;
    host.PutFile(std::u16string(kData) + u"data.qda", StandInArchive());
    ShowServices services;
    services.host = &host;
    services.graphics = &graphics;
    services.sound = &sound;
    services.seed = 1;
    show = std::make_unique<KumoyomiShow>(services);
    show->FormCreate();
  }

  // One frame: the clock moves on to the frame's due time and the idle handler runs it.
  void Frame() {
    host.Advance(25);
    bool done = true;
    show->ApplicationEvents1Idle(done);
  }
};

void BM_ShowFrame(benchmark::State& state) {
  HeadlessShow s;
  for (auto _ : state) s.Frame();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowFrame);

void BM_ShowStartUp(benchmark::State& state) {
  for (auto _ : state) {
    HeadlessShow s;
    benchmark::DoNotOptimize(s.show.get());
  }
}
BENCHMARK(BM_ShowStartUp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kumoyomi

BENCHMARK_MAIN();
