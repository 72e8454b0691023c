#include "fast_tone.h"

#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "Main.h"
#include "fpu_mode.h"

// How a vector value can stand in for the sample rules
// ----------------------------------------------------
// The rules round V, the extended product of a sine and a scale, half to even (and hold it at
// the 16-bit limits, which amplitudes up to 1, the only ones computed here, never reach). That
// rounding is a step function whose only steps are at odd multiples of 0.5. So if a value W is
// known to lie within B of V, and the nearest integer r to W satisfies |W - r| < 0.5 - B, then V
// rounds to r as well, and r is the sample. Any other sample goes to the rules.
//
// The bound B, in units of K = 32767 |Amplitude|; u = 2^-64 (extended), v = 2^-53 (double).
// X is the exact real 2 n F pi_e / 44100 with pi_e the extended pi of the rules, c = n F / 44100
// the exact count of cycles, E the exact envelope exp((n / N) L) Amplitude with L the extended
// ln 0.001 of the rules (E = Amplitude for the steady tone).
//
// The rules: V = fl(S fl(32767 e)), S = ExtendedSin(P), e = Amplitude or the stored envelope.
//  - P = X (1 + d1)(1 + d2)(1 + d3), |di| <= u: n F, the product with pi and the quotient by
//    44100 are rounded, the doubling is exact. So |P - X| <= 3.001 u |X|.
//  - ExtendedSin is faithful and |S| <= 1: |S - sin P| < 2^-63.
//  - e = E (1 + de): n / N and its product with L are rounded (2u relative on |y| <= 6.91, at
//    most 14u on exp), ExtendedExp is faithful (u), the product with Amplitude is rounded (u) and
//    stored as a double (v): |de| <= v + 16u < 2^-52.
//  - fl(32767 e) and the product with S: 2u.
//  So |V - sin(X) 32767 E| <= K (2^-51 + 3.001 u |X|).
//
// The vector value: W = fl(s fl(fl(fl(32767 Amplitude) x_first) x_j)) for the decaying tone
// (W = fl(s fl(32767 Amplitude)) for the steady one), where sample n = first + j of a block,
// j < 512, and s = fl(fl(sa cb_j) + fl(ca sb_j)) is sin(a + b) from sa, ca = sin, cos of the
// block's start a = 2 pi frac(c(first)) and sb_j, cb_j = sin, cos of the advance b_j = 2 pi j g,
// g = F / 44100, from the tables.
//  - Kernel: SineOfCycles reduces exactly to |h| <= 1/4; the Taylor series of sin(2 pi h) to
//    h^17 on |2 pi h| <= pi/2 leaves less than (pi/2)^19 / 19! < 2^-44.38. The coefficients
//    (1.02v relative), h^2 and Horner's 17 roundings add, by the usual gamma_n bound with
//    sum |c_k| |h|^(2k+1) <= sinh(pi/2) < 2.31, less than 19 * 2.31 v < 2^-47.5. So below 2^-44.
//  - Cycles: CycleFraction gives frac(c(first)) and frac(g) each within 2^-52 (exact integer
//    remainders, at most two roundings after). Table turns fl(j frac(g)) < 512 are within
//    512 2^-52 + 2^-45 of j frac(g), and the cosine's quarter turn added on costs 2^-45 more:
//    1.5 2^-43 turns, 2 pi 1.5 2^-43 < 2^-39.76 radians. The block start, with its quarter turn,
//    is within 1.5 2^-52 turns, < 2^-48.7 radians.
//  - So |sa - sin a|, |ca - cos a| < 2^-44 + 2^-48.7 < 2^-43.9 and |sb_j - sin b_j|,
//    |cb_j - cos b_j| < 2^-44 + 2^-39.76 < 2^-39.5; the sum of products is within
//    2 2^-43.9 (1 + 2^-39.5) + 2 2^-39.5 of sin(a + b_j) and is rounded three times (< 2^-51):
//    |s - sin(2 pi c)| < 2^-38.4.
//  - sin(2 pi c) against sin(X): |X - 2 pi c| = 2 pi |c| (pi_e / pi - 1) < 2^-65.7 |X|.
//  - Envelope: x_first = ExpOfDecay(fl(first fl(L_d / N))), x_j = ExpOfDecay(fl(j fl(L_d / N)));
//    the two exponents sum to within (1 + 2) v 6.91 < 2^-48.3 of (n / N) L (L_d / N rounded twice,
//    each product once). ExpOfDecay: the reduction y = k ln2 + r is within 2^-50 of exact with
//    |r| <= 0.347; the Taylor series of exp(r) to r^11 leaves a relative error below
//    0.347^12 / 12! e^(2 * 0.347) < 2^-46.15, Horner's roundings and the coefficients below
//    24 v e^0.694 < 2^-46.4; the scaling by 2^k is exact: each < 2^-45.2 relative. With the
//    four roundings of the products (4v): the envelope is within 2^-44.1 relative.
//  So |W - sin(2 pi c) 32767 E| <= K (2^-38.4 (1 + 2^-44) + 2^-44.1) < K 2^-38.3.
//
// Altogether |W - V| <= K (2^-51 + 2^-38.3 + (3.001 u + 2^-65.7) |X|) < K (2^-38.2 + 2^-62 |X|).
// The code uses B = K (2^-37 + 2^-61 |X|), over twice that, plus 2^-40 for results that
// underflow (each off by at most 2^-1074 absolutely, magnified by at most 2^16). The test suite
// checks the observed distances against B. Where B would exceed 1/16 (phases beyond about 2^41,
// where many samples would go to the rules anyway) the block is left to the rules.

