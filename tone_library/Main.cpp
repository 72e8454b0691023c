/*
 * Builds mono 16-bit PCM WAV images of a steady or a decaying sine in memory and hands them to C
 * callers to play or to save. Each exported function runs through ReportingFailures, which turns
 * any exception into a return of 0 and a thread error code. PlayTone and SaveTone treat a zero or
 * NaN frequency as a stop request; otherwise BuildTone picks a builder. Both builders share
 * BuildImage, which stops the sound service, drops the old image in WavStream, writes the header
 * and block after block of samples from ToneBlocks, and installs the new stream only on success.
 * WavBusy turns away a build that starts while another runs.
 */
#include "Main.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <span>
#include <string>

#include "extended_math.h"
#include "fast_tone.h"
#include "library_error.h"
#include "platform.h"
#include "sound_service.h"
#include "vaskel_wav.h"

namespace vaskel {

// The unique_ptr is itself allocated with new and never deleted, so no static destructor touches
// it; only the next build resets the image it holds.
std::unique_ptr<MemoryStream>& WavStream = *new std::unique_ptr<MemoryStream>;
bool WavBusy = false;

namespace {

// The WAV format tag for uncompressed PCM.
constexpr std::int32_t PcmFormat = 1;
// Byte length of a PCM fmt chunk body.
constexpr std::int32_t FormatChunkSize = 16;
// ln(DecayFloor), nearest extended.
constexpr long double LnDecayFloor = -0xdd0c54cc7ffd0222p-61L;
// ExtendedSin's range reduction covers only magnitudes below this.
constexpr long double TwoTo63 = 0x1p63L;

// Packs four characters into one word with the first character in the lowest byte.
constexpr std::uint32_t FourCC(const char (&code)[5])
{
  return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

// Two 16-bit header fields in one word, low field first: PackHalves(1, 1) gives 0x00010001.
constexpr std::uint32_t PackHalves(std::int32_t low, std::int32_t high)
{
  return static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16;
}

// The 44-byte RIFF/WAVE header. For count 44100, dataSize = 88200 and the RIFF size field is 44 -
// 8 + 88200 = 88236; MaxSampleCount keeps that sum within 32 bits.
void WriteHeader(MemoryStream& stream, std::int32_t count)
{
  const auto dataSize = static_cast<std::uint32_t>(count) * Channels * BytesPerSample;
  stream.WriteUInt32(FourCC("RIFF"));
  stream.WriteUInt32(HeaderSize - 8 + dataSize);
  stream.WriteUInt32(FourCC("WAVE"));
  stream.WriteUInt32(FourCC("fmt "));
  stream.WriteUInt32(FormatChunkSize);
  stream.WriteUInt32(PackHalves(PcmFormat, Channels));
  stream.WriteUInt32(SampleRate);
  // Byte rate: 44100 * 2 * 1 = 88200.
  stream.WriteUInt32(SampleRate * BytesPerSample * Channels);
  // Block align of 2 bytes and 16 bits per sample.
  stream.WriteUInt32(PackHalves(Channels * BytesPerSample, BytesPerSample * 8));
  stream.WriteUInt32(FourCC("data"));
  stream.WriteUInt32(dataSize);
}

// The frame both builders share. The sound service may still be reading the old image, so it is
// stopped before the image is released; a build that fails leaves no image behind. The samples
// come a block at a time from the vector code, which settles each one exactly as the sample rules
// would; only a block's worth is held outside the image.
template <class MakeBlocks>
void BuildImage(double Duration, MakeBlocks makeBlocks)
{
  // A turned-away build returns without touching WavStream or the sound service.
  if (WavBusy) return;
  WavBusy = true;
  // Clears the flag on normal return and while an exception unwinds.
  struct ClearBusy {
    ~ClearBusy() { WavBusy = false; }
  } clearBusy;

  sound::Stop();
  WavStream.reset();
  try {
    // May throw for a bad duration; the old image is already gone, so the failure leaves no image.
    const std::int32_t count = SampleCount(Duration);
    auto stream = std::make_unique<MemoryStream>();
    // Reserves the whole image up front, e.g. 44 + 441000 * 2 bytes for ten seconds, so the writes
    // below do not grow the buffer.
    stream->Reserve(static_cast<std::size_t>(HeaderSize) + static_cast<std::size_t>(count) * BytesPerSample);
    WriteHeader(*stream, count);
    const ToneBlocks blocks = makeBlocks(count);
    std::array<std::int16_t, ToneBlockLength> block{};
    // Every block is ToneBlockLength long except the last, which holds the remaining count - first
    // samples.
    for (std::int32_t first = 0; first < count; first += ToneBlockLength) {
      const std::span<std::int16_t> samples(block.data(),
                                            static_cast<std::size_t>(std::min(ToneBlockLength, count - first)));
      blocks.Fill(first, samples);
      stream->WriteInt16s(samples);
    }
    // The stream is installed only after every sample has been written.
    WavStream = std::move(stream);
  } catch (...) {
    WavStream.reset();
    // Rethrown so that ReportingFailures can set the thread error.
    throw;
  }
}

}  // namespace

// Truncates rate times duration: 0.5 s gives 22050 samples and 1e-5 s gives 0. NaN, infinities,
// negatives below -1/44100 and counts above MaxSampleCount throw; a tiny negative duration
// truncates to -0, which passes as 0.
std::int32_t SampleCount(double Duration)
{
  const long double product = static_cast<long double>(SampleRate) * Duration;
  if (!std::isfinite(product)) throw LibraryError(LibraryError::Kind::OutOfRange);
  const long double whole = std::trunc(product);
  if (whole < 0 || whole > MaxSampleCount) throw LibraryError(LibraryError::Kind::OutOfRange);
  return static_cast<std::int32_t>(whole);
}

// Evaluated left to right in long double: n * F, an exact doubling, times Pi, then divided by
// 44100.
long double Phase(std::int32_t n, double Frequency) noexcept
{
  return static_cast<long double>(n) * Frequency * 2.0f * Pi / SampleRate;
}

// Phases of 2^63 and beyond (and NaN) have no meaningful sine in extended precision: 0.
long double SineOfPhase(long double phase) noexcept
{
  return std::fabs(phase) < TwoTo63 ? ExtendedSin(phase) : 0.0L;
}

// The exponent n / count lies in [0, 1), so the envelope falls from Amplitude at n = 0 towards
// Amplitude * DecayFloor at the end. n = 0 skips the exp so the first sample gets exactly
// Amplitude; the result is rounded to double.
double DecayEnvelope(std::int32_t n, std::int32_t count, double Amplitude) noexcept
{
  const long double exponent = static_cast<long double>(n) / count;
  const long double power = exponent == 0 ? 1.0L : ExtendedExp(exponent * LnDecayFloor);
  return static_cast<double>(power * Amplitude);
}

// Round half to even, mode-independent; beyond the 16-bit range the value is held at its limits
// (amplitudes beyond +-1 clip instead of wrapping round), NaN gives silence.
std::int16_t ToSample(long double value) noexcept
{
  // Examples: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, -3.5 gives -4, and 40000 is held at 32767.
  if (std::isnan(value)) return 0;
  if (value >= 32767.0L) return 32767;
  if (value <= -32768.0L) return -32768;
  const long double whole = std::trunc(value);
  const long double rest = value - whole;  // exact
  auto rounded = static_cast<std::int32_t>(whole);
  if (rest > 0.5L || (rest == 0.5L && (rounded & 1) != 0)) ++rounded;
  if (rest < -0.5L || (rest == -0.5L && (rounded & 1) != 0)) --rounded;
  return static_cast<std::int16_t>(rounded);
}

std::int16_t SteadySample(std::int32_t n, double Frequency, double Amplitude) noexcept
{
  // FullScale is widened from float, and the product is rounded once to a sample.
  return ToSample(SineOfPhase(Phase(n, Frequency)) * (FullScale * static_cast<long double>(Amplitude)));
}

std::int16_t DecayingSample(std::int32_t n, std::int32_t count, double Frequency, double Amplitude) noexcept
{
  const double envelope = DecayEnvelope(n, count, Amplitude);
  return ToSample(SineOfPhase(Phase(n, Frequency)) * (FullScale * static_cast<long double>(envelope)));
}

// Returns trunc(F) * (Duration / F). For F = 440.7 and Duration 1 that is 440 / 440.7, about
// 0.99841 s, and SampleCount then truncates it to whole samples; a frequency below one in
// magnitude gives 0.
double WholeCycleTime(double Frequency, double Duration)
{
  // Written as a negated comparison so that NaN is rejected as well.
  if (!(std::fabs(Frequency) < 0x1p63)) throw LibraryError(LibraryError::Kind::OutOfRange);
  const auto cycles = static_cast<std::int64_t>(Frequency);  // truncation toward zero
  return static_cast<double>(static_cast<long double>(cycles) *
                             (static_cast<long double>(Duration) / Frequency));
}

void MakeSinWav(double Frequency, double Duration, double Amplitude)
{
  BuildImage(Duration, [=](std::int32_t) { return ToneBlocks::Steady(Frequency, Amplitude); });
}

void MakeAttSinWav(double Frequency, double Duration, double Amplitude)
{
  BuildImage(Duration, [=](std::int32_t count) { return ToneBlocks::Decaying(Frequency, count, Amplitude); });
}

namespace {

enum class Tone { Steady, Decaying };

// -0 compares equal to 0, so it stops too.
bool IsStopCommand(double Frequency) { return Frequency == 0 || std::isnan(Frequency); }

void BuildTone(Tone tone, double Frequency, double Duration, double Amplitude)
{
  // Only the steady tone is looped (see PlayTone), so only its duration is cut to whole cycles.
  if (tone == Tone::Steady)
    MakeSinWav(Frequency, WholeCycleTime(Frequency, Duration), Amplitude);
  else
    MakeAttSinWav(Frequency, Duration, Amplitude);
}

std::int32_t PlayTone(Tone tone, double Frequency, double Duration, double Amplitude)
{
  // Passes sound::Stop's own result back to the caller.
  if (IsStopCommand(Frequency)) return sound::Stop();
  BuildTone(tone, Frequency, Duration, Amplitude);
  sound::Stop();
  // Passes nullptr when no image exists, for instance after a build was turned away.
  return sound::Play(WavStream ? WavStream->Memory() : nullptr,
                     tone == Tone::Steady ? sound::Repeat::Looped : sound::Repeat::Once);
}

std::int32_t SaveTone(Tone tone, const char* FileName, double Frequency, double Duration, double Amplitude)
{
  if (IsStopCommand(Frequency)) return sound::Stop();
  BuildTone(tone, Frequency, Duration, Amplitude);
  // A null name becomes an empty string for FileStream.
  const std::string name = FileName != nullptr ? FileName : "";
  platform::FileStream file(name);
  // The file is opened and closed even when there is no image to write.
  if (WavStream) file.WriteAll(WavStream->Memory(), WavStream->Size());
  file.Close();
  // A nonzero success value, since 0 is what ReportingFailures returns on failure.
  return -1;
}

// Nothing thrown inside may cross into a C caller: a failure becomes 0 and the thread's error code.
template <class Operation>
std::int32_t ReportingFailures(Operation operation) noexcept
{
  try {
    return operation();
  } catch (const LibraryError& error) {
    platform::SetThreadError(error);
  } catch (const std::bad_alloc&) {
    platform::SetThreadError(LibraryError(LibraryError::Kind::OutOfMemory));
  } catch (...) {
    // Nothing else is thrown on these paths but the standard library's allocation failures.
    platform::SetThreadError(LibraryError(LibraryError::Kind::OutOfMemory));
  }
  return 0;
}

}  // namespace
}  // namespace vaskel

using vaskel::ReportingFailures;
using vaskel::Tone;

extern "C" {

VASKEL_WAV_API int32_t PlaySinWav(double Frequency, double Duration, double Amplitude)
{
  return ReportingFailures([=] { return vaskel::PlayTone(Tone::Steady, Frequency, Duration, Amplitude); });
}

VASKEL_WAV_API int32_t PlayAttSinWav(double Frequency, double Duration, double Amplitude)
{
  return ReportingFailures([=] { return vaskel::PlayTone(Tone::Decaying, Frequency, Duration, Amplitude); });
}

VASKEL_WAV_API int32_t SaveSinWav(const char* FileName, double Frequency, double Duration, double Amplitude)
{
  return ReportingFailures(
      [=] { return vaskel::SaveTone(Tone::Steady, FileName, Frequency, Duration, Amplitude); });
}

VASKEL_WAV_API int32_t SaveAttSinWav(const char* FileName, double Frequency, double Duration, double Amplitude)
{
  return ReportingFailures(
      [=] { return vaskel::SaveTone(Tone::Decaying, FileName, Frequency, Duration, Amplitude); });
}

}  // extern "C"
