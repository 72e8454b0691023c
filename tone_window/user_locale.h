// The user's regional settings as the number reader needs them.
#pragma once

#include "sysutils.h"

sysutils::TFormatSettings ReadUserFormatSettings();
