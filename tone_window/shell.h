// The desktop shell: documents and web addresses opened in the user's chosen program.
#pragma once

#include <string>

#include "forms.h"

// Opens `address` with the shell's "OPEN" verb, owned by `owner`. Whether a program could be
// started is not reported.
void ShellOpen(const forms::TForm& owner, const std::string& address);
