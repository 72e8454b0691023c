// The tone images, sample by sample and byte by byte, with the sound service replaced by a
// recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Main.h"
#include "library_error.h"
#include "recording_sound_service.h"

namespace vaskel {
namespace {

using testing::SoundRequest;
using testing::SoundRequests;

class ToneImage : public ::testing::Test {
protected:
  // WavStream, WavBusy and the recorded requests are shared by the whole process, so each test
  // starts with no image, the flag down and an empty recorder.
  void SetUp() override
  {
    WavStream.reset();
    WavBusy = false;
    SoundRequests().clear();
  }

  // Reads a little-endian 32-bit header field at a byte offset, and needs an image to exist:
  // Word(4) is the RIFF size and Word(40) the data size.
  static std::uint32_t Word(std::size_t offset)
  {
    const std::uint8_t* p = WavStream->Memory() + offset;
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
  }

  // Samples follow the 44-byte header at 2 bytes each, so an 88244-byte image holds (88244 - 44) /
  // 2 = 44100.
  static std::int32_t Count() { return static_cast<std::int32_t>((WavStream->Size() - HeaderSize) / 2); }

  static std::int16_t Sample(std::int32_t n)
  {
    const std::uint8_t* p = WavStream->Memory() + HeaderSize + 2 * static_cast<std::size_t>(n);
    // Low byte first; the cast to int16_t gives the sign, so the bytes 0x00 0x80 read as -32768.
    return static_cast<std::int16_t>(p[0] | p[1] << 8);
  }

