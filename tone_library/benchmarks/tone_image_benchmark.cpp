// How long a tone image takes to build, per image and per sample: the builders (vector blocks)
// against the straightforward extended-precision loop over the sample rules, in the same run,
// with the ratio of the two printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "Main.h"
#include "fast_tone.h"
#include "fpu_mode.h"
#include "memory_stream.h"
#include "recording_sound_service.h"
#include "rules_build.h"

namespace {

// A whole frequency, so WholeCycleTime(440, 1) is exactly 1 s and the steady image holds 44100
// samples.
constexpr double Frequency = 440;
// Ten seconds, which is 441000 samples for the decaying image.
constexpr double DecayTime = 10;

std::int32_t DecayingCount() { return vaskel::SampleCount(DecayTime); }
std::int32_t SteadyCount() { return vaskel::SampleCount(vaskel::WholeCycleTime(Frequency, 1)); }


// The reference timing builds the image by calling DecayingSample once per sample.
// SetItemsProcessed counts samples, so the report shows a rate per sample.
void RulesDecaying10s(benchmark::State& state)
{
  const std::int32_t count = DecayingCount();
  for (auto _ : state)
    benchmark::DoNotOptimize(vaskel::testing::BuildWithRules(
        count, [count](std::int32_t n) { return vaskel::DecayingSample(n, count, Frequency, 1); }));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(RulesDecaying10s)->Unit(benchmark::kMillisecond);

// Times the full builder, header and stream included. Memory() is passed to DoNotOptimize to keep
// the build from being discarded; this relies on each build succeeding so that WavStream is not
// null.
void BuildDecaying10s(benchmark::State& state)
{
  for (auto _ : state) {
    vaskel::MakeAttSinWav(Frequency, DecayTime, 1);
    benchmark::DoNotOptimize(vaskel::WavStream->Memory());
    // Empties SoundRequests() after every build, so each iteration starts with an empty request
    // list.
    vaskel::testing::SoundRequests().clear();
  }
  // DecayingCount is evaluated after the loop, so it stays out of the timed region.
  state.SetItemsProcessed(state.iterations() * DecayingCount());
}
BENCHMARK(BuildDecaying10s)->Unit(benchmark::kMillisecond);

void RulesSteady1s(benchmark::State& state)
{
  const std::int32_t count = SteadyCount();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        vaskel::testing::BuildWithRules(count, [](std::int32_t n) { return vaskel::SteadySample(n, Frequency, 1); }));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(RulesSteady1s)->Unit(benchmark::kMillisecond);

// Passes WholeCycleTime(440, 1) exactly as PlayTone would, so this matches the steady image
// RulesSteady1s times.
void BuildSteady1s(benchmark::State& state)
{
  for (auto _ : state) {
    vaskel::MakeSinWav(Frequency, vaskel::WholeCycleTime(Frequency, 1), 1);
    benchmark::DoNotOptimize(vaskel::WavStream->Memory());
    vaskel::testing::SoundRequests().clear();
  }
  state.SetItemsProcessed(state.iterations() * SteadyCount());
}
BENCHMARK(BuildSteady1s)->Unit(benchmark::kMillisecond);

// The sample blocks alone, without the stream, on each vector unit: the share of the build
// that the vector code itself takes.
void Blocks(benchmark::State& state, bool decaying, vaskel::VectorUnit unit)
{
  const std::int32_t count = decaying ? DecayingCount() : SteadyCount();
  std::vector<std::int16_t> block(vaskel::ToneBlockLength);
  // The ToneBlocks object is built inside the loop, so its table setup counts toward each
  // iteration.
  for (auto _ : state) {
    const auto tone = decaying ? vaskel::ToneBlocks::Decaying(Frequency, count, 1, unit)
                               : vaskel::ToneBlocks::Steady(Frequency, 1, unit);
    for (std::int32_t first = 0; first < count; first += vaskel::ToneBlockLength) {
      const auto length = static_cast<std::size_t>(std::min(vaskel::ToneBlockLength, count - first));
      tone.Fill(first, std::span<std::int16_t>(block.data(), length));
      benchmark::DoNotOptimize(block.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
// Widest uses AVX2 only when the CPU supports it; otherwise it takes the same path as Baseline.
BENCHMARK_CAPTURE(Blocks, Decaying10sWidest, true, vaskel::VectorUnit::Widest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Blocks, Decaying10sBaseline, true, vaskel::VectorUnit::Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Blocks, Steady1sWidest, false, vaskel::VectorUnit::Widest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Blocks, Steady1sBaseline, false, vaskel::VectorUnit::Baseline)->Unit(benchmark::kMillisecond);

// The console report, then per image: nanoseconds per sample of the rules and of the builder
// and how many times faster the builder is, in CPU time and in wall time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  // Records the mean CPU and wall seconds per iteration under each benchmark's name. Aggregate
  // rows and runs with no iterations are skipped, which also avoids dividing by zero.
  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double iterations = static_cast<double>(run.iterations);
      times_[run.benchmark_name()] = {run.cpu_accumulated_time / iterations, run.real_accumulated_time / iterations};
    }
  }

  // Printed after the console table; the names passed here must match the registered benchmark
  // functions.
  void Finalize() override
  {
    ConsoleReporter::Finalize();
    PrintRatio("Decaying 10 s", "RulesDecaying10s", "BuildDecaying10s", DecayingCount());
    PrintRatio("Steady 1 s", "RulesSteady1s", "BuildSteady1s", SteadyCount());
  }

private:
  struct Seconds {
    double cpu;
    double real;
  };

  // Prints nothing when either run is missing, for example when a filter excluded it. ns turns
  // seconds per image into nanoseconds per sample: 0.02 s for 441000 samples gives about 45.4 ns.
  void PrintRatio(const char* image, const std::string& rules, const std::string& build, std::int32_t count) const
  {
    const auto r = times_.find(rules);
    const auto b = times_.find(build);
    if (r == times_.end() || b == times_.end()) return;
    const double ns = 1e9 / count;
    std::printf("%-14s rules %7.1f ns/sample, build %6.2f ns/sample: %5.1fx faster (CPU); wall %5.1fx\n", image,
                r->second.cpu * ns, b->second.cpu * ns, r->second.cpu / b->second.cpu, r->second.real / b->second.real);
  }

  // Keyed by benchmark name and filled by ReportRuns.
  std::map<std::string, Seconds> times_;
};

}  // namespace

int main(int argc, char** argv)
{
  // Set before any benchmark runs; ToneBlocks takes the vector path only when InStandardToneMode
  // holds.
  vaskel::SetToneFloatingPointMode();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
