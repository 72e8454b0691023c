// Converts the program's Windows icon into the PNG that Linux desktops look up by name, so that
// both builds carry the one picture drawn by draw_icon.py.
// Usage: icon_to_png INPUT.ico OUTPUT.png
#include <QCoreApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_to_png INPUT.ico OUTPUT.png\n");
    return 2;
  }
  const QImage icon(QString::fromLocal8Bit(argv[1]));
  if (icon.isNull() || !icon.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "icon_to_png: cannot convert %s to %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
