// How much heap memory the process is using now, per platform, for tests that memory stays flat.
#pragma once

#include <cstdint>

namespace vaskel::testing {

std::int64_t HeapInUse();

}  // namespace vaskel::testing
