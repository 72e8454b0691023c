#include "extended_math.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace vaskel {
namespace {

using u64 = std::uint64_t;
// GCC's 128-bit integer, on every target we build for.
__extension__ using u128 = unsigned __int128;

// 2/pi as a binary fraction, 320 bits, most significant limb first.
constexpr u64 kTwoOverPi[5] = {0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041,
                               0xfe5163abdebbc561, 0xb7246e3a424dd2e0};

// pi/2 scaled by 2^127 (truncated).
constexpr u128 kPiOverTwoQ127 = (u128{0xc90fdaa22168c234} << 64) | u128{0xc4c6628b80dc1cd1};

constexpr long double kPiOverFour = 0xc90fdaa22168c235p-64L;

// A reduced argument r = hi + lo with |r| <= pi/4 and the quadrant it came from.
struct Reduced {
  long double hi;
  long double lo;
  unsigned quadrant;
};

// Payne-Hanek reduction in integer arithmetic, exact up to the 2^-256 truncation of 2/pi:
// x * 2/pi = q + f with |f| <= 1/2, r = f * pi/2. For any extended x below 2^63 the nearest
// multiple of pi/2 is no closer than about 2^-80 relative, far above that error.
Reduced ReduceLarge(long double x) noexcept
{
  int exponent = 0;
  const long double fraction = std::frexp(x, &exponent);  // x = fraction * 2^exponent, exponent in [0, 63]
  const u64 mantissa = static_cast<u64>(std::ldexp(fraction, 64));  // x = mantissa * 2^(exponent-64)
  const int shift = 64 - exponent;                                   // 1 .. 64

  // 2/pi * 2^(exponent-64), so that x * 2/pi = mantissa * table * 2^-320.
  u64 table[5];
  for (int i = 4; i >= 0; --i) {
    const u64 upper = i > 0 ? kTwoOverPi[i - 1] : 0;
    table[i] = shift == 64 ? upper : (kTwoOverPi[i] >> shift) | (upper << (64 - shift));
  }

  // product[0] is the integer part, product[1..5] the 320-bit fraction.
  u64 product[6];
  u128 carry = 0;
  for (int i = 4; i >= 0; --i) {
    const u128 partial = u128{mantissa} * table[i] + carry;
    product[i + 1] = static_cast<u64>(partial);
    carry = partial >> 64;
  }
  product[0] = static_cast<u64>(carry);

  unsigned quadrant = static_cast<unsigned>(product[0] & 3);
  bool negative = false;
  if (product[1] >> 63) {  // fraction >= 1/2: reduce towards the next multiple instead
    ++quadrant;
    negative = true;
    u64 borrow = 1;  // two's complement of the 320-bit fraction
    for (int i = 5; i >= 1; --i) {
      product[i] = ~product[i] + borrow;
      borrow = (borrow != 0 && product[i] == 0) ? 1 : 0;
    }
  }

  int first = 1;
  while (first <= 5 && product[first] == 0) ++first;
  if (first > 5) return {0.0L, 0.0L, quadrant & 3};

  // The 128 fraction bits from the leading one on, as a number in [2^127, 2^128).
  const int zeros = std::countl_zero(product[first]);
  const u64 next = first + 1 <= 5 ? product[first + 1] : 0;
  const u64 after = first + 2 <= 5 ? product[first + 2] : 0;
  const u64 top = zeros == 0 ? product[first] : (product[first] << zeros) | (next >> (64 - zeros));
  const u64 bottom = zeros == 0 ? next : (next << zeros) | (after >> (64 - zeros));
  const u128 leading = (u128{top} << 64) | bottom;
  const int scale = 64 * (first - 1) + zeros;  // f = leading * 2^-(128 + scale)

  // r = f * pi/2; the top 128 bits of the 256-bit product, taken as two exact extended parts.
  const u128 aHi = leading >> 64, aLo = static_cast<u64>(leading);
  const u128 bHi = kPiOverTwoQ127 >> 64, bLo = static_cast<u64>(kPiOverTwoQ127);
  const u128 middle = aHi * bLo + ((aLo * bLo) >> 64);  // cannot overflow: both below 2^128 - 2^64
  const u128 middle2 = aLo * bHi + static_cast<u64>(middle);
  const u128 high = aHi * bHi + (middle >> 64) + (middle2 >> 64);  // product >> 128, r = high * 2^-(127 + scale)

  const long double upper = std::ldexp(static_cast<long double>(static_cast<u64>(high >> 64)), -63 - scale);
  const long double lower = std::ldexp(static_cast<long double>(static_cast<u64>(high)), -127 - scale);
  long double hi = upper + lower;
  long double lo = lower - (hi - upper);
  if (negative) {
    hi = -hi;
    lo = -lo;
  }
  return {hi, lo, quadrant & 3};
}

// Taylor coefficients (-1)^k / (2k+1)! and (-1)^k / (2k)!, each the nearest extended value.
// On |r| <= pi/4 the first omitted terms are below 2^-80 of the result.
long double SinKernel(long double x, long double tail) noexcept
{
  const long double z = x * x;
  const long double v = z * x;
  const long double p =
      0x8888888888888889p-70L +
      z * (-0xd00d00d00d00d00dp-76L +
           z * (0xb8ef1d2ab6399c7dp-82L +
                z * (-0xd7322b3faa271c7fp-89L +
                     z * (0xb092309d43684be5p-96L +
                          z * (-0xd73f9f399dc0f88fp-104L +
                               z * (0xca963b81856a5359p-112L +
                                    z * (-0x97a4da340a0ab926p-120L +
                                         z * (0xb8dc77b6e7ab8c5fp-129L + z * -0xbb0da098b1c0ceccp-138L))))))));
  return x + (v * (-0xaaaaaaaaaaaaaaabp-66L + z * p) + tail * (1.0L - 0.5L * z));
}

long double CosKernel(long double x, long double tail) noexcept
{
  const long double z = x * x;
  const long double p =
      0xaaaaaaaaaaaaaaabp-68L +
      z * (-0xb60b60b60b60b60bp-73L +
           z * (0xd00d00d00d00d00dp-79L +
                z * (-0x93f27dbbc4fae397p-85L +
                     z * (0x8f76c77fc6c4bdaap-92L +
                          z * (-0xc9cba54603e4e906p-100L +
                               z * (0xd73f9f399dc0f88fp-108L +
                                    z * (-0xb413c31dcbecbbdep-116L +
                                         z * (0xf2a15d201011283dp-125L + z * -0x8671cb6dbfc294a3p-133L))))))));
  const long double half = 0.5L * z;
  const long double w = 1.0L - half;
  // (1 - w) - half recovers exactly the rounding error of w.
  return w + (((1.0L - w) - half) + (z * z * p - x * tail));
}

}  // namespace

