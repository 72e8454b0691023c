// The class layer on Qt 6 Widgets. Controls are placed by absolute geometry, as designed; Qt's
// layouts would move them.
#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include <cmath>
#include <memory>
#include <string>

#include "forms.h"
#include "forms_qt.h"

namespace forms {
namespace {

enum class ControlKind { Label, Edit, Button };

// The design's Japanese Gothic face is a Windows font; these stand in for it where it is missing,
// in this order.
QStringList GothicFallbacks()
{
  return {"IPAPGothic", "IPA Pゴシック", "Noto Sans CJK JP", "VL PGothic", "TakaoPGothic"};
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// A pixel size, like the design's character height, leaves out the internal leading.
QFont QFontFrom(const TFont& font)
{
  QFont result;
  QStringList families{FromUtf8(font.Name)};
  families.append(GothicFallbacks());
  result.setFamilies(families);
  result.setPixelSize(font.Height);
  result.setWeight(QFont::Normal);
  return result;
}

int ScreenPixelsPerInch()
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

QRect QRectFrom(const TRect& rect) { return {rect.Left, rect.Top, rect.Width, rect.Height}; }

}  // namespace

struct NativeControl {
  ControlKind kind;
  TFont font;                // an edit box's own font as designed, scaled with the form
  TControl* owner = nullptr;  // set once the control object exists
  std::unique_ptr<QWidget> widget;
};

namespace {

TWinControl* WinControlOf(const NativeControl& native) noexcept { return dynamic_cast<TWinControl*>(native.owner); }

// Every focusable control's widget knows its control, so that the form can find the one that has
// the focus.
class ControlWidget {
public:
  explicit ControlWidget(NativeControl& native) noexcept : native_(native) {}
  ControlWidget(const ControlWidget&) = delete;
  ControlWidget& operator=(const ControlWidget&) = delete;
  TWinControl* Control() const noexcept { return WinControlOf(native_); }

protected:
  ~ControlWidget() = default;

