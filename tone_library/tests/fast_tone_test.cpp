// The vector-built images against the sample rules, sample by sample: a sweep over frequencies,
// durations and amplitudes, tones that land on or next to rounding ties, both vector units, the
// caller's floating-point mode, and the vector values against their documented error bound.
#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Main.h"
#include "fast_tone.h"
#include "fpu_mode.h"
#include "recording_sound_service.h"

namespace vaskel {
namespace {

enum class Builder { Steady, Decaying };

struct Tone {
  Builder builder;
  double frequency;
  double duration;
  double amplitude;
};

std::string Describe(const Tone& tone)
{
  std::ostringstream text;
  text.precision(17);
  text << (tone.builder == Builder::Steady ? "steady " : "decaying ") << tone.frequency << " Hz, " << tone.duration
       << " s, amplitude " << tone.amplitude;
  return text.str();
}

std::int16_t RuleSample(const Tone& tone, std::int32_t n, std::int32_t count)
{
  return tone.builder == Builder::Steady ? SteadySample(n, tone.frequency, tone.amplitude)
                                         : DecayingSample(n, count, tone.frequency, tone.amplitude);
}

// The rules' value before rounding, exactly as they compute it.
long double RuleValue(const Tone& tone, std::int32_t n, std::int32_t count)
{
  const double scale = tone.builder == Builder::Steady ? tone.amplitude : DecayEnvelope(n, count, tone.amplitude);
  return SineOfPhase(Phase(n, tone.frequency)) * (FullScale * static_cast<long double>(scale));
}

ToneBlocks BlocksFor(const Tone& tone, std::int32_t count, VectorUnit unit)
{
  return tone.builder == Builder::Steady ? ToneBlocks::Steady(tone.frequency, tone.amplitude, unit)
                                         : ToneBlocks::Decaying(tone.frequency, count, tone.amplitude, unit);
}

// Builds the image with the library's builder and compares every sample with the rules.
::testing::AssertionResult ImageMatchesRules(const Tone& tone)
{
  testing::SoundRequests().clear();
  tone.builder == Builder::Steady ? MakeSinWav(tone.frequency, tone.duration, tone.amplitude)
                                  : MakeAttSinWav(tone.frequency, tone.duration, tone.amplitude);
  const std::int32_t count = SampleCount(tone.duration);
  if (!WavStream || WavStream->Size() != HeaderSize + 2 * static_cast<std::size_t>(count))
    return ::testing::AssertionFailure() << Describe(tone) << ": image of the wrong size";
  const std::uint8_t* data = WavStream->Memory() + HeaderSize;
  for (std::int32_t n = 0; n < count; ++n) {
    const auto sample = static_cast<std::int16_t>(data[2 * n] | data[2 * n + 1] << 8);
    const std::int16_t expected = RuleSample(tone, n, count);
    if (sample != expected)
      return ::testing::AssertionFailure() << Describe(tone) << ": sample " << n << " is " << sample
                                           << ", the rules give " << expected;
  }
  return ::testing::AssertionSuccess();
}

// Fills the blocks with the given vector unit (no image) and compares every sample with the rules.
::testing::AssertionResult BlocksMatchRules(const Tone& tone, VectorUnit unit)
{
  const std::int32_t count = SampleCount(tone.duration);
  const ToneBlocks blocks = BlocksFor(tone, count, unit);
  std::vector<std::int16_t> block(ToneBlockLength);
  for (std::int32_t first = 0; first < count; first += ToneBlockLength) {
    const auto length = std::min(ToneBlockLength, count - first);
    blocks.Fill(first, std::span<std::int16_t>(block.data(), static_cast<std::size_t>(length)));
    for (std::int32_t j = 0; j < length; ++j)
      if (block[static_cast<std::size_t>(j)] != RuleSample(tone, first + j, count))
        return ::testing::AssertionFailure() << Describe(tone) << ": sample " << first + j << " differs";
  }
  return ::testing::AssertionSuccess();
}

// Tone parameters drawn the same way on every platform: our own mapping of the generator's bits
// (the standard distributions may differ between libraries).
class ToneDraw {
public:
  explicit ToneDraw(std::uint64_t seed) : bits_(seed) {}

  Tone Next(double longestDuration)
  {
    const Builder builder = Below(2) == 0 ? Builder::Steady : Builder::Decaying;
    return {builder, Frequency(), Unit() * longestDuration, Amplitude()};
  }

private:
  double Unit() { return static_cast<double>(bits_() >> 11) * 0x1p-53; }
  std::uint64_t Below(std::uint64_t bound) { return bits_() % bound; }
  double LogUniform(double low, double high) { return low * std::pow(high / low, Unit()); }
  double Sign() { return Below(8) == 0 ? -1.0 : 1.0; }

