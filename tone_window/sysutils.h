// Text-to-number conversion and the errors the window reports, free of any window system.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace sysutils {

// The user's number format, as far as reading numbers needs it.
struct TFormatSettings {
  std::string DecimalSeparator = ".";  // one character, UTF-8
};

// The locale's decimal symbol is used only when it is a single character; anything longer
// would make numbers ambiguous to read, so a point stands in for it.
TFormatSettings FormatSettingsForDecimalSymbol(std::string_view symbol);

// An error shown to the user by the application's default error handling; the message is UTF-8.
class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A number that does not fit a double.
class EOverflow : public Exception {
public:
  EOverflow();
};

// Reads a number: spaces, an optional sign, digits with at most one decimal separator, an
// optional exponent, spaces. Text that does not follow that form, or whose value overflows an
// extended-precision number, yields `fallback`.
long double StrToFloatDef(std::string_view text, long double fallback, const TFormatSettings& settings);

// Rounds to the nearest double; a value beyond the largest double throws EOverflow.
double StoreAsDouble(long double value);

}  // namespace sysutils
