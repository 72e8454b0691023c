#include <windows.h>

#include "text_windows.h"
#include "user_locale.h"

sysutils::TFormatSettings ReadUserFormatSettings()
{
  // The longest decimal symbol the system allows is three characters and a terminator.
  wchar_t symbol[8] = {};
  const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 8);
  if (length <= 1) return {};
  return sysutils::FormatSettingsForDecimalSymbol(
      text::Narrow(std::wstring_view(symbol, static_cast<std::size_t>(length - 1))));
}
