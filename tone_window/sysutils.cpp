#include "sysutils.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace sysutils {
namespace {

// Exponent digits are read until their value reaches this; one more digit is an error.
constexpr int ExponentDigitLimit = 500;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The scan over the text, one rule of the number form at a time.
class NumberScanner {
public:
  NumberScanner(std::string_view text, std::string_view separator) : text_(text), separator_(separator) {}

  // The number rewritten in the form the C library reads, or nothing when the text breaks a rule.
  std::optional<std::string> Scan()
  {
    SkipSpaces();
    std::string sign = ReadSign();
    std::string whole = ReadDigits();
    std::string fraction;
    bool hasSeparator = false;
    if (!separator_.empty() && text_.substr(pos_).starts_with(separator_)) {
      hasSeparator = true;
      pos_ += separator_.size();
      fraction = ReadDigits();
    }
    if (whole.empty() && !hasSeparator) return std::nullopt;

    int exponent = 0;
    std::string exponentSign;
    if (pos_ < text_.size() && (text_[pos_] == 'E' || text_[pos_] == 'e')) {
      ++pos_;
      exponentSign = ReadSign();
      while (pos_ < text_.size() && IsDigit(text_[pos_])) {
        if (exponent >= ExponentDigitLimit) return std::nullopt;
        exponent = exponent * 10 + (text_[pos_] - '0');
        ++pos_;
      }
    }
    SkipSpaces();
    if (pos_ != text_.size()) return std::nullopt;

    // strtold reads the decimal point of the C library's current locale, whatever it is.
    const char* point = std::localeconv()->decimal_point;
    return sign + (whole.empty() ? "0" : whole) + point + (fraction.empty() ? "0" : fraction) + "e" +
           exponentSign + std::to_string(exponent);
  }

private:
  // Only the space character: a tab is part of the text like any other character.
  void SkipSpaces()
  {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  std::string ReadSign()
  {
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) return std::string(1, text_[pos_++]);
    return {};
  }

  std::string ReadDigits()
  {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  std::string_view text_;
  std::string_view separator_;
  std::size_t pos_ = 0;
};

std::size_t Utf8SequenceLength(unsigned char lead)
{
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

TFormatSettings FormatSettingsForDecimalSymbol(std::string_view symbol)
{
  TFormatSettings settings;
  if (!symbol.empty() && Utf8SequenceLength(static_cast<unsigned char>(symbol.front())) == symbol.size())
    settings.DecimalSeparator = std::string(symbol);
  return settings;
}

EOverflow::EOverflow() : Exception("浮動小数点数のオーバーフロー") {}

long double StrToFloatDef(std::string_view text, long double fallback, const TFormatSettings& settings)
{
  const std::optional<std::string> number = NumberScanner(text, settings.DecimalSeparator).Scan();
  if (!number) return fallback;
  // The value is formed in extended precision; one that overflows there is unreadable, one that
  // underflows is simply small.
  const long double value = std::strtold(number->c_str(), nullptr);
  return std::isinf(value) ? fallback : value;
}

// The conversion is checked here instead of unmasking the floating-point overflow trap: a trap
// would leave a pending exception on the thread that the next floating-point instruction, in
// any code, would raise.
double StoreAsDouble(long double value)
{
  const double stored = static_cast<double>(value);
  if (std::isinf(stored) && !std::isinf(value)) throw EOverflow();
  return stored;
}

}  // namespace sysutils
