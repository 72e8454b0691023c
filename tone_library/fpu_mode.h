// The floating-point mode in which tone images are defined, for the library's callers to set on
// their thread: x87 extended precision (64-bit mantissa), round to nearest-even. The library
// computes in its caller's mode and never changes it.
#pragma once

#include <cstdint>

namespace vaskel {

// Exceptions stay masked: callers detect the one error they report (a number beyond a double)
// by checking the conversion, which leaves no pending trap behind on the thread.
inline void SetToneFloatingPointMode() noexcept
{
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  control = static_cast<std::uint16_t>((control & ~0x0F00u) | 0x0300u | 0x003Fu);
  asm volatile("fldcw %0" : : "m"(control));
}

inline std::uint16_t X87ControlWord() noexcept
{
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  return control;
}

}  // namespace vaskel