  // Records the control as its form's active one; returns whether it was not already.
  bool Enter() const noexcept
  {
    TWinControl* control = Control();
    if (control == nullptr) return false;
    const bool entering = control->Parent().ActiveControl() != control;
    control->Parent().ControlEntered(*control);
    return entering;
  }

private:
  NativeControl& native_;
};

TWinControl* ControlOfWidget(QWidget* widget) noexcept
{
  const auto* control = dynamic_cast<const ControlWidget*>(widget);
  return control != nullptr ? control->Control() : nullptr;
}

bool IsEnterKey(const QKeyEvent& event) noexcept
{
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

void PressButton(TButton& button)
{
  button.Parent().Application().HandleEvent([&] { button.Click(); });
}

class EditWidget final : public QLineEdit, public ControlWidget {
public:
  EditWidget(NativeControl& native, QWidget& parent) : QLineEdit(&parent), ControlWidget(native) {}

protected:
  // Entering by keyboard, by activation or from code selects the whole text; a click places the
  // caret where it lands.
  void focusInEvent(QFocusEvent* event) override
  {
    const bool entering = Enter();
    QLineEdit::focusInEvent(event);
    if (entering && event->reason() != Qt::MouseFocusReason) selectAll();
  }

  // Neither Enter nor Esc means anything in an edit box; neither reaches the form.
  void keyPressEvent(QKeyEvent* event) override
  {
    if (IsEnterKey(*event) || event->key() == Qt::Key_Escape) {
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
};

class ButtonWidget final : public QPushButton, public ControlWidget {
public:
  ButtonWidget(NativeControl& native, QWidget& parent) : QPushButton(&parent), ControlWidget(native)
  {
    setAutoDefault(false);
  }

protected:
  // The focused button is drawn as the default one, since Enter presses it.
  void focusInEvent(QFocusEvent* event) override
  {
    Enter();
    QPushButton::focusInEvent(event);
    setDefault(true);
  }

  void focusOutEvent(QFocusEvent* event) override
  {
    setDefault(false);
    QPushButton::focusOutEvent(event);
  }

  void keyPressEvent(QKeyEvent* event) override
  {
    if (IsEnterKey(*event)) {
      event->accept();
      if (auto* button = dynamic_cast<TButton*>(Control())) PressButton(*button);
      return;
    }
    if (event->key() == Qt::Key_Escape) {
      event->accept();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

class FormWidget final : public QWidget {
public:
  explicit FormWidget(TForm& form) : form_(&form) {}

  // From here on the widget's events must not reach the half-destroyed form.
  void Detach() noexcept { form_ = nullptr; }

protected:
  // Tab and Shift+Tab follow the form's own tab order. Qt also asks here for the first control
  // when the window is activated with none focused yet.
  bool focusNextPrevChild(bool next) override
  {
    if (form_ == nullptr) return false;
    form_->SelectNext(ControlOfWidget(focusWidget()), next);
    return true;
  }

  // The desktop announces a changed locale; numbers are read with its decimal separator from now on.
  void changeEvent(QEvent* event) override
  {
    if (event->type() == QEvent::LocaleChange && form_ != nullptr) form_->Application().ReadFormatSettings();
    QWidget::changeEvent(event);
  }

private:
  TForm* form_;
};

}  // namespace

struct NativeForm {
  TFont font;  // the form's font after the screen's scaling, used by its labels and buttons
  std::unique_ptr<FormWidget> widget;
};

struct NativeApplication {
  NativeApplication();

  // QApplication keeps references to its arguments for its whole life.
  int argc = 1;
  char programName[8] = "Ondalis";
  char* argv[2] = {programName, nullptr};
  QApplication application{argc, argv};
};

NativeApplication::NativeApplication()
{
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/Ondalis.ico")));
  // Lets the desktop match the window to the installed entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("ondalis"));
}

namespace qt {

QWidget& WidgetOf(const TForm& form) noexcept { return *form.Native().widget; }

QWidget& WidgetOf(const TControl& control) noexcept { return *control.Native().widget; }

}  // namespace qt

namespace {

template <class Widget>
std::unique_ptr<NativeControl> CreateControl(TForm& parent, ControlKind kind, const TRect& bounds)
{
  auto native = std::make_unique<NativeControl>();
  native->kind = kind;
  auto widget = std::make_unique<Widget>(*native, qt::WidgetOf(parent));
  widget->setGeometry(QRectFrom(bounds));
  native->widget = std::move(widget);
  return native;
}

// Labels take no focus and need no link back to their control.
std::unique_ptr<NativeControl> CreateLabel(TForm& parent, const TRect& bounds, const std::string& caption)
{
  auto native = std::make_unique<NativeControl>();
  native->kind = ControlKind::Label;
  auto label = std::make_unique<QLabel>(FromUtf8(caption), &qt::WidgetOf(parent));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(QRectFrom(bounds));
  native->widget = std::move(label);
  return native;
}

QLineEdit& LineEditOf(const TEdit& edit) { return static_cast<QLineEdit&>(qt::WidgetOf(edit)); }

QFont FormFont(const TForm& form) { return QFontFrom(form.Native().font); }

}  // namespace

// --- TControl and its kinds -------------------------------------------------------------------

TControl::TControl(TForm& parent, std::unique_ptr<NativeControl> native) : parent_(parent), native_(std::move(native))
{
  native_->owner = this;
}

TControl::~TControl() { native_->owner = nullptr; }

TRect TControl::BoundsRect() const
{
  const QRect geometry = native_->widget->geometry();
  return {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
}

void TControl::SetBoundsRect(const TRect& rect) { native_->widget->setGeometry(QRectFrom(rect)); }

void TControl::ChangeScale(int numerator, int denominator)
{
  SetBoundsRect(ScaleRect(BoundsRect(), numerator, denominator));
}

TLabel::TLabel(TForm& parent, const TRect& bounds, const std::string& caption)
    : TControl(parent, CreateLabel(parent, bounds, caption))
{
  AdjustSize();
}

std::string TLabel::Caption() const { return static_cast<const QLabel&>(qt::WidgetOf(*this)).text().toStdString(); }

// The caption's advance and the font's line height, as the text would be drawn.
void TLabel::AdjustSize()
{
  const QFontMetrics metrics(FormFont(Parent()));
  TRect bounds = BoundsRect();
  bounds.Width = metrics.horizontalAdvance(FromUtf8(Caption()));
  bounds.Height = metrics.height();
  SetBoundsRect(bounds);
}

void TLabel::ChangeScale(int numerator, int denominator)
{
  TControl::ChangeScale(numerator, denominator);
  AdjustSize();
}

TWinControl::TWinControl(TForm& parent, std::unique_ptr<NativeControl> native, int tabOrder)
    : TControl(parent, std::move(native)), tabOrder_(tabOrder)
{
}

bool TWinControl::Focused() const { return qt::WidgetOf(*this).hasFocus(); }

void TWinControl::SetFocus() { qt::WidgetOf(*this).setFocus(Qt::OtherFocusReason); }

TEdit::TEdit(TForm& parent, const TRect& bounds, const std::string& text, int tabOrder, const TFont& font)
    : TWinControl(parent, CreateControl<EditWidget>(parent, ControlKind::Edit, bounds), tabOrder)
{
  Native().font = font;
  QLineEdit& edit = LineEditOf(*this);
  edit.setFont(QFontFrom(font));
  edit.setText(FromUtf8(text));
  edit.setCursorPosition(0);
}

std::string TEdit::Text() const { return LineEditOf(*this).text().toStdString(); }

void TEdit::SetText(const std::string& text) { LineEditOf(*this).setText(FromUtf8(text)); }

void TEdit::SelectAll() { LineEditOf(*this).selectAll(); }

void TEdit::ChangeScale(int numerator, int denominator)
{
  TControl::ChangeScale(numerator, denominator);
  NativeControl& native = Native();
  native.font.Height = ScaleValue(native.font.Height, numerator, denominator);
  LineEditOf(*this).setFont(QFontFrom(native.font));
}

TButton::TButton(TForm& parent, const TRect& bounds, const std::string& caption, int tabOrder, TNotifyEvent onClick)
    : TWinControl(parent, CreateControl<ButtonWidget>(parent, ControlKind::Button, bounds), tabOrder),
      onClick_(std::move(onClick))
{
  auto& button = static_cast<QPushButton&>(qt::WidgetOf(*this));
  button.setText(FromUtf8(caption));
  QObject::connect(&button, &QPushButton::clicked, &button, [this] { PressButton(*this); });
}

std::string TButton::Caption() const
{
  return static_cast<const QPushButton&>(qt::WidgetOf(*this)).text().toStdString();
}

// --- TForm ------------------------------------------------------------------------------------

namespace {

// A plain window: title, system menu, minimise, maximise and close, no help button.
constexpr Qt::WindowFlags FormFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

void PaintButtonFace(QWidget& window)
{
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
}

}  // namespace

TForm::TForm(TApplication& application, const TFormDesign& design)
    : application_(application), design_(design), native_(std::make_unique<NativeForm>())
{
  native_->font = design.Font;
  const int pixelsPerInch = ScreenPixelsPerInch();
  if (pixelsPerInch != design.PixelsPerInch)
    native_->font.Height = ScaleValue(native_->font.Height, pixelsPerInch, design.PixelsPerInch);

  native_->widget = std::make_unique<FormWidget>(*this);
  FormWidget& window = *native_->widget;
  window.setWindowFlags(FormFlags);
  window.setWindowTitle(FromUtf8(design.Caption));
  window.setFont(QFontFrom(native_->font));
  PaintButtonFace(window);
  window.move(design.Left, design.Top);
  // Window managers offer no sizing frame for a window whose smallest and largest sizes agree.
  window.setFixedSize(design.ClientWidth, design.ClientHeight);
}

TForm::~TForm()
{
  native_->widget->Detach();
  controls_.clear();
}

std::string TForm::Caption() const { return native_->widget->windowTitle().toStdString(); }

void TForm::Show()
{
  native_->widget->show();
  native_->widget->activateWindow();
}

void TForm::Loaded()
{
  const int textHeight = QFontMetrics(QFontFrom(native_->font)).size(0, QStringLiteral("0")).height();
  if (textHeight == design_.TextHeight) return;
  for (const auto& control : controls_) control->ChangeScale(textHeight, design_.TextHeight);
  native_->widget->setFixedSize(ScaleValue(design_.ClientWidth, textHeight, design_.TextHeight),
                                ScaleValue(design_.ClientHeight, textHeight, design_.TextHeight));
}

// --- TApplication -----------------------------------------------------------------------------

TApplication::TApplication() : native_(std::make_unique<NativeApplication>()) { Application = this; }

TApplication::~TApplication()
{
  forms_.clear();
  Application = nullptr;
}

void TApplication::Run()
{
  TForm* mainForm = MainForm();
  if (mainForm == nullptr) return;
  mainForm->Show();
  QApplication::exec();
}

std::string TApplication::Title() const
{
  const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  QString title = name.left(name.indexOf(QLatin1Char('.')));
  if (title.size() > 1) title = title.left(1) + title.mid(1).toLower();
  return title.toStdString();
}

void TApplication::ShowException(const std::exception& error)
{
  QWidget* owner = MainForm() != nullptr ? &qt::WidgetOf(*MainForm()) : nullptr;
  QMessageBox box(QMessageBox::Critical, FromUtf8(Title()), FromUtf8(ExceptionMessageText(error.what())),
                  QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace forms