  double Frequency()
  {
    switch (Below(6)) {
      case 0: return Sign() * static_cast<double>(1 + Below(22050));           // whole, audible
      case 1: return Sign() * (1 + Unit() * 22049);                            // fractional, audible
      case 2: return Sign() * (static_cast<double>(1 + Below(22050)) + 0.5);   // half hertz
      case 3: return Sign() * LogUniform(22050, 1e12);                         // beyond hearing
      case 4: return Sign() * LogUniform(1e12, 1e23);                          // phases near and past 2^63
      default: return Sign() * LogUniform(1e-6, 1);                            // below one hertz
    }
  }

  double Amplitude()
  {
    switch (Below(8)) {
      case 0: return 1;
      case 1: return -1;
      case 2: return 0;
      case 3: return Sign() * LogUniform(1e-300, 1e-3);  // tiny
      case 4: return Sign() * LogUniform(1e-3, 0.1);     // quiet
      default: return Unit() * 2 - 1;                    // anywhere in [-1, 1]
    }
  }

  std::mt19937_64 bits_;
};

class FastTone : public ::testing::Test {
protected:
  void SetUp() override
  {
    WavStream.reset();
    WavBusy = false;
    testing::SoundRequests().clear();
  }
};

// Random tones of up to 50 ms, both builders, plus whole images of full length.
TEST_F(FastTone, ImagesMatchTheRulesAcrossFrequenciesDurationsAndAmplitudes)
{
  ToneDraw draw(20240515);
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(ImageMatchesRules(draw.Next(0.05)));

  const Tone whole[] = {
      {Builder::Decaying, 440, 10, 1},          {Builder::Steady, 440, 1, 1},
      {Builder::Decaying, 21999.37, 10, -0.83}, {Builder::Steady, 1234.5678, 3.3, 0.61},
      {Builder::Decaying, 3e7, 4, 1},           {Builder::Steady, -987.25, 2, 1e-4},
      {Builder::Decaying, 1e23, 1, 1},          {Builder::Steady, 0, 0.5, 1},
      {Builder::Decaying, 440, 0, 1},           {Builder::Steady, 1, 1.0 / 44100, 1},
      {Builder::Decaying, 440, 0.2, -2.5},      {Builder::Steady, 440, 0.2, 1.0000001},
  };
  for (const Tone& tone : whole) EXPECT_TRUE(ImageMatchesRules(tone));
}

// Tones whose unrounded values fall exactly on, or within a hair of, an odd multiple of 0.5,
// where only the rules can say which way the sample goes.
TEST_F(FastTone, SamplesOnAndNextToRoundingTiesMatchTheRules)
{
  // Quarter periods: every odd sample has a sine of (nearly) +-1, and 32767 * 0.5 = 16383.5.
  const Tone quarterPeriods[] = {
      {Builder::Steady, 11025, 0.2, 0.5},   {Builder::Steady, 11025, 0.2, -0.5},
      {Builder::Steady, -11025, 0.2, 1.5},  {Builder::Steady, 33075, 0.2, 0.5},
      {Builder::Steady, 22050, 0.2, 1},     {Builder::Decaying, 11025, 0.2, 0.5},
      {Builder::Steady, 44100, 0.2, 1},     {Builder::Decaying, 5512.5, 0.2, 0.5},
  };
  for (const Tone& tone : quarterPeriods) EXPECT_TRUE(ImageMatchesRules(tone));

  // Amplitudes chosen so that one sample's value is a whole number and a half, to double precision.
  const double frequencies[] = {440, 1000.5, 7040.25, 17999.9, 96000};
  const std::int32_t indices[] = {1, 7, 123, 4000, 20000};
  for (const Builder builder : {Builder::Steady, Builder::Decaying}) {
    for (const double frequency : frequencies) {
      for (const std::int32_t n : indices) {
        const Tone unit{builder, frequency, 0.5, 1};
        const std::int32_t count = SampleCount(unit.duration);
        const long double perAmplitude = RuleValue(unit, n, count);
        for (const long double target : {0.5L, 1234.5L, -2.5L, 20000.5L}) {
          const double amplitude = static_cast<double>(target / perAmplitude);
          if (!(std::fabs(amplitude) <= 1)) continue;
          const Tone tone{builder, frequency, unit.duration, amplitude};
          ASSERT_LT(std::fabs(RuleValue(tone, n, count) - target), 1e-6L) << Describe(tone) << ", sample " << n;
          EXPECT_TRUE(ImageMatchesRules(tone));
        }
      }
    }
  }
}

// The plain x86-64 code and the widest one the processor offers give the rules' samples.
TEST_F(FastTone, EachVectorUnitMatchesTheRules)
{
  ToneDraw draw(777);
  for (int i = 0; i < 300; ++i) {
    const Tone tone = draw.Next(0.05);
    ASSERT_TRUE(BlocksMatchRules(tone, VectorUnit::Baseline));
    ASSERT_TRUE(BlocksMatchRules(tone, VectorUnit::Widest));
  }
  EXPECT_TRUE(BlocksMatchRules({Builder::Decaying, 440, 3, 1}, VectorUnit::Baseline));
}

std::string Scientific(long double value)
{
  std::ostringstream text;
  text << std::scientific << static_cast<double>(value);
  return text.str();
}

// The vector values lie within their bound of the rules' unrounded values. Recorded: the worst
// distance as a share of the bound, and per unit of full scale for audible tones (where the
// bound's constant term, rather than the growth with the phase, dominates).
TEST(FastToneBound, VectorValuesLieWithinTheDocumentedBoundOfTheRules)
{
  ToneDraw draw(4242);
  long double worstShare = 0;
  long double worstPerScale = 0;
  std::int64_t compared = 0;
  std::vector<double> values(ToneBlockLength);
  for (int i = 0; i < 400; ++i) {
    Tone tone = draw.Next(0.2);
    if (i % 40 == 0) tone.duration = 10;  // long tones reach the largest phases
    const std::int32_t count = SampleCount(tone.duration);
    const ToneBlocks blocks = BlocksFor(tone, count, VectorUnit::Widest);
    for (std::int32_t first = 0; first < count; first += ToneBlockLength) {
      if (tone.duration == 10 && first % (64 * ToneBlockLength) != 0) continue;  // a sample of the blocks
      const auto length = std::min(ToneBlockLength, count - first);
      double bound = 0;
      if (!blocks.Approximate(first, std::span<double>(values.data(), static_cast<std::size_t>(length)), bound))
        continue;
      for (std::int32_t j = 0; j < length; ++j) {
        const long double distance = std::fabs(values[static_cast<std::size_t>(j)] - RuleValue(tone, first + j, count));
        ASSERT_LE(distance, bound) << Describe(tone) << ", sample " << first + j;
        worstShare = std::max(worstShare, distance / bound);
        if (tone.amplitude != 0 && std::fabs(tone.frequency) <= 22050)
          worstPerScale = std::max(worstPerScale, distance / (32767.0L * std::fabs(tone.amplitude)));
        ++compared;
      }
    }
  }
  ASSERT_GT(compared, 0);
  RecordProperty("worst_share_of_bound", Scientific(worstShare));
  RecordProperty("worst_distance_per_full_scale_audible", Scientific(worstPerScale));
}

// Sets the thread's x87 control word and SSE mode for a scope, and restores them after.
class FloatingPointModeScope {
public:
  FloatingPointModeScope(std::uint16_t x87, unsigned sse) : x87_(X87ControlWord()), sse_(_mm_getcsr())
  {
    SetX87(x87);
    _mm_setcsr(sse);
  }
  ~FloatingPointModeScope()
  {
    SetX87(x87_);
    _mm_setcsr(sse_);
  }
  FloatingPointModeScope(const FloatingPointModeScope&) = delete;
  FloatingPointModeScope& operator=(const FloatingPointModeScope&) = delete;

private:
  static void SetX87(std::uint16_t control) { asm volatile("fldcw %0" : : "m"(control)); }
  std::uint16_t x87_;
  unsigned sse_;
};

// The rules compute in the caller's mode; a mode the vector code is not analysed for leaves
// every sample to them, and the image is still theirs.
TEST_F(FastTone, OtherFloatingPointModesLeaveTheSamplesToTheRules)
{
  const std::uint16_t standard = X87ControlWord();
  const unsigned sseDefault = _mm_getcsr() & ~0x3Fu;
  struct Mode {
    const char* name;
    std::uint16_t x87;
    unsigned sse;
  } const modes[] = {
      {"x87 double precision", static_cast<std::uint16_t>((standard & ~0x0300u) | 0x0200u), sseDefault},
      {"x87 rounding toward zero", static_cast<std::uint16_t>(standard | 0x0C00u), sseDefault},
      {"SSE rounding upward", standard, (sseDefault & ~0x6000u) | 0x4000u},
      {"SSE flushing to zero", standard, sseDefault | 0x8040u},
  };
  ASSERT_TRUE(ToneBlocks::Steady(440, 1).Vectorised());
  for (const Mode& mode : modes) {
    const FloatingPointModeScope scope(mode.x87, mode.sse);
    EXPECT_FALSE(ToneBlocks::Decaying(440, 100, 1).Vectorised()) << mode.name;
    EXPECT_TRUE(ImageMatchesRules({Builder::Decaying, 1234.5, 0.05, 0.9})) << mode.name;
  }
}

// The long sweep, run on request (see the test list): many more tones, up to 10 s.
TEST_F(FastTone, DISABLED_LongSweepMatchesTheRules)
{
  ToneDraw draw(99);
  for (int i = 0; i < 40000; ++i) ASSERT_TRUE(ImageMatchesRules(draw.Next(0.2)));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(ImageMatchesRules(draw.Next(10)));
}

}  // namespace
}  // namespace vaskel
