/*
 * Opens an address through the Windows shell, with the form's window as its owner.
 */
#include <windows.h>
#include <shellapi.h>

#include "forms_windows.h"
#include "shell.h"

void ShellOpen(const forms::TForm& owner, const std::string& address)
{
  ShellExecuteA(forms::windows::HandleOf(owner), "OPEN", address.c_str(), "", "", SW_SHOWNORMAL);
}
