#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "shell.h"

// The desktop's URL handler chooses the browser; it has no owner window to take.
void ShellOpen(const forms::TForm&, const std::string& address)
{
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}
