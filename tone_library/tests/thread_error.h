// The thread's error code as the library leaves it, and the codes the tests expect, per platform.
#pragma once

namespace vaskel::testing {

unsigned long ThreadError();
void ClearThreadError();
unsigned long OutOfRangeError();
unsigned long MissingFolderError();
unsigned long IsFolderError();

}  // namespace vaskel::testing
