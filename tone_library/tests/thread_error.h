// The thread's error code as the library leaves it, and the codes the tests expect, per platform.
#pragma once

namespace vaskel::testing {

unsigned long ThreadError();
void ClearThreadError();
unsigned long OutOfRangeError();
unsigned long MissingFolderError();
unsigned long IsFolderError();
unsigned long NameTooLongError();
// A device that accepts a file's creation and refuses every write, with the error it gives;
// empty where the platform has none.
const char* FullDevicePath();
unsigned long DeviceFullError();

}  // namespace vaskel::testing