namespace vaskel {
namespace {

// GCC's 128-bit integer, on every target we build for.
__extension__ using u128 = unsigned __int128;

constexpr double BoundPerScale = 0x1p-37;
constexpr double BoundPerRadian = 0x1p-61;
constexpr double UnderflowSlack = 0x1p-40;
constexpr double LargestUsefulBound = 1.0 / 16;
// Amplitudes whose samples need no holding at the 16-bit limits; beyond (which the window never
// asks for in full scale) the samples are left to the rules.
constexpr double LargestAmplitude = 1;

// 44100 = 4 * 11025: the powers of two in F go with the 4, the odd part stays.
constexpr std::uint32_t OddPartOfRate = 11025;

constexpr std::uint16_t X87ModeMask = 0x0F32;      // precision, rounding, PM, UM, DM
constexpr std::uint16_t X87StandardMode = 0x0332;  // 64-bit, nearest, those three masked
constexpr unsigned SseModeMask = 0xFFC0;           // all but the sticky flags
constexpr unsigned SseDefaultMode = 0x1F80;        // nearest, no FTZ/DAZ, all masked

// The nearest integer, ties to even, for |x| < 2^51 in round-to-nearest: adding 1.5 * 2^52
// leaves no fraction bits. Plain SSE2 has no rounding instruction.
constexpr double RoundingShift = 0x1.8p52;

[[gnu::always_inline]] inline double NearestInteger(double x) { return (x + RoundingShift) - RoundingShift; }

// sin(2 pi h) = sum c_k h^(2k+1), c_k = (-1)^k (2 pi)^(2k+1) / (2k+1)!; evaluated in extended and
// rounded once to double.
constexpr double SineCoefficient(int k)
{
  long double term = 1;
  for (int i = 1; i <= 2 * k + 1; ++i) term = term * (2 * Pi) / i;
  return static_cast<double>(k % 2 == 0 ? term : -term);
}

constexpr double S0 = SineCoefficient(0), S1 = SineCoefficient(1), S2 = SineCoefficient(2),
                 S3 = SineCoefficient(3), S4 = SineCoefficient(4), S5 = SineCoefficient(5),
                 S6 = SineCoefficient(6), S7 = SineCoefficient(7), S8 = SineCoefficient(8);

// sin(2 pi h) for |h| <= 1/4.
[[gnu::always_inline]] inline double SineOfTurns(double h)
{
  const double z = h * h;
  return h * (S0 + z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * (S6 + z * (S7 + z * S8))))))));
}

// sin(2 pi cycles) for 0 <= cycles < 2^10: cycles = q / 2 + h with q whole and |h| <= 1/4, both
// parts exact, and sin(2 pi cycles) = (-1)^q sin(2 pi h). The parity of q is the lowest bit of
// the shifted sum: a bit operation, unlike a branch, vectorises.
[[gnu::always_inline]] inline double SineOfCycles(double cycles)
{
  const double shiftedHalfTurns = 2 * cycles + RoundingShift;
  const double halfTurns = shiftedHalfTurns - RoundingShift;
  const double turn = cycles - 0.5 * halfTurns;
  const std::uint64_t oddHalfTurns = std::bit_cast<std::uint64_t>(shiftedHalfTurns) << 63;
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(SineOfTurns(turn)) ^ oddHalfTurns);
}

