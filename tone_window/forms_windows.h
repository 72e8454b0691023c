// What the Windows implementation of the class layer shares with the program's other Windows
// files.
#pragma once

#include <windows.h>

#include "forms.h"

namespace forms::windows {

HWND HandleOf(const TForm& form) noexcept;

}  // namespace forms::windows
