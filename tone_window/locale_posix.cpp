#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "user_locale.h"

namespace {

struct LocaleDeleter {
  void operator()(locale_t locale) const noexcept { freelocale(locale); }
};
using UniqueLocale = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

class Converter {
public:
  Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
  ~Converter()
  {
    if (IsOpen()) iconv_close(descriptor_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool IsOpen() const noexcept { return descriptor_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const noexcept { return descriptor_; }

private:
  iconv_t descriptor_;
};

// The user's choice for numbers, by the usual precedence of the environment's locale variables.
std::string NumericLocaleName()
{
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// The locale's symbols are in its own character set; the program's text is UTF-8.
std::optional<std::string> ToUtf8(std::string_view text, const char* codeset)
{
  const std::string_view name(codeset);
  if (name == "UTF-8" || name == "ANSI_X3.4-1968") return std::string(text);
  const Converter converter("UTF-8", codeset);
  if (!converter.IsOpen()) return std::nullopt;
  std::string input(text);
  std::string output(input.size() * 4 + 4, '\0');
  char* in = input.data();
  char* out = output.data();
  std::size_t inLeft = input.size();
  std::size_t outLeft = output.size();
  if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
  output.resize(output.size() - outLeft);
  return output;
}

}  // namespace

// A locale that is not installed leaves the point, as the C locale has it.
sysutils::TFormatSettings ReadUserFormatSettings()
{
  const UniqueLocale locale(newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, NumericLocaleName().c_str(), nullptr));
  if (!locale) return {};
  const std::optional<std::string> symbol =
      ToUtf8(nl_langinfo_l(RADIXCHAR, locale.get()), nl_langinfo_l(CODESET, locale.get()));
  if (!symbol) return {};
  return sysutils::FormatSettingsForDecimalSymbol(*symbol);
}