constexpr double InverseFactorial(int i)
{
  long double value = 1;
  for (int k = 2; k <= i; ++k) value /= k;
  return static_cast<double>(value);
}

constexpr double E2 = InverseFactorial(2), E3 = InverseFactorial(3), E4 = InverseFactorial(4),
                 E5 = InverseFactorial(5), E6 = InverseFactorial(6), E7 = InverseFactorial(7),
                 E8 = InverseFactorial(8), E9 = InverseFactorial(9), E10 = InverseFactorial(10),
                 E11 = InverseFactorial(11);

constexpr double InverseLn2 = 0x1.71547652b82fep0;
constexpr double Ln2High = 0x1.62e42fep-1;  // 29 bits: k Ln2High is exact for every k here
constexpr double Ln2Low = 0x1.f473de6af278fp-30;
// ln(DecayFloor): the double nearest the rules' extended value.
constexpr double LnDecayFloor = -0x1.ba18a998fffa0p+2;

// exp(y) for y in [-8, 0], the envelope's exponents and parts of them: y = k ln2 + r, exp(r) by
// its Taylor series, 2^k put into the exponent bits. The shifted sum's low bits hold k, which
// plain SSE2 cannot convert to an integer lane by lane, but can shift into place.
[[gnu::always_inline]] inline double ExpOfDecay(double y)
{
  const double shifted = y * InverseLn2 + RoundingShift;
  const double k = shifted - RoundingShift;
  const double r = (y - k * Ln2High) - k * Ln2Low;
  const double high = E6 + r * (E7 + r * (E8 + r * (E9 + r * (E10 + r * E11))));
  const double p = 1.0 + r * (1.0 + r * (E2 + r * (E3 + r * (E4 + r * (E5 + r * high)))));
  const std::uint64_t power = (std::bit_cast<std::uint64_t>(shifted) + 1023) << 52;
  return p * std::bit_cast<double>(power);
}

}  // namespace

struct ToneBlocks::Block {
  double values[ToneBlockLength];
  std::int16_t samples[ToneBlockLength];  // the values rounded, valid where settled
  double threshold;                       // settled: nearer than this to the rounded value
};

