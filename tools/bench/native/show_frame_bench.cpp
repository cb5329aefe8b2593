// The show's own cost per frame, without a device: the frame loop, the pool and the draw list
// on the recording graphics (Google Benchmark). The Direct3D side is measured under Wine by
// scripts/bench.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tools/standin/stand_in_assets.h"
#include "platform/recording_graphics.h"
#include "platform/recording_host.h"
#include "platform/recording_sound.h"
#include "saver/settings/password.h"
#include "saver/settings/profile_text.h"
#include "saver/show/show.h"

namespace kumoyomi {
namespace {

struct HeadlessShow {
  FakeHost host;
  RecordingGraphics graphics;
  RecordingSound sound;
  std::unique_ptr<KumoyomiShow> show;

  explicit HeadlessShow(const std::string& settei = {}) {
    host.now_ms = 100000;
    if (!settei.empty())
      host.PutFile(u"C:\\MarlinBenchWorks\\KumoyomiSaverData\\settei.ini",
                   std::vector<uint8_t>(settei.begin(), settei.end()));
    PutStandInData(host, host.exe_dir);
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
// One typed character with an exit password in force, after range(0) characters that can no
// longer match: the cost must not grow with the typing.
void BM_PassWordCharacter(benchmark::State& state) {
  ProfileText ini;
  ini.WriteBool(u"PassWord", u"Use", true);
  const std::array<uint8_t, 16> salt{};
  StorePassWord(ini, "kumo7", salt, 1000);  // few iterations: what is timed is the typing
  HeadlessShow s(ini.Bytes());
  for (int64_t i = 0; i < state.range(0); ++i) s.show->FormKeyPress(u'x');
  for (auto _ : state) s.show->FormKeyPress(u'k');
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PassWordCharacter)->Arg(0)->Arg(1000)->Arg(1000000);

}  // namespace kumoyomi

BENCHMARK_MAIN();
