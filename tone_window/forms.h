// The window class layer under the program's form: an application object with its message loop
// and default error handling, a form, labels, edit boxes and push buttons. Only plain values
// cross this interface; each platform supplies the Native* types and the functions marked
// "platform" in its own files.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sysutils.h"

namespace forms {

// A control's place in its form's client area, in pixels.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// Both edges of each axis are scaled, so neighbouring controls stay flush after scaling.
TRect ScaleRect(const TRect& rect, int numerator, int denominator);
int ScaleValue(int value, int numerator, int denominator);

enum class TFontCharset : std::uint8_t { Default = 1, ShiftJIS = 128 };

struct TFont {
  std::string Name;  // UTF-8
  TFontCharset Charset = TFontCharset::Default;
  int Height = 0;  // character height in pixels, internal leading excluded
};

// The form as designed: the metrics it was laid out with decide how it scales.
struct TFormDesign {
  std::string Caption;
  int Left = 0;
  int Top = 0;
  int ClientWidth = 0;
  int ClientHeight = 0;
  TFont Font;
  int PixelsPerInch = 96;
  int TextHeight = 12;  // height of "0" in Font at PixelsPerInch
};

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject& Sender)>;

class TApplication;
class TForm;
struct NativeApplication;
struct NativeForm;
struct NativeControl;

class TControl : public TObject {
public:
  ~TControl() override;  // platform
  TForm& Parent() const noexcept { return parent_; }
  TRect BoundsRect() const;               // platform
  void SetBoundsRect(const TRect& rect);  // platform
  // Scales the bounds (and a font of the control's own) when the form's text height differs
  // from its design.
  virtual void ChangeScale(int numerator, int denominator);  // platform
  NativeControl& Native() const noexcept { return *native_; }

protected:
  TControl(TForm& parent, std::unique_ptr<NativeControl> native);  // platform

private:
  TForm& parent_;
  std::unique_ptr<NativeControl> native_;
};

// A caption that sizes itself to its text in the form's font.
class TLabel : public TControl {
public:
  TLabel(TForm& parent, const TRect& bounds, const std::string& caption);  // platform
  std::string Caption() const;                                             // platform
  void AdjustSize();                                                       // platform
  void ChangeScale(int numerator, int denominator) override;               // platform
};

// A control that can take the keyboard focus.
class TWinControl : public TControl {
public:
  int TabOrder() const noexcept { return tabOrder_; }
  bool Focused() const;  // platform
  void SetFocus();       // platform

protected:
  TWinControl(TForm& parent, std::unique_ptr<NativeControl> native, int tabOrder);  // platform

private:
  int tabOrder_;
};

// A one-line edit box with a font of its own; it selects its whole text whenever it receives
// the focus other than by a mouse click.
class TEdit : public TWinControl {
public:
  TEdit(TForm& parent, const TRect& bounds, const std::string& text, int tabOrder, const TFont& font);  // platform
  std::string Text() const;                                   // platform
  void SetText(const std::string& text);                      // platform
  void SelectAll();                                           // platform
  void ChangeScale(int numerator, int denominator) override;  // platform
};

// A push button. It is drawn as the default button while it has the focus, and Enter presses it
// only then.
class TButton : public TWinControl {
public:
  TButton(TForm& parent, const TRect& bounds, const std::string& caption, int tabOrder,
          TNotifyEvent onClick);  // platform
  std::string Caption() const;    // platform
  void Click() { if (onClick_) onClick_(*this); }

private:
  TNotifyEvent onClick_;
};

class TForm : public TObject {
public:
  TForm(TApplication& application, const TFormDesign& design);  // platform
  ~TForm() override;                                            // platform

  TApplication& Application() const noexcept { return application_; }
  const TFormDesign& Design() const noexcept { return design_; }
  std::string Caption() const;  // platform
  void Show();                  // platform

  // The control that has, or last had, the focus inside this form; the focus returns to it
  // when the form is activated again.
  TWinControl* ActiveControl() const noexcept { return activeControl_; }
  void ControlEntered(TWinControl& control) noexcept { activeControl_ = &control; }
  void FocusActiveControl();

  std::vector<TWinControl*> TabOrderList() const;
  // Moves the focus to the next (or previous) control in tab order, wrapping around.
  void SelectNext(const TWinControl* current, bool forward);

  // Applies the design metrics to the screen and font actually used; called once the form
  // has all its controls.
  void Loaded();  // platform

  NativeForm& Native() const noexcept { return *native_; }

protected:
  template <class Control, class... Args>
  Control& Add(Args&&... args)
  {
    auto control = std::make_unique<Control>(*this, std::forward<Args>(args)...);
    Control& added = *control;
    controls_.push_back(std::move(control));
    return added;
  }

private:
  TApplication& application_;
  TFormDesign design_;
  std::unique_ptr<NativeForm> native_;  // outlives the controls, which are its children
  std::vector<std::unique_ptr<TControl>> controls_;
  TWinControl* activeControl_ = nullptr;
};

class TApplication : public TObject {
public:
  TApplication();            // platform
  ~TApplication() override;  // platform

  void Initialize();  // platform

  template <class Form>
  void CreateForm(Form*& reference)
  {
    auto form = std::make_unique<Form>(*this);
    reference = form.get();
    AddForm(std::move(form));
  }

  // Shows the main form and dispatches messages until it is closed.
  void Run();  // platform

  // The program file's name without folder and extension, capitalised: the caption of the
  // error boxes.
  std::string Title() const;  // platform

  const sysutils::TFormatSettings& FormatSettings() const noexcept { return formatSettings_; }
  // Reads the user's number format again, after a change of the system's settings.
  void ReadFormatSettings();  // platform

  // The default error handling: an error box with the message and the title.
  void ShowException(const std::exception& error);  // platform

  // Runs an event handler; an error it raises ends the handler and is shown, and the program
  // goes on.
  template <class Handler>
  void HandleEvent(Handler&& handler) noexcept
  {
    try {
      handler();
    } catch (const std::exception& error) {
      ShowException(error);
    } catch (...) {
      ShowException(sysutils::Exception("Unknown error"));
    }
  }

  TForm* MainForm() const noexcept { return forms_.empty() ? nullptr : forms_.front().get(); }
  const std::vector<std::unique_ptr<TForm>>& Forms() const noexcept { return forms_; }
  NativeApplication& Native() const noexcept { return *native_; }

private:
  void AddForm(std::unique_ptr<TForm> form);

  std::unique_ptr<NativeApplication> native_;
  sysutils::TFormatSettings formatSettings_;
  std::vector<std::unique_ptr<TForm>> forms_;
};

// The error text as the error box shows it: a sentence ends with a period.
std::string ExceptionMessageText(std::string message);

// The one application object of the program, set while it exists.
extern TApplication* Application;

}  // namespace forms
