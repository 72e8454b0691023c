// The class layer on plain Win32, Unicode throughout so the captions show on any code page.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

#include "forms.h"
#include "forms_windows.h"
#include "text_windows.h"

namespace forms {
namespace {

// The one window class that NativeApplication registers and unregisters, and that every form
// window is created from.
constexpr wchar_t FormClassName[] = L"TForm";
// With no sizing frame in the style, the user cannot resize the window; its size changes only
// through Loaded.
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD FormExStyle = 0;
// Identifies the focus subclass to both SetWindowSubclass and RemoveWindowSubclass, so the install
// and the removals must pass the same value.
constexpr UINT_PTR FocusSubclassId = 1;

struct WindowDestroyer {
  // A child is already gone when its parent was closed first.
  void operator()(HWND window) const noexcept
  {
    if (IsWindow(window)) DestroyWindow(window);
  }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

struct FontDeleter {
  void operator()(HFONT font) const noexcept { DeleteObject(font); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// Borrows the screen's device context for one scope and gives it back on exit.
class ScreenContext {
public:
  ScreenContext() : dc_(GetDC(nullptr)) {}
  ~ScreenContext() { ReleaseDC(nullptr, dc_); }
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;
  HDC get() const noexcept { return dc_; }

private:
  HDC dc_;
};

// Declared after a ScreenContext, it is destroyed first, so the old font is put back before the
// context is released.
class FontSelection {
public:
  FontSelection(HDC dc, HFONT font) : dc_(dc), previous_(SelectObject(dc, font)) {}
  ~FontSelection() { SelectObject(dc_, previous_); }
  FontSelection(const FontSelection&) = delete;
  FontSelection& operator=(const FontSelection&) = delete;

private:
  HDC dc_;
  HGDIOBJ previous_;
};

enum class ControlKind { Label, Edit, Button };

// The handle of the executable, which owns both the window class and the MAINICON resource.
HINSTANCE Instance() noexcept { return GetModuleHandleW(nullptr); }

// The error code is appended in parentheses, for example "CreateWindowEx (1407)".
[[noreturn]] void ThrowSystemError(const char* what)
{
  throw sysutils::Exception(std::string(what) + " (" + std::to_string(GetLastError()) + ")");
}

// A negative height asks for the character height, internal leading excluded.
UniqueFont CreateFontFrom(const TFont& font)
{
  LOGFONTW description{};
  description.lfHeight = -font.Height;
  description.lfWeight = FW_NORMAL;
  description.lfCharSet = static_cast<BYTE>(font.Charset);
  description.lfOutPrecision = OUT_DEFAULT_PRECIS;
  description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  description.lfQuality = DEFAULT_QUALITY;
  description.lfPitchAndFamily = DEFAULT_PITCH;
  const std::wstring name = text::Widen(font.Name);
  // At most LF_FACESIZE - 1 characters are copied, and the value-initialised description supplies
  // the terminating zero.
  name.copy(description.lfFaceName, LF_FACESIZE - 1);
  HFONT created = CreateFontIndirectW(&description);
  if (created == nullptr) ThrowSystemError("CreateFontIndirect");
  return UniqueFont(created);
}

SIZE TextExtent(HFONT font, const std::wstring& text)
{
  ScreenContext screen;
  FontSelection selection(screen.get(), font);
  SIZE extent{};
  GetTextExtentPoint32W(screen.get(), text.c_str(), static_cast<int>(text.size()), &extent);
  return extent;
}

int ScreenPixelsPerInch()
{
  ScreenContext screen;
  return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

std::wstring WindowText(HWND window)
{
  // One extra character leaves room for the terminator that GetWindowTextW always writes.
  std::wstring result(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int copied = GetWindowTextW(window, result.data(), static_cast<int>(result.size()));
  // The text length can be overstated, so the count actually copied decides the final size, and a
  // negative count becomes empty.
  result.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return result;
}

// FormProc stores the TForm pointer at WM_NCCREATE, and ~TForm clears it again, after which this
// returns null.
TForm* FormOf(HWND window) noexcept { return reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

TControl* ControlOf(HWND window) noexcept
{
  return reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void PressButton(TButton& button)
{
  button.Parent().Application().HandleEvent([&] { button.Click(); });
}

}  // namespace

struct NativeControl {
  ControlKind kind;
  TFont font;              // edit boxes' own font as designed, scaled with the form
  UniqueFont ownFont;      // declared before the window, so it outlives it
  UniqueWindow window;
  // This is true only while a left click is being handled by default, which is when a focus change
  // caused by that click arrives.
  bool mouseClickInProgress = false;
};

struct NativeForm {
  UniqueFont font;  // the form's font, used by its labels and buttons
  UniqueWindow window;
};

struct NativeApplication {
  NativeApplication();
  ~NativeApplication() { UnregisterClassW(FormClassName, Instance()); }
  NativeApplication(const NativeApplication&) = delete;
  NativeApplication& operator=(const NativeApplication&) = delete;

  // Sent to every top-level window when the task bar is re-created, as after a change of
  // settings that restarted the shell.
  UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
};

namespace windows {

HWND HandleOf(const TForm& form) noexcept { return form.Native().window.get(); }

}  // namespace windows

namespace {

HWND HandleOf(const TControl& control) noexcept { return control.Native().window.get(); }

// FALSE means the control is not redrawn now; it is painted with the new font at its next paint.
void SetFont(HWND window, HFONT font) { SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); }

// The parent form's window must already exist, since it becomes the child's parent and supplies
// the font. The link back to the control object is set later, by the TControl constructor.
std::unique_ptr<NativeControl> CreateControl(TForm& parent, ControlKind kind, const wchar_t* windowClass, DWORD style,
                                             DWORD exStyle, const TRect& bounds, const std::string& caption)
{
  auto native = std::make_unique<NativeControl>();
  native->kind = kind;
  HWND window = CreateWindowExW(exStyle, windowClass, text::Widen(caption).c_str(), WS_CHILD | WS_VISIBLE | style,
                                bounds.Left, bounds.Top, bounds.Width, bounds.Height, windows::HandleOf(parent),
                                nullptr, Instance(), nullptr);
  if (window == nullptr) ThrowSystemError("CreateWindowEx");
  native->window.reset(window);
  SetFont(window, parent.Native().font.get());
  return native;
}

// Focus handling the dialog manager would do, done here so that it also holds for a plain
// window: select-all on entering an edit box by keyboard, and the focused button drawn as the
// default one.
LRESULT CALLBACK FocusSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR reference)
{
  // The reference is the TControl pointer given to SetWindowSubclass. If the cast fails, the
  // message gets only default handling.
  auto* control = dynamic_cast<TWinControl*>(reinterpret_cast<TControl*>(reference));
  if (control == nullptr) return DefSubclassProc(window, message, wParam, lParam);
  NativeControl& native = control->Native();
  switch (message) {
    case WM_SETFOCUS: {
      // Computed before ControlEntered changes the form's active control; afterwards the
      // comparison would always be false.
      const bool entering = control->Parent().ActiveControl() != control;
      control->Parent().ControlEntered(*control);
      // The edit's own handling runs first, so the selection set below is not overwritten when the
      // caret is placed.
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      // Tabbing into an edit selects all of its text. A click sets mouseClickInProgress first, so
      // that focus keeps the caret where the click placed it, and returning to the already active
      // edit selects nothing.
      if (native.kind == ControlKind::Edit && entering && !native.mouseClickInProgress)
        SendMessageW(window, EM_SETSEL, 0, -1);
      // TRUE makes the button redraw at once with the default frame. WM_KILLFOCUS below puts back
      // the plain style.
      if (native.kind == ControlKind::Button) SendMessageW(window, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return result;
    }
    case WM_KILLFOCUS:
      if (native.kind == ControlKind::Button) SendMessageW(window, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      break;
    case WM_LBUTTONDOWN: {
      // The flag is set only around the default handling, which is where the click's WM_SETFOCUS
      // is delivered.
      native.mouseClickInProgress = true;
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      native.mouseClickInProgress = false;
      return result;
    }
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message a window receives, so the subclass is removed before its
      // reference can outlive the window.
      RemoveWindowSubclass(window, FocusSubclassProc, FocusSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // lpCreateParams is the TForm passed by the TForm constructor. Messages that arrive before
  // WM_NCCREATE find no form and get default handling.
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  TForm* form = FormOf(window);
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);

  switch (message) {
    case WM_COMMAND:
      // IDOK and IDCANCEL (no control) are ignored: neither button is the default or cancel one.
      if (lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
        // A control whose object is already destroyed has user data 0, so the cast yields null and
        // nothing is pressed.
        if (auto* button = dynamic_cast<TButton*>(ControlOf(reinterpret_cast<HWND>(lParam)))) PressButton(*button);
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // The focus goes back to the control that had it, not to the form itself.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
        form->FocusActiveControl();
        return 0;
      }
      break;
    case WM_SETTINGCHANGE:
      form->Application().ReadFormatSettings();
      break;
    case WM_CLOSE:
      // Closing the main form hides it and ends Run's message loop; the window itself is destroyed
      // later with its form. Other forms fall through to DefWindowProcW, which destroys their
      // window.
      if (form == form->Application().MainForm()) {
        ShowWindow(window, SW_HIDE);
        PostQuitMessage(0);
        return 0;
      }
      break;
    default:
      if (message == form->Application().Native().taskbarCreated) form->Application().ReadFormatSettings();
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

NativeApplication::NativeApplication()
{
  WNDCLASSEXW formClass{};
  formClass.cbSize = sizeof formClass;
  // Lets form windows receive double-click messages.
  formClass.style = CS_DBLCLKS;
  formClass.lpfnWndProc = FormProc;
  formClass.hInstance = Instance();
  formClass.hIcon = LoadIconW(Instance(), L"MAINICON");
  formClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // The system colour index plus one, as WNDCLASS expects, paints the form in the button-face
  // colour.
  formClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  formClass.lpszClassName = FormClassName;
  if (RegisterClassExW(&formClass) == 0) ThrowSystemError("RegisterClassEx");
}

// --- TControl and its kinds -------------------------------------------------------------------

TControl::TControl(TForm& parent, std::unique_ptr<NativeControl> native) : parent_(parent), native_(std::move(native))
{
  HWND window = native_->window.get();
  // ControlOf reads this pointer back. Labels get no focus subclass because they never take the
  // focus.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (native_->kind != ControlKind::Label)
    SetWindowSubclass(window, FocusSubclassProc, FocusSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

TControl::~TControl()
{
  HWND window = native_->window.get();
  // The window may already be gone if its parent form was destroyed first. Otherwise the subclass
  // and the back pointer are removed, so no later message reaches this object.
  if (IsWindow(window)) {
    RemoveWindowSubclass(window, FocusSubclassProc, FocusSubclassId);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  }
}

TRect TControl::BoundsRect() const
{
  RECT rect{};
  GetWindowRect(HandleOf(*this), &rect);
  // GetWindowRect gives screen coordinates; mapping both corners into the form's client area
  // yields the position that MoveWindow expects.
  MapWindowPoints(nullptr, windows::HandleOf(parent_), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void TControl::SetBoundsRect(const TRect& rect)
{
  // TRUE repaints the control at its new place.
  MoveWindow(HandleOf(*this), rect.Left, rect.Top, rect.Width, rect.Height, TRUE);
}

void TControl::ChangeScale(int numerator, int denominator)
{
  // Edges are scaled rather than sizes, so neighbouring controls stay adjacent. For example, left
  // 10 and width 25 at 5/4 give left 13 and right 44, so the width is 31.
  SetBoundsRect(ScaleRect(BoundsRect(), numerator, denominator));
}

TLabel::TLabel(TForm& parent, const TRect& bounds, const std::string& caption)
    : TControl(parent, CreateControl(parent, ControlKind::Label, L"STATIC", SS_LEFT, 0, bounds, caption))
{
  AdjustSize();
}

std::string TLabel::Caption() const { return text::Narrow(WindowText(HandleOf(*this))); }

void TLabel::AdjustSize()
{
  const std::wstring caption = WindowText(HandleOf(*this));
  ScreenContext screen;
  FontSelection selection(screen.get(), Parent().Native().font.get());
  RECT extent{0, 0, 0, 0};
  // DT_CALCRECT only measures, in the form's font, and widens the empty rectangle to fit the
  // caption.
  DrawTextW(screen.get(), caption.c_str(), static_cast<int>(caption.size()), &extent, DT_CALCRECT | DT_EXPANDTABS);
  TRect bounds = BoundsRect();
  // The position stays as it is; only the size follows the text.
  bounds.Width = extent.right - extent.left;
  bounds.Height = extent.bottom - extent.top;
  SetBoundsRect(bounds);
}

void TLabel::ChangeScale(int numerator, int denominator)
{
  TControl::ChangeScale(numerator, denominator);
  // The scaled width and height are replaced by the caption's measured size, so for a label only
  // the position takes the scale.
  AdjustSize();
}

TWinControl::TWinControl(TForm& parent, std::unique_ptr<NativeControl> native, int tabOrder)
    : TControl(parent, std::move(native)), tabOrder_(tabOrder)
{
}

// GetFocus sees only windows of the calling thread's message queue.
bool TWinControl::Focused() const { return GetFocus() == HandleOf(*this); }

void TWinControl::SetFocus() { ::SetFocus(HandleOf(*this)); }

TEdit::TEdit(TForm& parent, const TRect& bounds, const std::string& text, int tabOrder, const TFont& font)
    : TWinControl(parent,
                  CreateControl(parent, ControlKind::Edit, L"EDIT", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL,
                                WS_EX_CLIENTEDGE, bounds, text),
                  tabOrder)
{
  Native().font = font;
  // ownFont keeps the HFONT alive while the edit draws with it, since WM_SETFONT does not take the
  // font over.
  Native().ownFont = CreateFontFrom(font);
  SetFont(HandleOf(*this), Native().ownFont.get());
}

std::string TEdit::Text() const { return text::Narrow(WindowText(HandleOf(*this))); }

void TEdit::SetText(const std::string& text) { SetWindowTextW(HandleOf(*this), text::Widen(text).c_str()); }

void TEdit::SelectAll() { SendMessageW(HandleOf(*this), EM_SETSEL, 0, -1); }

void TEdit::ChangeScale(int numerator, int denominator)
{
  TControl::ChangeScale(numerator, denominator);
  NativeControl& native = Native();
  native.font.Height = ScaleValue(native.font.Height, numerator, denominator);
  // The new font is in use before the old one is released by the move, so the edit never refers to
  // a deleted font.
  UniqueFont scaled = CreateFontFrom(native.font);
  SetFont(HandleOf(*this), scaled.get());
  native.ownFont = std::move(scaled);
}

TButton::TButton(TForm& parent, const TRect& bounds, const std::string& caption, int tabOrder, TNotifyEvent onClick)
    : TWinControl(parent,
                  CreateControl(parent, ControlKind::Button, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, bounds, caption),
                  tabOrder),
      onClick_(std::move(onClick))
{
}

std::string TButton::Caption() const { return text::Narrow(WindowText(HandleOf(*this))); }

// --- TForm ------------------------------------------------------------------------------------

TForm::TForm(TApplication& application, const TFormDesign& design)
    : application_(application), design_(design), native_(std::make_unique<NativeForm>())
{
  TFont font = design.Font;
  const int pixelsPerInch = ScreenPixelsPerInch();
  // This fits the design's font height to the screen. For example, a height of 12 designed at 96
  // pixels per inch becomes 18 on a 144 screen.
  if (pixelsPerInch != design.PixelsPerInch) font.Height = MulDiv(font.Height, pixelsPerInch, design.PixelsPerInch);
  native_->font = CreateFontFrom(font);

  RECT frame{0, 0, design.ClientWidth, design.ClientHeight};
  // The design gives the client size, and this widens it by the caption and borders of FormStyle
  // to the outer window size.
  AdjustWindowRectEx(&frame, FormStyle, FALSE, FormExStyle);
  HWND window = CreateWindowExW(FormExStyle, FormClassName, text::Widen(design.Caption).c_str(), FormStyle,
                                design.Left, design.Top, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, Instance(), this);
  if (window == nullptr) ThrowSystemError("CreateWindowEx");
  native_->window.reset(window);
}

TForm::~TForm()
{
  // From here on the window's messages must not reach this half-destroyed object.
  SetWindowLongPtrW(native_->window.get(), GWLP_USERDATA, 0);
  // Controls are destroyed while the form window still exists, and each one detaches from its own
  // window first.
  controls_.clear();
}

std::string TForm::Caption() const { return text::Narrow(WindowText(native_->window.get())); }

void TForm::Show()
{
  ShowWindow(native_->window.get(), SW_SHOWNORMAL);
  // Paints the window at once instead of waiting for the message loop.
  UpdateWindow(native_->window.get());
}

void TForm::Loaded()
{
  // The height of a "0" in the form's font. If the design expects 13 and the screen gives 16,
  // every control scales by 16/13, and a client width of 300 becomes 369.
  const int textHeight = static_cast<int>(TextExtent(native_->font.get(), L"0").cy);
  if (textHeight == design_.TextHeight) return;
  for (const auto& control : controls_) control->ChangeScale(textHeight, design_.TextHeight);
  RECT frame{0, 0, ScaleValue(design_.ClientWidth, textHeight, design_.TextHeight),
             ScaleValue(design_.ClientHeight, textHeight, design_.TextHeight)};
  AdjustWindowRectEx(&frame, FormStyle, FALSE, FormExStyle);
  // Only the outer size changes; SWP_NOMOVE keeps the position from the design.
  SetWindowPos(native_->window.get(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- TApplication -----------------------------------------------------------------------------

namespace {

// IsChild matches any descendant, so a key that reaches a control finds that control's form.
TForm* FormContaining(const std::vector<std::unique_ptr<TForm>>& forms, HWND window) noexcept
{
  for (const auto& form : forms) {
    HWND formWindow = windows::HandleOf(*form);
    if (window == formWindow || IsChild(formWindow, window)) return form.get();
  }
  return nullptr;
}

// Tab and Shift+Tab move through the tab order; Enter presses the focused button and nothing
// else; Esc does nothing. Returns whether the key was used up.
bool HandleDialogKey(const std::vector<std::unique_ptr<TForm>>& forms, const MSG& message)
{
  TForm* form = FormContaining(forms, message.hwnd);
  if (form == nullptr) return false;
  // A key sent to the form window itself has no control.
  TControl* control = message.hwnd == windows::HandleOf(*form) ? nullptr : ControlOf(message.hwnd);
  switch (message.wParam) {
    case VK_TAB:
      // Ctrl+Tab is left to the normal translation and dispatch.
      if (GetKeyState(VK_CONTROL) < 0) return false;
      // GetKeyState is negative while the key is down, so Tab alone moves forward and Shift+Tab
      // moves backward.
      form->SelectNext(dynamic_cast<TWinControl*>(control), GetKeyState(VK_SHIFT) >= 0);
      return true;
    case VK_RETURN:
      if (auto* button = dynamic_cast<TButton*>(control)) PressButton(*button);
      // Enter is consumed even when no button has the focus, so edit boxes never receive it.
      return true;
    case VK_ESCAPE:
      return true;
    default:
      return false;
  }
}

}  // namespace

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
  MSG message{};
  // GetMessageW returns 0 for WM_QUIT and -1 on failure, and either one ends the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Keys handled here skip TranslateMessage, so no WM_CHAR follows them.
    if (message.message == WM_KEYDOWN && HandleDialogKey(forms_, message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::string TApplication::Title() const
{
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A full buffer means the path may have been cut off, so the buffer is doubled and the call is
    // repeated.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole string is
  // kept.
  std::wstring title = path.substr(path.find_last_of(L"\\/") + 1);
  title = title.substr(0, title.find(L'.'));
  // Everything after the first character is made lowercase; "TONE.EXE", for example, becomes
  // "Tone".
  if (title.size() > 1) CharLowerBuffW(title.data() + 1, static_cast<DWORD>(title.size() - 1));
  return text::Narrow(title);
}

void TApplication::ShowException(const std::exception& error)
{
  // Owned by the main form, the box blocks it until the message is closed.
  HWND owner = MainForm() != nullptr ? windows::HandleOf(*MainForm()) : nullptr;
  MessageBoxW(owner, text::Widen(ExceptionMessageText(error.what())).c_str(), text::Widen(Title()).c_str(),
              MB_OK | MB_ICONERROR);
}

}  // namespace forms
