#include <malloc.h>

#include "process_memory.h"

namespace vaskel::testing {

// The allocator's own count (zero under the sanitizers' allocators, whose leak checking then
// takes over).
std::int64_t HeapInUse() { return static_cast<std::int64_t>(mallinfo2().uordblks); }

}  // namespace vaskel::testing
