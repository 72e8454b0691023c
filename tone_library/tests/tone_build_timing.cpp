// A rough timing of the two builders against the sample rules' own loop, for platforms without
// Google Benchmark (the Windows build under Wine). The best of a few runs each; prints only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "Main.h"
#include "fpu_mode.h"
#include "memory_stream.h"
#include "recording_sound_service.h"
#include "rules_build.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the compiler from dropping a build whose result is otherwise unused.
void Consume(const vaskel::MemoryStream& stream) { std::fprintf(stderr, "%s", stream.Size() == 0 ? "?" : ""); }

// One untimed run first: the first large allocations of a process are slow (notably under Wine).
double BestSeconds(int runs, const std::function<void()>& build)
{
  build();
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    build();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    vaskel::testing::SoundRequests().clear();
  }
  return best;
}

void Report(const char* image, std::int32_t count, double rules, double build)
{
  std::printf("%-14s rules %7.1f ns/sample, build %6.2f ns/sample: %6.1fx faster\n", image, rules * 1e9 / count,
              build * 1e9 / count, rules / build);
}

}  // namespace

int main()
{
  vaskel::SetToneFloatingPointMode();
  constexpr double Frequency = 440;

  const std::int32_t decayingCount = vaskel::SampleCount(10);
  const double decayingRules = BestSeconds(3, [&] {
    Consume(vaskel::testing::BuildWithRules(
        decayingCount, [&](std::int32_t n) { return vaskel::DecayingSample(n, decayingCount, Frequency, 1); }));
  });
  const double decayingBuild = BestSeconds(20, [] { vaskel::MakeAttSinWav(Frequency, 10, 1); });
  Report("Decaying 10 s", decayingCount, decayingRules, decayingBuild);

  const double steadyDuration = vaskel::WholeCycleTime(Frequency, 1);
  const std::int32_t steadyCount = vaskel::SampleCount(steadyDuration);
  const double steadyRules = BestSeconds(5, [&] {
    Consume(vaskel::testing::BuildWithRules(
        steadyCount, [](std::int32_t n) { return vaskel::SteadySample(n, Frequency, 1); }));
  });
  const double steadyBuild = BestSeconds(50, [&] { vaskel::MakeSinWav(Frequency, steadyDuration, 1); });
  Report("Steady 1 s", steadyCount, steadyRules, steadyBuild);
  return 0;
}
