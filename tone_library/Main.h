// The library's tone images: module state, the builders and the four exported operations.
#pragma once

#include <cstdint>
#include <memory>

#include "memory_stream.h"

namespace vaskel {

inline constexpr std::int32_t SampleRate = 44100;
inline constexpr std::int32_t Channels = 1;
inline constexpr std::int32_t BytesPerSample = 2;
inline constexpr float FullScale = 32767.0f;
inline constexpr long double DecayFloor = 0x83126e978d4fdf3bp-73L;  // 0.001, nearest extended
inline constexpr long double Pi = 3.14159265358979323851L;
inline constexpr std::int32_t HeaderSize = 44;
// The largest sample count whose image length, 44 + 2N, fits a signed 32-bit value.
inline constexpr std::int32_t MaxSampleCount = 1073741801;

// The most recently built image, kept until the next build replaces it. Never released when the
// library is unloaded: the sound service may still be reading it then.
extern std::unique_ptr<MemoryStream>& WavStream;
// True while a build runs; a build that starts meanwhile is turned away.
extern bool WavBusy;

// The duration to use for a steady tone that will be looped: trunc(Frequency) cycles per
// second of Duration. Throws LibraryError(OutOfRange) for |Frequency| >= 2^63 or NaN.
double WholeCycleTime(double Frequency, double Duration);

// Build a steady or a decaying sine into WavStream. Throw LibraryError(OutOfRange) for a
// Duration without a valid sample count, std::bad_alloc when memory runs out; WavStream is then
// none.
void MakeSinWav(double Frequency, double Duration, double Amplitude);
void MakeAttSinWav(double Frequency, double Duration, double Amplitude);

// The sample rules, one sample at a time: the definition of every image.
std::int32_t SampleCount(double Duration);
long double Phase(std::int32_t n, double Frequency) noexcept;
long double SineOfPhase(long double phase) noexcept;
double DecayEnvelope(std::int32_t n, std::int32_t count, double Amplitude) noexcept;
std::int16_t ToSample(long double value) noexcept;
std::int16_t SteadySample(std::int32_t n, double Frequency, double Amplitude) noexcept;
std::int16_t DecayingSample(std::int32_t n, std::int32_t count, double Frequency, double Amplitude) noexcept;

}  // namespace vaskel
