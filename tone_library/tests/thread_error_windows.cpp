/*
 * Maps the same error queries onto GetLastError and SetLastError with the Win32 codes each failure
 * should leave; the empty device path means no always-full device here.
 */
#include <windows.h>

#include "thread_error.h"

namespace vaskel::testing {

unsigned long ThreadError() { return GetLastError(); }
void ClearThreadError() { SetLastError(ERROR_SUCCESS); }
unsigned long OutOfRangeError() { return ERROR_INVALID_PARAMETER; }
unsigned long MissingFolderError() { return ERROR_PATH_NOT_FOUND; }
unsigned long IsFolderError() { return ERROR_ACCESS_DENIED; }
unsigned long NameTooLongError() { return ERROR_FILENAME_EXCED_RANGE; }
const char* FullDevicePath() { return ""; }
unsigned long DeviceFullError() { return ERROR_DISK_FULL; }

}  // namespace vaskel::testing
