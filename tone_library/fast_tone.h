// Tone samples a block at a time in double-precision vector arithmetic, identical to the
// extended-precision sample rules (SteadySample, DecayingSample). The vector value of a sample
// comes with a proven bound on its distance from the rules' unrounded value; where that bound
// cannot settle the rounding to 16 bits, the sample is taken from the rules themselves.
#pragma once

#include <cstdint>
#include <span>

namespace vaskel {

// Samples per block: the fixed working set of a build is some 20 kilobytes on the stack.
inline constexpr std::int32_t ToneBlockLength = 512;

// What every block of one tone shares, for j < ToneBlockLength: sin and cos of the phase that j
// samples advance, and the factor by which the envelope falls over j samples.
struct ToneTables {
  double sines[ToneBlockLength];
  double cosines[ToneBlockLength];
  double decay[ToneBlockLength];
};

// Which vector code computes the blocks: the widest the processor offers, or plain x86-64.
enum class VectorUnit { Widest, Baseline };

// True when the calling thread computes in the mode the images are defined in (x87: 64-bit
// precision, round to nearest, precision/underflow/denormal exceptions masked) and its SSE unit
// is in the default mode the vector code is analysed for (round to nearest, no flushing to zero,
// exceptions masked). Elsewhere the sample rules run on their own, in the caller's mode.
bool InStandardToneMode() noexcept;

class ToneBlocks {
public:
  // The mode is taken from the calling thread now, at the start of a build.
  static ToneBlocks Steady(double Frequency, double Amplitude, VectorUnit unit = VectorUnit::Widest);
  static ToneBlocks Decaying(double Frequency, std::int32_t count, double Amplitude,
                             VectorUnit unit = VectorUnit::Widest);

  // Samples first, first + 1, ... (at most ToneBlockLength of them), each equal to the sample
  // rule's for the same index.
  void Fill(std::int32_t first, std::span<std::int16_t> samples) const;

  // The unrounded vector values of samples first, first + 1, ... and the bound on their distance
  // from the rules' unrounded values. False, with nothing written, for a block that is left to
  // the rules because no useful bound holds there.
  bool Approximate(std::int32_t first, std::span<double> values, double& bound) const;

  // Whether any block is computed by the vector code at all.
  bool Vectorised() const noexcept { return vectorised_; }

  // What the vector code produces for one block.
  struct Block;

private:
  ToneBlocks(double Frequency, std::int32_t count, double Amplitude, bool decaying, VectorUnit unit);

  enum class Outcome { LeftToRules, Settled, PartlySettled };
  Outcome Compute(std::int32_t first, std::int32_t length, bool keepValues, Block& block) const;
  double BoundFor(std::int32_t last) const noexcept;
  std::int16_t RuleSample(std::int32_t n) const noexcept;

  double frequency_;
  double amplitude_;
  std::int32_t count_;
  bool decaying_;
  bool vectorised_ = false;
  bool wide_ = false;
  // |Frequency| = mantissa_ * 2^exponent_, for exact cycle counting.
  std::uint64_t mantissa_ = 0;
  int exponent_ = 0;
  std::uint32_t twoPowerResidue_ = 0;  // 2^(exponent_ - 2) mod 11025, when that is whole
  double radiansPerSample_ = 0;        // 2 pi |Frequency| / 44100, rounded up
  double scale_ = 0;                   // 32767 * Amplitude, with the frequency's sign
  double fullScale_ = 0;               // 32767 * |Amplitude|, rounded up
  double decayRate_ = 0;               // ln(DecayFloor) / count
  ToneTables tables_{};
};

}  // namespace vaskel
