/*
 * Reads and clears errno for the tests, and names the errno value each failure should leave;
 * /dev/full serves as the device whose writes fail with ENOSPC.
 */
#include <cerrno>

#include "thread_error.h"

namespace vaskel::testing {

unsigned long ThreadError() { return static_cast<unsigned long>(errno); }
void ClearThreadError() { errno = 0; }
unsigned long OutOfRangeError() { return ERANGE; }
unsigned long MissingFolderError() { return ENOENT; }
unsigned long IsFolderError() { return EISDIR; }
unsigned long NameTooLongError() { return ENAMETOOLONG; }
const char* FullDevicePath() { return "/dev/full"; }
unsigned long DeviceFullError() { return ENOSPC; }

}  // namespace vaskel::testing
