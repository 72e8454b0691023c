// How long a tone image takes to build, per image and per sample.
#include <benchmark/benchmark.h>

#include "Main.h"
#include "fpu_mode.h"
#include "recording_sound_service.h"

namespace {

void BuildDecaying10s(benchmark::State& state)
{
  for (auto _ : state) {
    vaskel::MakeAttSinWav(440, 10, 1);
    benchmark::DoNotOptimize(vaskel::WavStream->Memory());
    vaskel::testing::SoundRequests().clear();
  }
  state.SetItemsProcessed(state.iterations() * 441000);
}
BENCHMARK(BuildDecaying10s)->Unit(benchmark::kMillisecond);

void BuildSteady1s(benchmark::State& state)
{
  for (auto _ : state) {
    vaskel::MakeSinWav(440, vaskel::WholeCycleTime(440, 1), 1);
    benchmark::DoNotOptimize(vaskel::WavStream->Memory());
    vaskel::testing::SoundRequests().clear();
  }
  state.SetItemsProcessed(state.iterations() * 44100);
}
BENCHMARK(BuildSteady1s)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  vaskel::SetToneFloatingPointMode();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
