// Our extended sine and exponential against glibc's sinl and expl, whose argument reduction is
// exact: the two may differ by rounding only, never by more than two units in the last place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "extended_math.h"

namespace {

long double UlpsApart(long double a, long double b)
{
  const long double scale = std::max(std::fabs(a), std::fabs(b));
  if (scale == 0) return 0;
  int exponent = 0;
  std::frexp(scale, &exponent);
  return std::fabs(a - b) / std::ldexp(1.0L, exponent - 64);
}

TEST(ExtendedSin, AgreesWithTheCLibraryFromTinyToHugePhases)
{
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  long double worst = 0;
  for (int scale = -20; scale <= 62; ++scale) {
    for (int i = 0; i < 4000; ++i) {
      const long double x = std::ldexp(static_cast<long double>(unit(random)) +
                                           static_cast<long double>(unit(random)) * 0x1p-53L,
                                       scale);
      const long double ulps = UlpsApart(vaskel::ExtendedSin(x), sinl(x));
      worst = std::max(worst, ulps);
      ASSERT_LE(ulps, 2) << static_cast<double>(x);
    }
  }
  RecordProperty("worst_ulps", std::to_string(static_cast<double>(worst)));
}

TEST(ExtendedSin, IsAccurateNextToMultiplesOfPiOverTwo)
{
  // The nearest extended values to k*pi/2 leave only the reduction's accuracy to show.
  for (long double k = 1; k < 1e6L; k = k * 3 + 1) {
    const long double x = k * 1.5707963267948966192313216916397514L;
    for (long double y : {x, std::nextafter(x, 0.0L), std::nextafter(x, 1e30L)})
      ASSERT_LE(UlpsApart(vaskel::ExtendedSin(y), sinl(y)), 2) << static_cast<double>(y);
  }
}

TEST(ExtendedExp, AgreesWithTheCLibraryOverTheDecayRange)
{
  for (int i = 0; i <= 200000; ++i) {
    const long double t = -6.9077552789821370521L * i / 200000;
    ASSERT_LE(UlpsApart(vaskel::ExtendedExp(t), expl(t)), 2) << static_cast<double>(t);
  }
}

}  // namespace
