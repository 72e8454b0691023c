// Reports what a person would see of a running Ondalis window, for the desktop tests: the form,
// each control with its text, place, selection and style, which control has the keyboard
// focus, and any message box the program shows. One "key=value" record per line, tab-separated.
//
//   ondalis_probe state      the window, its controls and its message boxes
//   ondalis_probe maximize   maximises the window, as its title bar's button does
//   ondalis_probe close      closes the window, as its title bar's button does
//   ondalis_probe metrics    height of "0" in the window's font, as the window measures it
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& wide)
{
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

void Print(const std::string& line)
{
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Asks the window's own thread, giving up when that thread does not answer: a program that
// hangs must fail the test, not stall it.
LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 3000, &result);
  return static_cast<LRESULT>(result);
}

// The text through the control itself: another process's edit box keeps it there.
std::wstring TextOf(HWND window)
{
  wchar_t buffer[512] = {};
  Ask(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

std::wstring ClassOf(HWND window)
{
  wchar_t buffer[64] = {};
  GetClassNameW(window, buffer, 64);
  return buffer;
}

std::string Rect(const RECT& r)
{
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
         std::to_string(r.bottom - r.top);
}

std::string Hex(LONG_PTR value)
{
  char buffer[32];
  wsprintfA(buffer, "%08lx", static_cast<unsigned long>(value));
  return buffer;
}

HWND FindForm() { return FindWindowW(L"TForm", L"Ondalis"); }

std::vector<HWND> Children(HWND parent)
{
  std::vector<HWND> children;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

void PrintControl(HWND form, HWND control, HWND focus)
{
  RECT screen{};
  GetWindowRect(control, &screen);
  RECT client = screen;
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&client), 2);
  std::string line = "control\tclass=" + Utf8(ClassOf(control)) + "\ttext=" + Utf8(TextOf(control)) +
                     "\trect=" + Rect(client) + "\tscreen=" + Rect(screen) +
                     "\tstyle=" + Hex(GetWindowLongPtrW(control, GWL_STYLE)) +
                     "\tfocused=" + (control == focus ? "1" : "0");
  if (ClassOf(control) == L"Edit") {
    DWORD start = 0, end = 0;
    Ask(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    line += "\tselection=" + std::to_string(start) + "," + std::to_string(end);
  }
  Print(line);
}

void PrintMessageBoxes(DWORD process)
{
  struct Search {
    DWORD process;
    std::vector<HWND> boxes;
  } search{process, {}};
  EnumWindows(
      [](HWND window, LPARAM data) {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s.process && ClassOf(window) == L"#32770" && IsWindowVisible(window)) s.boxes.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  for (HWND box : search.boxes) {
    std::string buttons;
    std::string text;
    std::string icon = "none";  // where the box shows its icon; which one it is shows in its colours
    for (HWND child : Children(box)) {
      const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
      if (ClassOf(child) == L"Button") buttons += (buttons.empty() ? "" : ",") + Utf8(TextOf(child));
      if (ClassOf(child) == L"Static" && (style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child)) {
        RECT screen{};
        GetWindowRect(child, &screen);
        icon = Rect(screen);
      } else if (ClassOf(child) == L"Static" && !TextOf(child).empty()) {
        text = Utf8(TextOf(child));
      }
    }
    Print("messagebox\tcaption=" + Utf8(TextOf(box)) + "\ttext=" + text + "\tbuttons=" + buttons + "\ticon=" + icon);
  }
}

int PrintState()
{
  HWND form = FindForm();
  if (form == nullptr) return 2;
  DWORD process = 0;
  const DWORD thread = GetWindowThreadProcessId(form, &process);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(thread, &info);
  RECT window{}, client{};
  GetWindowRect(form, &window);
  GetClientRect(form, &client);
  Print("form\tcaption=" + Utf8(TextOf(form)) + "\twindow=" + Rect(window) + "\tclient=" + Rect(client) +
        "\tstyle=" + Hex(GetWindowLongPtrW(form, GWL_STYLE)) + "\tactive=" + (info.hwndActive == form ? "1" : "0"));
  for (HWND control : Children(form)) PrintControl(form, control, info.hwndFocus);
  PrintMessageBoxes(process);
  return 0;
}

int PrintMetrics()
{
  HDC screen = GetDC(nullptr);
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"ＭＳ Ｐゴシック");
  HGDIOBJ previous = SelectObject(screen, font);
  SIZE zero{};
  GetTextExtentPoint32W(screen, L"0", 1, &zero);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(screen, LF_FACESIZE, face);
  SelectObject(screen, previous);
  DeleteObject(font);
  Print("metrics\ttextheight=" + std::to_string(zero.cy) + "\tpixelsperinch=" +
        std::to_string(GetDeviceCaps(screen, LOGPIXELSY)) + "\tface=" + Utf8(face));
  ReleaseDC(nullptr, screen);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  const std::wstring command = argc > 1 ? argv[1] : L"state";
  if (command == L"state") return PrintState();
  if (command == L"metrics") return PrintMetrics();
  if (command == L"maximize" || command == L"close") {
    HWND form = FindForm();
    if (form == nullptr) return 2;
    PostMessageW(form, WM_SYSCOMMAND, command == L"close" ? SC_CLOSE : SC_MAXIMIZE, 0);
    return 0;
  }
  return 1;
}