namespace {

// What a block needs beyond the tables: sin and cos of its first sample's phase, and the scale
// (with the envelope at its first sample).
struct BlockStart {
  double sine;
  double cosine;
  double scale;
};

// One block in vector arithmetic: sin(a + b) = sin a cos b + cos a sin b, with a the phase of the
// block's first sample and b the phase advance, from the tables. The loop has no dependence
// between samples, so it vectorises to whatever width the function it is inlined into is
// compiled for.
template <bool Decaying, bool KeepValues>
[[gnu::always_inline]] inline bool ComputeBlock(const BlockStart& start, const ToneTables& __restrict tables,
                                                ToneBlocks::Block& __restrict out)
{
  const double threshold = out.threshold;
  std::uint64_t unsettled = 0;
  for (std::int32_t j = 0; j < ToneBlockLength; ++j) {
    const double sine = start.sine * tables.cosines[j] + start.cosine * tables.sines[j];
    const double scale = Decaying ? start.scale * tables.decay[j] : start.scale;
    const double value = sine * scale;
    // |value| < 32767.5 (|sine| <= 1 + 2^-38, |scale| <= 32767): the 16-bit range holds it.
    const double nearest = NearestInteger(value);
    if constexpr (KeepValues) out.values[j] = value;
    out.samples[j] = static_cast<std::int16_t>(static_cast<std::int32_t>(nearest));
    // Unsettled when the distance is not below the threshold: the sign bit of the difference
    // (exact in sign) says so without a comparison, which plain SSE2 cannot sum up per lane.
    const double margin = std::fabs(value - nearest) - threshold;
    unsettled += 1 - (std::bit_cast<std::uint64_t>(margin) >> 63);
  }
  return unsettled != 0;
}

template <bool Decaying, bool KeepValues>
bool ComputeBlockBaseline(const BlockStart& start, const ToneTables& tables, ToneBlocks::Block& out)
{
  return ComputeBlock<Decaying, KeepValues>(start, tables, out);
}

// The same arithmetic, four lanes wide; AVX2 brings no fused multiply-add with it.
template <bool Decaying, bool KeepValues>
[[gnu::target("avx2")]] bool ComputeBlockWide(const BlockStart& start, const ToneTables& tables,
                                               ToneBlocks::Block& out)
{
  return ComputeBlock<Decaying, KeepValues>(start, tables, out);
}

template <bool Decaying, bool KeepValues>
bool ComputeBlockOn(bool wide, const BlockStart& start, const ToneTables& tables, ToneBlocks::Block& out)
{
  return wide ? ComputeBlockWide<Decaying, KeepValues>(start, tables, out)
              : ComputeBlockBaseline<Decaying, KeepValues>(start, tables, out);
}

// Whether the rounding of a vector value is settled; the same test as in the block loop.
bool Settled(double value, double threshold)
{
  return std::fabs(value - NearestInteger(value)) < threshold;
}

// 2^power mod 11025 by repeated squaring.
std::uint32_t TwoPowerResidue(int power)
{
  std::uint64_t result = 1, base = 2;
  for (; power > 0; power >>= 1) {
    if (power & 1) result = result * base % OddPartOfRate;
    base = base * base % OddPartOfRate;
  }
  return static_cast<std::uint32_t>(result);
}

// x mod 11025 for a 128-bit x, in 64-bit steps (a 128-bit division is a slow library call).
std::uint64_t ResidueOfOddPart(u128 x)
{
  constexpr std::uint64_t TwoTo64Residue = (~std::uint64_t{0} % OddPartOfRate + 1) % OddPartOfRate;
  const std::uint64_t high = static_cast<std::uint64_t>(x >> 64) % OddPartOfRate;
  const std::uint64_t low = static_cast<std::uint64_t>(x) % OddPartOfRate;
  return (high * TwoTo64Residue + low) % OddPartOfRate;
}

// 2^-k, exactly, for 0 <= k <= 1022.
double PowerOfTwoBelowOne(int k) { return std::bit_cast<double>(static_cast<std::uint64_t>(1023 - k) << 52); }

// The fractional part of n F / 44100, F = mantissa 2^exponent, within 2^-52 (see above). With
// n < 2^31 and a 53-bit mantissa the product n mantissa is exact in 128 bits; the remainder is
// then taken exactly, in integers, and only the final fraction is rounded (twice at most).
double CycleFraction(std::uint64_t n, std::uint64_t mantissa, int exponent, std::uint32_t twoPowerResidue)
{
  const u128 product = u128{n} * mantissa;  // n F / 44100 = product 2^(exponent - 2) / 11025
  const int shift = exponent - 2;
  if (shift >= 0)
    return static_cast<double>(ResidueOfOddPart(product) * twoPowerResidue % OddPartOfRate) / OddPartOfRate;
  const int drop = -shift;
  if (drop > 113) return std::ldexp(static_cast<double>(product), -drop) / OddPartOfRate;  // less than a cycle
  // product = (q 11025 + r) 2^drop + low: the remainder modulo 11025 2^drop is r 2^drop + low.
  const u128 low = product & ((u128{1} << drop) - 1);
  const u128 remainder = u128{ResidueOfOddPart(product >> drop)} << drop | low;
  return static_cast<double>(remainder) * PowerOfTwoBelowOne(drop) / OddPartOfRate;
}

}  // namespace

bool InStandardToneMode() noexcept
{
  return (X87ControlWord() & X87ModeMask) == X87StandardMode && (_mm_getcsr() & SseModeMask) == SseDefaultMode;
}

ToneBlocks ToneBlocks::Steady(double Frequency, double Amplitude, VectorUnit unit)
{
  return ToneBlocks(Frequency, 0, Amplitude, false, unit);
}

ToneBlocks ToneBlocks::Decaying(double Frequency, std::int32_t count, double Amplitude, VectorUnit unit)
{
  return ToneBlocks(Frequency, count, Amplitude, true, unit);
}

