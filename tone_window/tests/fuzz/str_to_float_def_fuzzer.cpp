// StrToFloatDef against an oracle written separately from it: a regular expression for the
// number form plus the exponent-digit rule decides which texts are readable, and for those the
// value must be the C library's reading of the normalised text, and storing it as a double must
// fail exactly when that value is beyond the largest double.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

#include "fpu_mode.h"
#include "sysutils.h"

namespace {

constexpr long double Fallback = 12345.0L;

std::string Escaped(const std::string& separator)
{
  std::string out;
  for (char c : separator) {
    if (std::strchr(".^$|()[]{}*+?\\", c) != nullptr) out += '\\';
    out += c;
  }
  return out;
}

// Digits of the exponent are read only while their value is below 500.
bool ExponentDigitsReadable(const std::string& digits)
{
  long value = 0;
  for (char c : digits) {
    if (value >= 500) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

std::regex NumberForm(const std::string& separator)
{
  return std::regex("^ *([+-]?)([0-9]*)(" + Escaped(separator) + "([0-9]*))?([eE]([+-]?)([0-9]*))? *$");
}

// The text in the C library's form ("-12.5e+3"), or nothing for an unreadable text.
std::optional<std::string> Normalised(const std::string& text, const std::regex& form)
{
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  if (m[2].length() == 0 && !m[3].matched) return std::nullopt;
  if (!ExponentDigitsReadable(m[7].str())) return std::nullopt;
  const std::string whole = m[2].length() ? m[2].str() : "0";
  const std::string fraction = m[4].length() ? m[4].str() : "0";
  const std::string exponent = m[7].length() ? m[7].str() : "0";
  return m[1].str() + whole + "." + fraction + "e" + m[6].str() + exponent;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  vaskel::SetToneFloatingPointMode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
  FuzzedDataProvider data(bytes, size);
  static const char* const separators[] = {".", ",", "\xd9\xab"};  // point, comma, Arabic decimal separator
  static const std::regex forms[] = {NumberForm(separators[0]), NumberForm(separators[1]), NumberForm(separators[2])};
  const int choice = data.ConsumeIntegralInRange(0, 2);
  const std::string separator = separators[choice];
  const std::string text = data.ConsumeRemainingBytesAsString();
  if (text.size() > 1024) return -1;  // the oracle's regular expression recurses per character

  const sysutils::TFormatSettings settings = sysutils::FormatSettingsForDecimalSymbol(separator);
  const long double read = sysutils::StrToFloatDef(text, Fallback, settings);
  const std::optional<std::string> normal = Normalised(text, forms[choice]);
  long double expected = Fallback;
  if (normal) {
    const long double value = std::strtold(normal->c_str(), nullptr);
    if (!std::isinf(value)) expected = value;
  }
  if (std::memcmp(&read, &expected, 10) != 0) std::abort();

  bool overflowed = false;
  try {
    const double stored = sysutils::StoreAsDouble(read);
    if (stored != static_cast<double>(expected)) std::abort();
  } catch (const sysutils::EOverflow&) {
    overflowed = true;
  }
  if (overflowed != std::isinf(static_cast<double>(expected))) std::abort();
  return 0;
}
