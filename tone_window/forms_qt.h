// What the Qt implementation of the class layer shares with the program's other Qt files.
#pragma once

#include <QWidget>

#include "forms.h"

namespace forms::qt {

QWidget& WidgetOf(const TForm& form) noexcept;
QWidget& WidgetOf(const TControl& control) noexcept;

}  // namespace forms::qt