  static std::vector<std::int16_t> Samples()
  {
    std::vector<std::int16_t> samples;
    for (std::int32_t n = 0; n < Count(); ++n) samples.push_back(Sample(n));
    return samples;
  }
};

TEST_F(ToneImage, OneSecondImageHasTheWaveHeaderByteForByte)
{
  MakeSinWav(440, 1, 1);
  // RIFF size 88236, PCM, mono, 44100 Hz, 88200 bytes/s, blocks of 2, 16 bits, 88200 data bytes.
  const unsigned char expected[HeaderSize] = {
      'R', 'I', 'F', 'F', 0xAC, 0x58, 0x01, 0x00, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
      16,  0,   0,   0,   1,    0,    1,    0,    0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0x00,
      2,   0,   16,  0,   'd',  'a',  't',  'a',  0x88, 0x58, 0x01, 0x00};
  // 44 header bytes plus 44100 samples of 2 bytes each.
  ASSERT_EQ(WavStream->Size(), 88244u);
  EXPECT_EQ(std::memcmp(WavStream->Memory(), expected, HeaderSize), 0);
}

TEST_F(ToneImage, SteadySineStartsWithTheKnownSamples)
{
  MakeSinWav(440, 1, 1);
  // These agree with 32767 · sin(2π · 440 · n / 44100) rounded: for n = 1, 32767 · 0.06265 ≈ 2053.
  const std::int16_t expected[] = {0, 2053, 4098, 6126, 8131, 10103};
  for (std::int32_t n = 0; n < 6; ++n) EXPECT_EQ(Sample(n), expected[n]) << "sample " << n;
}

TEST_F(ToneImage, DecayingSineStartsWithTheKnownSamplesAndFalls20DbEachThird)
{
  MakeAttSinWav(440, 3, 1);
  // 3 s at 44100 samples per second.
  ASSERT_EQ(Count(), 132300);
  EXPECT_EQ(Sample(0), 0);
  EXPECT_EQ(Sample(1), 2053);
  // One lower than the steady tone's 4098, because the envelope is already slightly below 1 at
  // sample 2.
  EXPECT_EQ(Sample(2), 4097);
  // A fall to one thousandth over 132300 samples is a factor of 10 per third: 0.1 after 44100
  // samples and 0.01 after 88200. At sample 0 the envelope is the amplitude itself.
  EXPECT_NEAR(DecayEnvelope(44100, 132300, 1), 0.1, 1e-16);
  EXPECT_NEAR(DecayEnvelope(88200, 132300, 1), 0.01, 1e-17);
  EXPECT_EQ(DecayEnvelope(0, 132300, 0.7), 0.7);
}

TEST(SampleCount, TruncatesTheExtendedProduct)
{
  struct Case {
    double duration;
    std::int32_t count;
  } const cases[] = {
      {1, 44100}, {2.3, 101429}, {0.3, 13229}, {0, 0}, {-1e-6, 0}, {10, 441000},
      {1073741801.5 / 44100, MaxSampleCount},
  };
  // 2.3 and 0.3 are stored slightly below their decimal values, so 101430 and 13230 truncate to
  // 101429 and 13229. -1e-6 s is -0.0441 samples, which truncates to 0. The last case is the
  // largest accepted count.
  for (const Case& c : cases) EXPECT_EQ(SampleCount(c.duration), c.count) << c.duration;
}

TEST(SampleCount, RefusesCountsTheImageCannotHold)
{
  // -1.5 samples truncates to -1 and is refused, unlike -0.0441 above. 1073741802.5 samples is one
  // past MaxSampleCount. Infinities and NaN are refused as well.
  const double refused[] = {-1.0 / 44100 * 1.5, 1073741802.5 / 44100, 1e300, -1e300,
                            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (double duration : refused) {
    try {
      SampleCount(duration);
      ADD_FAILURE() << duration << " was accepted";
    } catch (const LibraryError& error) {
      EXPECT_EQ(error.kind(), LibraryError::Kind::OutOfRange);
    }
  }
}

TEST(WholeCycleTime, WholeFrequenciesAndDurationsGiveTheDurationExactly)
{
  // Every whole frequency from 1 to 20000 Hz fits a whole number of cycles into a whole number of
  // seconds, so nothing is trimmed.
  for (int frequency = 1; frequency <= 20000; ++frequency)
    for (int duration = 1; duration <= 10; ++duration)
      ASSERT_EQ(WholeCycleTime(frequency, duration), duration) << frequency << " Hz, " << duration << " s";
  EXPECT_EQ(SampleCount(WholeCycleTime(440, 1)), 44100);
  // At 49 Hz, 44100 samples hold exactly 49 cycles of 900 samples.
  EXPECT_EQ(SampleCount(WholeCycleTime(49, 1)), 44100);
}

TEST(WholeCycleTime, TrimsFractionalFrequenciesAndSilencesBelowOneHertz)
{
  // 440.5 Hz fits 440 whole cycles in 440 / 440.5 ≈ 0.998865 s. That is 44049.94 samples, cut to
  // 44049.
  EXPECT_NEAR(WholeCycleTime(440.5, 1), 0.998864926, 1e-9);
  EXPECT_EQ(SampleCount(WholeCycleTime(440.5, 1)), 44049);
  // A negative frequency counts by its magnitude. Below 1 Hz not one cycle fits, so the time is 0.
  EXPECT_EQ(WholeCycleTime(-440, 1), 1.0);
  EXPECT_EQ(WholeCycleTime(0.99, 5), 0.0);
  EXPECT_EQ(WholeCycleTime(-0.5, 5), 0.0);
  // ±2^63 and NaN throw, while 2^62 still leaves the whole second.
  EXPECT_THROW(WholeCycleTime(0x1p63, 1), LibraryError);
  EXPECT_THROW(WholeCycleTime(-0x1p63, 1), LibraryError);
  EXPECT_THROW(WholeCycleTime(std::numeric_limits<double>::quiet_NaN(), 1), LibraryError);
  EXPECT_EQ(WholeCycleTime(0x1p62, 1), 1.0);
}

TEST_F(ToneImage, ZeroDurationGivesTheHeaderAlone)
{
  MakeAttSinWav(440, 0, 1);
  // Data size 0; the RIFF size is the 44 header bytes minus the 8 of the RIFF tag and size field.
  EXPECT_EQ(WavStream->Size(), 44u);
  EXPECT_EQ(Word(40), 0u);
  EXPECT_EQ(Word(4), 36u);
}

TEST_F(ToneImage, PhasesBeyondTwoToThe63AreSilent)
{
  // From the second sample on, each phase exceeds 2^63 ≈ 9.2e18 (2π · 1e23 / 44100 ≈ 1.4e19). The
  // first sample has phase 0.
  MakeAttSinWav(1e23, 1, 1);
  ASSERT_EQ(Count(), 44100);
  for (std::int16_t sample : Samples()) ASSERT_EQ(sample, 0);
}

TEST_F(ToneImage, ZeroAmplitudeIsSilentAndNegativeAmplitudeNegatesEverySample)
{
  for (bool decaying : {false, true}) {
    auto build = [decaying](double amplitude) {
      decaying ? MakeAttSinWav(1234.5, 0.5, amplitude) : MakeSinWav(1234.5, 0.5, amplitude);
      return Samples();
    };
    // Both builders must give silence for amplitude 0 and exact negation for a negated amplitude.
    for (std::int16_t sample : build(0)) ASSERT_EQ(sample, 0);
    const std::vector<std::int16_t> positive = build(0.73);
    const std::vector<std::int16_t> negative = build(-0.73);
    ASSERT_EQ(positive.size(), negative.size());
    // At 0.73 no sample reaches the limits, and half-to-even rounding is symmetric about zero, so
    // each sample negates exactly.
    for (std::size_t n = 0; n < positive.size(); ++n) ASSERT_EQ(negative[n], -positive[n]) << "sample " << n;
  }
}

TEST_F(ToneImage, AmplitudesBeyondFullScaleClipAtTheSixteenBitLimits)
{
  // Amplitude 4 peaks at four times full scale, so both 16-bit limits must appear as clipped
  // values.
  MakeSinWav(440, 1, 4);
  const std::vector<std::int16_t> samples = Samples();
  EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 32767);
  EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), -32768);
  EXPECT_EQ(samples[11], 32767);  // sin(phase 11) * 4 * 32767 is far beyond the range
}

