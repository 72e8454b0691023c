// Sine and exponential in x87 extended precision, computed by our own code so that a tone image
// is the same to the bit on every platform: the system libraries' extended-precision functions
// differ (one reduces large arguments with the x87's 66-bit pi, another with an exact one).
//
// Both are faithful: the result is one of the two extended values next to the exact one
// (error below one unit in the last place). The range reduction of ExtendedSin is exact for
// every argument below 2^63.
#pragma once

namespace vaskel {

// sin(x) for |x| < 2^63. Arguments beyond (and NaN) are the caller's business.
long double ExtendedSin(long double x) noexcept;

// exp(t) for t in [-64, 64]: the decay envelope needs t in (ln 0.001, 0].
long double ExtendedExp(long double t) noexcept;

}  // namespace vaskel