long double ExtendedSin(long double x) noexcept
{
  const bool negative = std::signbit(x);
  const long double magnitude = negative ? -x : x;
  if (magnitude <= kPiOverFour) return SinKernel(x, 0.0L);

  const Reduced r = ReduceLarge(magnitude);
  long double s = 0.0L;
  switch (r.quadrant) {
    case 0: s = SinKernel(r.hi, r.lo); break;
    case 1: s = CosKernel(r.hi, r.lo); break;
    case 2: s = -SinKernel(r.hi, r.lo); break;
    default: s = -CosKernel(r.hi, r.lo); break;
  }
  return negative ? -s : s;
}

long double ExtendedExp(long double t) noexcept
{
  constexpr long double kInverseLn2 = 0xb8aa3b295c17f0bcp-63L;
  constexpr long double kLn2High = 0xb17217f700000000p-64L;  // 32 bits: k * kLn2High is exact
  constexpr long double kLn2Low = 0xd1cf79abc9e3b398p-96L;

  const long double scaled = t * kInverseLn2;
  const int k = static_cast<int>(scaled < 0 ? scaled - 0.5L : scaled + 0.5L);
  const long double r = (t - k * kLn2High) - k * kLn2Low;  // |r| <= ln2/2 + tiny

  // exp(r) - 1 - r by Taylor to r^20 (omitted terms below 2^-90 on |r| <= 0.35).
  const long double p =
      0x8000000000000000p-64L +
      r * (0xaaaaaaaaaaaaaaabp-66L +
           r * (0xaaaaaaaaaaaaaaabp-68L +
                r * (0x8888888888888889p-70L +
                     r * (0xb60b60b60b60b60bp-73L +
                          r * (0xd00d00d00d00d00dp-76L +
                               r * (0xd00d00d00d00d00dp-79L +
                                    r * (0xb8ef1d2ab6399c7dp-82L +
                                         r * (0x93f27dbbc4fae397p-85L +
                                              r * (0xd7322b3faa271c7fp-89L +
                                                   r * (0x8f76c77fc6c4bdaap-92L +
                                                        r * (0xb092309d43684be5p-96L +
                                                             r * (0xc9cba54603e4e906p-100L +
                                                                  r * (0xd73f9f399dc0f88fp-104L +
                                                                       r * (0xd73f9f399dc0f88fp-108L +
                                                                            r * (0xca963b81856a5359p-112L +
                                                                                 r * (0xb413c31dcbecbbdep-116L +
                                                                                      r * (0x97a4da340a0ab926p-120L +
                                                                                           r * 0xf2a15d201011283dp-125L)))))))))))))))));
  return std::ldexp(1.0L + (r + r * r * p), k);
}

}  // namespace vaskel
