/*
 * Measures heap use on Windows as the process's private committed bytes, read through the
 * process-status API.
 */
#include <windows.h>
#include <psapi.h>

#include "process_memory.h"

namespace vaskel::testing {

std::int64_t HeapInUse()
{
  PROCESS_MEMORY_COUNTERS_EX counters{};
  // Setting cb to the extended size lets the call fill PrivateUsage.
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  return static_cast<std::int64_t>(counters.PrivateUsage);
}

}  // namespace vaskel::testing