ToneBlocks::ToneBlocks(double Frequency, std::int32_t count, double Amplitude, bool decaying, VectorUnit unit)
    : frequency_(Frequency), amplitude_(Amplitude), count_(count), decaying_(decaying)
{
  vectorised_ = InStandardToneMode() && std::isfinite(Frequency) && std::fabs(Amplitude) <= LargestAmplitude &&
                (!decaying || count > 0);
  if (!vectorised_) return;
  wide_ = unit == VectorUnit::Widest && __builtin_cpu_supports("avx2");

  const double magnitude = std::fabs(Frequency);
  int binaryExponent = 0;
  const double fraction = std::frexp(magnitude, &binaryExponent);
  mantissa_ = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent_ = binaryExponent - 53;
  twoPowerResidue_ = exponent_ - 2 >= 0 ? TwoPowerResidue(exponent_ - 2) : 0;
  radiansPerSample_ = magnitude * (2 * static_cast<double>(Pi) / SampleRate) * (1 + 0x1p-40);

  const double scale = 32767.0 * Amplitude;
  scale_ = std::signbit(Frequency) ? -scale : scale;
  fullScale_ = 32767.0 * std::fabs(Amplitude) * (1 + 0x1p-50);
  if (decaying) decayRate_ = LnDecayFloor / count;

  const double cyclesPerSample = CycleFraction(1, mantissa_, exponent_, twoPowerResidue_);
  for (std::int32_t j = 0; j < ToneBlockLength; ++j) {
    const double advance = static_cast<double>(j) * cyclesPerSample;
    tables_.sines[j] = SineOfCycles(advance);
    tables_.cosines[j] = SineOfCycles(advance + 0.25);
  }
  // Entries past the end of a short tone are never used; held at the floor's exponent, they stay
  // finite all the same.
  if (decaying)
    for (std::int32_t j = 0; j < ToneBlockLength; ++j) {
      const double exponent = static_cast<double>(j) * decayRate_;
      tables_.decay[j] = ExpOfDecay(exponent < LnDecayFloor ? LnDecayFloor : exponent);
    }
}

double ToneBlocks::BoundFor(std::int32_t last) const noexcept
{
  const double radians = radiansPerSample_ * static_cast<double>(last);
  return (fullScale_ * (BoundPerScale + BoundPerRadian * radians) + UnderflowSlack) * (1 + 0x1p-40);
}

ToneBlocks::Outcome ToneBlocks::Compute(std::int32_t first, std::int32_t length, bool keepValues,
                                        Block& block) const
{
  if (!vectorised_) return Outcome::LeftToRules;
  const double bound = BoundFor(first + length - 1);
  if (!(bound <= LargestUsefulBound)) return Outcome::LeftToRules;
  const double startCycles = CycleFraction(static_cast<std::uint64_t>(first), mantissa_, exponent_, twoPowerResidue_);
  const BlockStart start{SineOfCycles(startCycles), SineOfCycles(startCycles + 0.25),
                         decaying_ ? scale_ * ExpOfDecay(static_cast<double>(first) * decayRate_) : scale_};
  block.threshold = 0.5 - 2 * bound;
  const bool unsettled =
      decaying_ ? (keepValues ? ComputeBlockOn<true, true>(wide_, start, tables_, block)
                              : ComputeBlockOn<true, false>(wide_, start, tables_, block))
                : (keepValues ? ComputeBlockOn<false, true>(wide_, start, tables_, block)
                              : ComputeBlockOn<false, false>(wide_, start, tables_, block));
  return unsettled ? Outcome::PartlySettled : Outcome::Settled;
}

std::int16_t ToneBlocks::RuleSample(std::int32_t n) const noexcept
{
  return decaying_ ? DecayingSample(n, count_, frequency_, amplitude_) : SteadySample(n, frequency_, amplitude_);
}

void ToneBlocks::Fill(std::int32_t first, std::span<std::int16_t> samples) const
{
  const auto length = static_cast<std::int32_t>(samples.size());
  Block block;
  const Outcome outcome = Compute(first, length, false, block);
  if (outcome == Outcome::LeftToRules) {
    for (std::int32_t j = 0; j < length; ++j) samples[static_cast<std::size_t>(j)] = RuleSample(first + j);
    return;
  }
  std::copy_n(block.samples, length, samples.begin());
  if (outcome == Outcome::Settled) return;
  // Rare: the block again, this time keeping the values (the same arithmetic, the same values),
  // to find the samples to take from the rules.
  Compute(first, length, true, block);
  for (std::int32_t j = 0; j < length; ++j)
    if (!Settled(block.values[j], block.threshold)) samples[static_cast<std::size_t>(j)] = RuleSample(first + j);
}

bool ToneBlocks::Approximate(std::int32_t first, std::span<double> values, double& bound) const
{
  const auto length = static_cast<std::int32_t>(values.size());
  Block block;
  if (Compute(first, length, true, block) == Outcome::LeftToRules) return false;
  for (std::int32_t j = 0; j < length; ++j) values[static_cast<std::size_t>(j)] = block.values[j];
  bound = BoundFor(first + length - 1);
  return true;
}

}  // namespace vaskel
