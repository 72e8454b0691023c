// The straightforward build: every sample by the sample rules, one at a time, into a stream of
// the kind the library uses. What the fast build is measured against.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Main.h"
#include "memory_stream.h"

namespace vaskel::testing {

template <class SampleAt>
MemoryStream BuildWithRules(std::int32_t count, SampleAt sampleAt)
{
  MemoryStream stream;
  stream.Reserve(static_cast<std::size_t>(HeaderSize) + 2 * static_cast<std::size_t>(count));
  for (int word = 0; word < 11; ++word) stream.WriteUInt32(0);
  for (std::int32_t n = 0; n < count; ++n) stream.WriteInt16(sampleAt(n));
  return stream;
}

}  // namespace vaskel::testing
