// The rules of the window class layer that need no window objects.
#include "forms.h"

namespace forms {

// Rounds half away from zero, as the window system's own scaling does.
int ScaleValue(int value, int numerator, int denominator)
{
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  const long long scaled = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(scaled);
}

TRect ScaleRect(const TRect& rect, int numerator, int denominator)
{
  const int left = ScaleValue(rect.Left, numerator, denominator);
  const int top = ScaleValue(rect.Top, numerator, denominator);
  const int right = ScaleValue(rect.Left + rect.Width, numerator, denominator);
  const int bottom = ScaleValue(rect.Top + rect.Height, numerator, denominator);
  return {left, top, right - left, bottom - top};
}

std::string ExceptionMessageText(std::string message)
{
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

}  // namespace forms