TEST(ToSample, RoundsHalfToEvenAndHoldsTheLimits)
{
  struct Case {
    long double value;
    std::int16_t sample;
  } const cases[] = {
      {0.5L, 0},        {1.5L, 2},         {2.5L, 2},         {-0.5L, 0},     {-1.5L, -2},
      {-2.5L, -2},      {2.4999L, 2},      {2.5001L, 3},      {32766.5L, 32766}, {32767.5L, 32767},
      {-32767.5L, -32768}, {-32768.5L, -32768}, {1e300L, 32767}, {-1e300L, -32768},
      {std::numeric_limits<long double>::quiet_NaN(), 0},
  };
  // 32767.5 rounds to the even 32768 and is then held at 32767. -32768.5 rounds to -32768, which
  // is already in range.
  for (const Case& c : cases) EXPECT_EQ(ToSample(c.value), c.sample) << static_cast<double>(c.value);
}

TEST_F(ToneImage, ABuildThatFindsTheBusyFlagChangesNothing)
{
  MakeSinWav(440, 0.1, 1);
  const MemoryStream* before = WavStream.get();
  SoundRequests().clear();
  WavBusy = true;
  // With the flag set, the build returns before touching the image or the sound service, and it
  // leaves the flag as it found it.
  MakeAttSinWav(880, 1, 1);
  EXPECT_EQ(WavStream.get(), before);
  EXPECT_TRUE(SoundRequests().empty());
  EXPECT_TRUE(WavBusy);
}

TEST_F(ToneImage, ASecondBuildStopsTheSoundBeforeReleasingTheFirstImage)
{
  MakeSinWav(440, 0.1, 1);
  const MemoryStream* first = WavStream.get();
  SoundRequests().clear();
  MakeAttSinWav(880, 0.2, 1);
  ASSERT_EQ(SoundRequests().size(), 1u);
  EXPECT_EQ(SoundRequests()[0].kind, SoundRequest::Kind::Stop);
  // The Stop request is recorded while the first image is still held, so the sound stops before
  // that image is freed.
  EXPECT_EQ(SoundRequests()[0].heldImage, first);
  // 0.2 s is 8820 samples.
  EXPECT_EQ(Count(), 8820);
  EXPECT_FALSE(WavBusy);
}

TEST_F(ToneImage, ARefusedBuildLeavesNoImageAndClearsTheBusyFlag)
{
  MakeSinWav(440, 0.1, 1);
  // The refused build also drops the earlier image, and it still lowers WavBusy on its way out.
  EXPECT_THROW(MakeAttSinWav(440, -1, 1), LibraryError);
  EXPECT_EQ(WavStream, nullptr);
  EXPECT_FALSE(WavBusy);
}

}  // namespace
}  // namespace vaskel
